#include "data/RunLock.h"

namespace pd {

namespace {
const QString kLockName = QStringLiteral(".prizedraw.lock");
} // namespace

RunLock::RunLock(QString folder) : m_folder(std::move(folder)) {}

QString RunLock::path() const
{
    return m_folder + u'/' + kLockName;
}

RunLock::Outcome RunLock::take()
{
    bool existed = false;
    switch (m_lock.take(native::rawPath(path()), &existed)) {
    case native::FileLock::Outcome::Taken:
        m_taken = true;
        m_lastRunCrashed = existed;
        return Outcome::Taken;
    case native::FileLock::Outcome::HeldByAnother:
        return Outcome::HeldByAnother;
    case native::FileLock::Outcome::Unavailable:
        break;
    }
    return Outcome::Unavailable;
}

void RunLock::endCleanly()
{
    if (m_taken)
        m_lock.removeAndRelease(native::rawPath(path()));
    m_taken = false;
}

void RunLock::callHolder(const QString& folder)
{
    native::touch(native::rawPath(folder + u'/' + kLockName));
}

} // namespace pd
