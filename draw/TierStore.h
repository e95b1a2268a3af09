// The settings panel's fields: the only store of tier data during a run. The draw reads them
// at the moment of use, so an edit in the open panel counts at once, before it is saved.
// Widgets of the panel bind to this object; start-up fills it from the settings file.
#pragma once

#include "draw/Eligibility.h"
#include "draw/PrizeTier.h"

#include <QObject>

namespace pd {

class SettingsFile;

class TierStore final : public QObject
{
    Q_OBJECT
public:
    explicit TierStore(QObject* parent = nullptr);

    // Tiers are numbered 1..8 and slots 1..3; other numbers read as empty and set nothing.
    QString name(int tier) const;
    void setName(int tier, const QString& text);
    QString winnerCount(int tier) const;
    void setWinnerCount(int tier, const QString& text);
    QString picturePath(int tier) const;
    void setPicturePath(int tier, const QString& text);
    QString perPress(int tier) const;
    void setPerPress(int tier, const QString& text);
    // The winners one press of the tier draws, 1..kMaxBatch.
    int batchSize(int tier) const { return batchSizeOf(perPress(tier)); }
    QString landing(int tier) const;
    void setLanding(int tier, const QString& text);
    // The seconds the tier's roll slows down for after the Stop, 0..kMaxLanding.
    int landingSeconds(int tier) const { return landingSecondsOf(landing(tier)); }
    QString only(int tier) const;
    void setOnly(int tier, const QString& text);
    QString except(int tier) const;
    void setExcept(int tier, const QString& text);
    TierLimits limits(int tier) const { return tierLimitsOf(only(tier), except(tier)); }
    QString designated(int tier, int slot) const;
    void setDesignated(int tier, int slot, const QString& text);
    PrizeTier tier(int tier) const;

    // The one reading and the one writing of the panel's fields in the settings file.
    // Start-up: the tiers (the designated winners descrambled), the roll speed, the photo
    // frame's size, repeats and effects. A speed or a frame width that is not stored leaves
    // its field as it is. Returns the roll speed as stored (empty when none is): the picker's
    // period follows that, not the field.
    QString readFrom(const SettingsFile& settings);
    // Save: the eight counts, the speed, the eight names, the eight pictures, repeats and the
    // frame's size (27 keys, in that order) in one rewrite of the file, then each tier's
    // winners per press where it draws more than one at a time or the file holds the key
    // already (a file of one-at-a-time tiers stays as it was), and in the same way its
    // landing's seconds where it slows down. The designated winners and the
    // effects switch are not written here. False when the file could not be written
    // (then none of them is stored).
    bool writeTo(const SettingsFile& settings) const;
    // The effects switch, written when it is clicked.
    bool writeDisableEffects(const SettingsFile& settings) const;

    QString rollSpeed() const { return m_rollSpeed; }
    void setRollSpeed(const QString& text);
    QString photoWidth() const { return m_photoWidth; }
    void setPhotoWidth(const QString& text);
    QString photoHeight() const { return m_photoHeight; }
    void setPhotoHeight(const QString& text);
    // The roster column whose values are the groups the tiers' limits name.
    QString groupColumn() const { return m_groupColumn; }
    void setGroupColumn(const QString& text);
    bool allowRepeats() const { return m_allowRepeats; }
    void setAllowRepeats(bool on);
    bool disableEffects() const { return m_disableEffects; }
    void setDisableEffects(bool on);

signals:
    // Any field took a new value.
    void changed();
    void disableEffectsChanged(bool disabled);

private:
    PrizeTier* tierAt(int tier);
    const PrizeTier* tierAt(int tier) const;
    void assign(QString& field, const QString& text);

    std::array<PrizeTier, kTierCount> m_tiers;
    QString m_rollSpeed = QStringLiteral("30");
    QString m_photoWidth = QStringLiteral("500");
    QString m_photoHeight = QStringLiteral("400");
    QString m_groupColumn = QStringLiteral("部门");
    bool m_allowRepeats = false;
    bool m_disableEffects = false;
};

} // namespace pd
