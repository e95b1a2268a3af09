/*
 * Holds the eight prize tiers' panel fields and the run-wide settings as text, and signals
 * changed() only when a value really differs. Every per-tier accessor goes through tierAt, so a
 * tier or slot number out of range reads as empty and writes nothing. readFrom fills the store
 * from the settings file at start-up through these same setters. writeTo saves it back inside one
 * SettingsFile::Batch, so the file is rewritten once. batchSizeOf and landingSecondsOf turn the
 * stored texts into numbers.
 */
#include "draw/TierStore.h"

#include "data/SettingsFile.h"
#include "data/Text.h"
#include "settings/SettingsKeys.h"
#include "settings/TextScrambler.h"

namespace pd {

int batchSizeOf(QStringView text)
{
    // Every tier's batch key holds the same bounds.
    return keys::numberIn(keys::tierBatch(1), text);
}

// Tier 1's landing key gives the bounds for every tier's text, as tier 1's batch key does above.
int landingSecondsOf(QStringView text)
{
    return keys::numberIn(keys::tierLanding(1), text);
}

TierStore::TierStore(QObject* parent) : QObject(parent)
{
    // Name and picture both start as the tier's design name; readFrom replaces them with what the
    // settings file stores.
    for (int n = 1; n <= kTierCount; ++n) {
        m_tiers[n - 1].name = tierDesignName(n);
        m_tiers[n - 1].picturePath = tierDesignName(n);
    }
}

PrizeTier* TierStore::tierAt(int tier)
{
    // Tier n lives at index n - 1: tier 8 is m_tiers[7], while tier 0 or 9 gives nullptr, which
    // each getter turns into an empty string.
    return tier >= 1 && tier <= kTierCount ? &m_tiers[tier - 1] : nullptr;
}

const PrizeTier* TierStore::tierAt(int tier) const
{
    return tier >= 1 && tier <= kTierCount ? &m_tiers[tier - 1] : nullptr;
}

void TierStore::assign(QString& field, const QString& text)
{
    // Writing equal text returns early, so a widget echoing its own value back, or a refill from
    // an unchanged file, raises no changed().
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

QString TierStore::landing(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->landing : QString();
}

void TierStore::setLanding(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->landing, text);
}

QString TierStore::only(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->only : QString();
}

void TierStore::setOnly(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->only, text);
}

QString TierStore::except(int tier) const
{
    const PrizeTier* t = tierAt(tier);
    return t ? t->except : QString();
}

void TierStore::setExcept(int tier, const QString& text)
{
    if (PrizeTier* t = tierAt(tier))
        assign(t->except, text);
}

QString TierStore::designated(int tier, int slot) const
{
    const PrizeTier* t = tierAt(tier);
    // Slots count from 1 like tiers: slot 1 is designated[0], and slot 0 or one past
    // kDesignatedSlots reads as empty.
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
    // Returns a copy; an unknown tier gives a default PrizeTier rather than a null pointer.
    return t ? *t : PrizeTier{};
}

QString TierStore::readFrom(const SettingsFile& settings)
{
    // The panel shows the texts as stored; an empty speed or width keeps the one shown.
    setDisableEffects(keys::readTruth(settings, keys::disableEffects()));
    // An empty stored speed leaves the field at its current value (30 before any read), but the
    // empty text is still what gets returned.
    const QString speed = keys::readAsStored(settings, keys::rollSpeed());
    if (!speed.isEmpty())
        setRollSpeed(speed);
    // The frame's height is read with its width, even when it is empty.
    if (keys::isStored(settings, keys::photoWidth())) {
        // The width decides for both: when it is stored, the height is taken as stored even if
        // that text is empty.
        setPhotoWidth(keys::read(settings, keys::photoWidth()));
        setPhotoHeight(keys::readAsStored(settings, keys::photoHeight()));
    }
    for (int n = 1; n <= kTierCount; ++n)
        setWinnerCount(n, keys::read(settings, keys::tierCount(n)));
    for (int n = 1; n <= kTierCount; ++n)
        setName(n, keys::read(settings, keys::tierName(n)));
    for (int slot = 1; slot <= kDesignatedSlots; ++slot) {
        // Each designated winner is descrambled and then converted from the local 8-bit encoding
        // before it reaches the field.
        for (int n = 1; n <= kTierCount; ++n)
            setDesignated(n, slot,
                          fromLocal8(keys::readScrambled(settings, keys::designated(n, slot))));
    }
    for (int n = 1; n <= kTierCount; ++n)
        setPicturePath(n, keys::read(settings, keys::tierPicture(n)));
    for (int n = 1; n <= kTierCount; ++n)
        setPerPress(n, keys::readAsStored(settings, keys::tierBatch(n)));
    for (int n = 1; n <= kTierCount; ++n)
        setLanding(n, keys::readAsStored(settings, keys::tierLanding(n)));
    // setGroupColumn turns a blank column into 部门, so a file without the key still names a column.
    setGroupColumn(keys::readAsStored(settings, keys::groupColumn()));
    for (int n = 1; n <= kTierCount; ++n) {
        setOnly(n, keys::readAsStored(settings, keys::tierOnly(n)));
        setExcept(n, keys::readAsStored(settings, keys::tierExcept(n)));
    }
    setAllowRepeats(keys::readTruth(settings, keys::allowRepeats()));
    return speed;
}

