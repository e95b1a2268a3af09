#include "draw/TierStore.h"

#include "data/SettingsFile.h"
#include "data/Text.h"
#include "settings/SettingsKeys.h"
#include "settings/TextScrambler.h"

namespace pd {

int batchSizeOf(QStringView text)
{
    const double number = numberOf(text);
    if (!(number >= 1))
        return 1;
    return number >= kMaxBatch ? kMaxBatch : truncateToInt(number);
}

TierStore::TierStore(QObject* parent) : QObject(parent)
{
    for (int n = 1; n <= kTierCount; ++n) {
        m_tiers[n - 1].name = tierDesignName(n);
        m_tiers[n - 1].picturePath = tierDesignName(n);
    }
}

PrizeTier* TierStore::tierAt(int tier)
{
    return tier >= 1 && tier <= kTierCount ? &m_tiers[tier - 1] : nullptr;
}

const PrizeTier* TierStore::tierAt(int tier) const
{
    return tier >= 1 && tier <= kTierCount ? &m_tiers[tier - 1] : nullptr;
}

void TierStore::assign(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    emit changed();
}

QString TierStore::name(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->name : QString();
}

void TierStore::setName(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->name, text);
}

QString TierStore::winnerCount(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->winnerCount : QString();
}

void TierStore::setWinnerCount(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->winnerCount, text);
}

QString TierStore::picturePath(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->picturePath : QString();
}

void TierStore::setPicturePath(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->picturePath, text);
}

QString TierStore::perPress(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->perPress : QString();
}

void TierStore::setPerPress(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->perPress, text);
}

QString TierStore::designated(int tier, int slot) const
{
    const PrizeTier* t = tierAt(tier);
    if (!t || slot < 1 || slot > kDesignatedSlots)
        return {};
    return t->designated[slot - 1];
}

void TierStore::setDesignated(int tier, int slot, const QString& text)
{
    PrizeTier* t = tierAt(tier);
    if (t && slot >= 1 && slot <= kDesignatedSlots)
        assign(t->designated[slot - 1], text);
}

PrizeTier TierStore::tier(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? *t : PrizeTier{};
}

QString TierStore::readFrom(const SettingsFile& settings)
{
    using namespace keys;
    const auto read = [&settings](QStringView key) { return settings.readKey(kGeneral, key); };
    setDisableEffects(truthOf(read(kDisableEffects)));
    const QString speed = read(kRollSpeed);
    if (!speed.isEmpty())
        setRollSpeed(speed);
    // The frame's height is read with its width, even when it is empty.
    if (const QString width = read(kPhotoWidth); !width.isEmpty()) {
        setPhotoWidth(width);
        setPhotoHeight(read(kPhotoHeight));
    }
    for (int n = 1; n <= kTierCount; ++n)
        setWinnerCount(n, read(tierCountKey(n)));
    for (int n = 1; n <= kTierCount; ++n)
        setName(n, read(tierNameKey(n)));
    for (int slot = 1; slot <= kDesignatedSlots; ++slot) {
        for (int n = 1; n <= kTierCount; ++n)
            setDesignated(n, slot, fromLocal8(descramble(toLocal8(read(designatedKey(n, slot))))));
    }
    for (int n = 1; n <= kTierCount; ++n)
        setPicturePath(n, read(tierPictureKey(n)));
    for (int n = 1; n <= kTierCount; ++n)
        setPerPress(n, read(tierBatchKey(n)));
    setAllowRepeats(truthOf(read(kAllowRepeats)));
    return speed;
}

bool TierStore::writeTo(const SettingsFile& settings) const
{
    using namespace keys;
    SettingsFile::Batch batch(settings);
    const auto write = [&settings](QStringView key, QStringView value) {
        settings.writeKey(kGeneral, key, value);
    };
    for (int n = 1; n <= kTierCount; ++n)
        write(tierCountKey(n), winnerCount(n));
    write(kRollSpeed, rollSpeed());
    for (int n = 1; n <= kTierCount; ++n)
        write(tierNameKey(n), name(n));
    for (int n = 1; n <= kTierCount; ++n)
        write(tierPictureKey(n), picturePath(n));
    write(kAllowRepeats, truthText(allowRepeats()));
    write(kPhotoWidth, photoWidth());
    write(kPhotoHeight, photoHeight());
    for (int n = 1; n <= kTierCount; ++n) {
        if (batchSize(n) != 1 || !settings.readKey(kGeneral, tierBatchKey(n)).isEmpty())
            write(tierBatchKey(n), QString::number(batchSize(n)));
    }
    return batch.store();
}

bool TierStore::writeDisableEffects(const SettingsFile& settings) const
{
    return settings.writeKey(keys::kGeneral, keys::kDisableEffects, truthText(disableEffects()));
}

void TierStore::setRollSpeed(const QString& text)
{
    assign(m_rollSpeed, text);
}

void TierStore::setPhotoWidth(const QString& text)
{
    assign(m_photoWidth, text);
}

void TierStore::setPhotoHeight(const QString& text)
{
    assign(m_photoHeight, text);
}

void TierStore::setAllowRepeats(bool on)
{
    if (m_allowRepeats == on)
        return;
    m_allowRepeats = on;
    emit changed();
}

void TierStore::setDisableEffects(bool on)
{
    if (m_disableEffects == on)
        return;
    m_disableEffects = on;
    emit changed();
    emit disableEffectsChanged(on);
}

} // namespace pd
