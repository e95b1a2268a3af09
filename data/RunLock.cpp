#include "data/RunLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pd {

namespace {
const QString kLockName = QStringLiteral(".prizedraw.lock");
} // namespace

RunLock::RunLock(QString folder) : m_folder(std::move(folder)) {}

RunLock::~RunLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString RunLock::path() const
{
    return m_folder + u'/' + kLockName;
}

RunLock::Outcome RunLock::take()
{
    const QByteArray file = QFile::encodeName(path());
    struct stat st
    {
    };
    const bool existed = ::lstat(file.constData(), &st) == 0;
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Outcome::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Outcome::HeldByAnother : Outcome::Unavailable;
    }
    m_fd = fd;
    m_lastRunCrashed = existed;
    return Outcome::Taken;
}

void RunLock::endCleanly()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(path()).constData());
    ::close(m_fd);
    m_fd = -1;
}

void RunLock::callHolder(const QString& folder)
{
    const QByteArray file = QFile::encodeName(folder + u'/' + kLockName);
    ::utimensat(AT_FDCWD, file.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
}

} // namespace pd