bool TierStore::writeTo(const SettingsFile& settings) const
{
    // The keys written below are gathered by the batch and stored together by batch.store(); when
    // that fails, none of them is stored.
    SettingsFile::Batch batch(settings);
    for (int n = 1; n <= kTierCount; ++n)
        keys::write(settings, keys::tierCount(n), winnerCount(n));
    keys::write(settings, keys::rollSpeed(), rollSpeed());
    for (int n = 1; n <= kTierCount; ++n)
        keys::write(settings, keys::tierName(n), name(n));
    for (int n = 1; n <= kTierCount; ++n)
        keys::write(settings, keys::tierPicture(n), picturePath(n));
    keys::writeTruth(settings, keys::allowRepeats(), allowRepeats());
    keys::write(settings, keys::photoWidth(), photoWidth());
    keys::write(settings, keys::photoHeight(), photoHeight());
    // A file without a tier's batch key gets one only when the tier draws more than one.
    for (int n = 1; n <= kTierCount; ++n) {
        // Tier 3 with a batch of 1 and no key stays unwritten; a batch of 4 writes 4. A key
        // already present is rewritten even at 1, so an earlier larger value is not left behind.
        if (batchSize(n) != 1 || keys::isStored(settings, keys::tierBatch(n)))
            keys::writeNumber(settings, keys::tierBatch(n), batchSize(n));
    }
    for (int n = 1; n <= kTierCount; ++n) {
        if (landingSeconds(n) != 0 || keys::isStored(settings, keys::tierLanding(n)))
            keys::writeNumber(settings, keys::tierLanding(n), landingSeconds(n));
    }
    // Only a column differing from the key's fallback, or one the file already holds, gets
    // written.
    if (groupColumn() != keys::groupColumn().fallback ||
        keys::isStored(settings, keys::groupColumn()))
        keys::write(settings, keys::groupColumn(), groupColumn());
    for (int n = 1; n <= kTierCount; ++n) {
        // Limits are stored trimmed, so a field holding only spaces writes nothing unless the file
        // already has the key.
        if (!only(n).trimmed().isEmpty() || keys::isStored(settings, keys::tierOnly(n)))
            keys::write(settings, keys::tierOnly(n), only(n).trimmed());
        if (!except(n).trimmed().isEmpty() || keys::isStored(settings, keys::tierExcept(n)))
            keys::write(settings, keys::tierExcept(n), except(n).trimmed());
    }
    return batch.store();
}

bool TierStore::writeDisableEffects(const SettingsFile& settings) const
{
    return keys::writeTruth(settings, keys::disableEffects(), disableEffects());
}

void TierStore::setRollSpeed(const QString& text)
{
    assign(m_rollSpeed, text);
}

void TierStore::setGroupColumn(const QString& text)
{
    // Trimming before the comparison means " 部门 " counts as unchanged against a stored 部门.
    assign(m_groupColumn, text.trimmed().isEmpty() ? QStringLiteral("部门") : text.trimmed());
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
    // changed() comes first, then disableEffectsChanged carries the new state for listeners of the
    // effects switch alone.
    emit changed();
    emit disableEffectsChanged(on);
}

} // namespace pd
