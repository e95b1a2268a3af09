/*
 * Reads and writes the keys of the settings file in the run folder, keeping one parsed index of it
 * in a Cache that copies of a SettingsFile share. Before each read, readKeyOr compares the file's
 * identity (file number, size, modification time) with the one the index was parsed at and parses
 * again on any difference. writeKey writes at once unless a Batch is open; then the entry waits in
 * the cache, and the last open Batch to close writes every waiting entry in one call.
 */
#include "data/SettingsFile.h"

#include "data/FileIo.h"
#include "data/NativeFiles.h"
#include "data/ProfileFile.h"
#include "data/Text.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace pd {

namespace {

struct Identity
{
    quint64 file = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path)
{
    const native::Status status = native::statusOf(native::rawPath(path), true);
    // Anything but a regular file (missing, a folder) gives no identity, so its reads never use
    // the cache.
    if (status.kind != native::Kind::Regular)
        return std::nullopt;
    return Identity{status.identity, status.size, status.modifiedNs};
}

} // namespace

struct SettingsFile::Cache
{
    std::optional<Identity> identity;
    std::optional<ProfileIndex> index;
    int batches = 0;
    QList<ProfileEntry> pending;
};

SettingsFile::SettingsFile(QString runDir)
    : m_runDir(std::move(runDir)), m_cache(std::make_shared<Cache>())
{
}

SettingsFile::Batch::Batch(const SettingsFile& settings) : m_settings(settings)
{
    ++m_settings.m_cache->batches;
}

SettingsFile::Batch::~Batch()
{
    store();
}

bool SettingsFile::Batch::store()
{
    // store runs both when called and from the destructor; this flag makes the second call do
    // nothing, so the shared count drops once per Batch.
    if (!m_open)
        return true;
    m_open = false;
    Cache& cache = *m_settings.m_cache;
    // Batches nest: while another is still open, its entries stay pending for the outermost one.
    if (--cache.batches > 0 || cache.pending.isEmpty())
        return true;
    // The entries leave the cache before the write, so a failed write leaves nothing pending.
    const QList<ProfileEntry> entries = std::exchange(cache.pending, {});
    return writeProfileValues(m_settings.path(), entries);
}

QString SettingsFile::path() const
{
    return m_runDir + QStringLiteral("/peizhi.a");
}

void SettingsFile::startFromShippedLook() const
{
    // A link whose target is missing is left alone rather than written through.
    if (QFileInfo::exists(path()) || isSymlink(path()))
        return;
    if (const std::optional<FileSnapshot> look =
            readRegularFile(m_runDir + u'/' + QString::fromUtf16(kShippedLookName)))
        writeWholeFile(path(), look->bytes);
}

QString SettingsFile::readKey(QStringView section, QStringView key) const
{
    return readKeyOr(section, key, QString());
}

QString SettingsFile::readKeyOr(QStringView section, QStringView key, const QString& fallback) const
{
    const QString file = path();
    Cache& cache = *m_cache;
    std::optional<Identity> now = identityOf(file);
    // The index is dropped too, so a file that comes back later is parsed afresh.
    if (!now) {
        cache.identity.reset();
        cache.index.reset();
        const std::optional<QByteArray> value =
            readProfileValue(file, toLocal8(section), toLocal8(key));
        return value ? fromLocal8(*value) : fallback;
    }
    if (!cache.index || cache.identity != now) {
        const QByteArray content = profileBytesOf(readWholeFile(file));
        // Changed while it was read: parsed, but not kept.
        const std::optional<Identity> after = identityOf(file);
        cache.index.emplace(content);
        // When the identity changed during the read, the index serves this one lookup and is then
        // dropped.
        cache.identity = after == now ? now : std::nullopt;
    }
    const std::optional<QByteArray> value = cache.index->value(toLocal8(section), toLocal8(key));
    if (!cache.identity)
        cache.index.reset();
    return value ? fromLocal8(*value) : fallback;
}

bool SettingsFile::writeKey(QStringView section, QStringView key, QStringView value) const
{
    // Inside a batch the write only queues, and true says nothing about the file yet.
    if (m_cache->batches > 0) {
        m_cache->pending.append({toLocal8(section), toLocal8(key), toLocal8(value)});
        return true;
    }
    return writeProfileValue(path(), toLocal8(section), toLocal8(key), toLocal8(value));
}

void SettingsFile::hideSettingsFile() const
{
    const QString file = path();
    const QFileInfo info(file);
    // Permissions set through a link would change the file it points to.
    if (!info.exists() || info.isDir() || info.isSymLink())
        return;
    QFile::setPermissions(file, info.permissions() | QFileDevice::WriteOwner);
}

} // namespace pd
