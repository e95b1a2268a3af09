/*
 * Wraps the platform file lock, with the lock file's path built from the folder. take() holds the
 * lock and records whether the file was already there; keep() locks the file again if it was
 * replaced, and endCleanly() deletes it and releases the lock.
 */
#include "data/RunLock.h"

#include <QDir>

namespace pd {

namespace {
const QString kLockName = QStringLiteral(".prizedraw.lock");

// The native Unavailable case ends up at the final return, as does any other value.
RunLock::Outcome outcomeOf(native::FileLock::Outcome taken)
{
    switch (taken) {
    case native::FileLock::Outcome::Taken:
        return RunLock::Outcome::Taken;
    case native::FileLock::Outcome::HeldByAnother:
        return RunLock::Outcome::HeldByAnother;
    case native::FileLock::Outcome::Unavailable:
        break;
    }
    return RunLock::Outcome::Unavailable;
}
} // namespace

RunLock::RunLock(QString folder) : m_folder(std::move(folder)) {}

QString RunLock::path() const
{
    return m_folder + u'/' + kLockName;
}

RunLock::Outcome RunLock::take()
{
    bool existed = false;
    // A file that already existed was not removed by the run before, so that run counts as
    // crashed.
    const Outcome outcome = outcomeOf(m_lock->take(native::rawPath(path()), &existed));
    if (outcome == Outcome::Taken) {
        m_taken = true;
        m_lastRunCrashed = existed;
    }
    return outcome;
}

RunLock::Outcome RunLock::takeIn(QString folder)
{
    m_folder = std::move(folder);
    // The folder is made first, because the lock file can only be created inside an existing
    // folder.
    QDir().mkpath(m_folder);
    return take();
}

bool RunLock::holdsItsFile() const
{
    return m_taken && m_lock->holdsFileAt(native::rawPath(path()));
}

RunLock::Outcome RunLock::keep()
{
    if (!m_taken)
        return Outcome::Unavailable;
    if (holdsItsFile())
        return Outcome::Taken;
    // The old lock goes only once the new one is held.
    auto fresh = std::make_unique<native::FileLock>();
    bool existed = false;
    // If the new lock is not taken, m_lock keeps the old one, and m_taken stays true.
    const Outcome outcome = outcomeOf(fresh->take(native::rawPath(path()), &existed));
    if (outcome == Outcome::Taken)
        m_lock = std::move(fresh);
    return outcome;
}

void RunLock::endCleanly()
{
    if (m_taken)
        m_lock->removeAndRelease(native::rawPath(path()));
    m_taken = false;
}

void RunLock::callHolder(const QString& folder)
{
    native::touch(native::rawPath(folder + u'/' + kLockName));
}

} // namespace pd
