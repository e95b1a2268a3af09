// The settings file "peizhi.a" in the program folder. Every read sees the file as it is on
// disk, so a value changed by hand while the program runs is seen by the next read: the file
// is parsed again whenever its size, modification time or inode changed, and a parsed copy
// is reused only while none did (start-up reads some eighty keys). Every write stores its
// key in the file at once, except inside a batch.
#pragma once

#include <QString>

#include <memory>

namespace pd {

inline constexpr char16_t kShippedLookName[] = u"默认配置.a";

class SettingsFile final
{
public:
    explicit SettingsFile(QString runDir);

    // The stored value; empty when the file, the section or the key is missing.
    QString readKey(QStringView section, QStringView key) const;
    // The stored value, or the fallback when the file, the section or the key is missing.
    // A key stored with an empty value reads as empty.
    QString readKeyOr(QStringView section, QStringView key, const QString& fallback) const;
    // Stores the value, creating the file and the section when missing. Line breaks in the
    // value are stored as blanks. False when the file could not be written.
    bool writeKey(QStringView section, QStringView key, QStringView value) const;
    // Linux has no hidden attribute. Hiding the file on Windows also cleared read-only, and
    // that part stays: the owner gets write permission back. Nothing when the file is missing.
    void hideSettingsFile() const;

    QString path() const;

    // A new event (no settings file yet) starts from the look the package ships beside the
    // program ("默认配置.a": a photo frame shaped for portrait phone photos, a subtitle of its
    // own). The package ships it under a name of its own, so that a newer package unpacked
    // over an event folder never replaces the event's settings.
    void startFromShippedLook() const;

    // Writes made while a Batch is open are stored together, with one read and one write of
    // the file, when it is stored (or goes): Save's 27 keys cost one rewrite of the file.
    class Batch final
    {
    public:
        explicit Batch(const SettingsFile& settings);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Stores the writes made so far and closes the batch; false when the file could not
        // be written (then none of them is stored).
        bool store();

    private:
        const SettingsFile& m_settings;
        bool m_open = true;
    };

private:
    struct Cache;

    QString m_runDir;
    // Shared by copies, which name the same file.
    std::shared_ptr<Cache> m_cache;
};

} // namespace pd
