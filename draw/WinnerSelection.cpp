#include "draw/WinnerSelection.h"

#include "data/Text.h"
#include "draw/DrawState.h"
#include "draw/TierStore.h"
#include "platform/Random.h"

namespace pd {

namespace {

constexpr QStringView kLineEnd = u"\r\n";

} // namespace

int removePoolEntry(QString& poolText, QStringView name)
{
    int removed = 0;
    QString kept;
    qsizetype start = 0;
    while (start < poolText.size()) {
        const qsizetype end = poolText.indexOf(kLineEnd, start);
        // A last entry without its CR LF is an entry too.
        const qsizetype next = end < 0 ? poolText.size() : end + kLineEnd.size();
        const QStringView entry =
            QStringView(poolText).sliced(start, (end < 0 ? poolText.size() : end) - start);
        if (sameName(entry, name)) {
            if (removed++ == 0)
                kept = poolText.first(start);
        } else if (removed > 0) {
            kept += QStringView(poolText).sliced(start, next - start);
        }
        start = next;
    }
    if (removed > 0)
        poolText = kept;
    return removed;
}

void removeDesignatedNames(QString& poolText, const TierStore& tiers)
{
    if (tiers.allowRepeats())
        return;
    for (int slot = 1; slot <= kDesignatedSlots; ++slot) {
        for (int tier = 1; tier <= kTierCount; ++tier) {
            const QString name = tiers.designated(tier, slot);
            if (!name.isEmpty())
                removePoolEntry(poolText, name);
        }
    }
}

QStringList splitPool(QStringView poolText)
{
    QStringList members;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = poolText.indexOf(kLineEnd, start);
        if (end < 0)
            break;
        members.append(poolText.sliced(start, end - start).toString());
        start = end + kLineEnd.size();
    }
    if (start < poolText.size())
        members.append(poolText.sliced(start).toString());
    return members;
}

void preparePool(DrawState& state, QString& poolText, const TierStore& tiers)
{
    removeDesignatedNames(poolText, tiers);
    state.pool = splitPool(poolText);
}

int pickRandomIndex(const DrawState& state, DrawRandom& rng)
{
    const qsizetype members = state.pool.size();
    if (members <= 1)
        return static_cast<int>(members);
    return static_cast<int>(1 + rng.index(members));
}

QString takeWinner(DrawState& state, QString& poolText, const TierStore& tiers)
{
    if (state.pickIndex < 1 || state.pickIndex > state.pool.size())
        return {};
    const QString name = state.pool.at(state.pickIndex - 1);
    if (!tiers.allowRepeats() && removePoolEntry(poolText, name))
        state.takenOut.append(name);
    return name;
}

void keepTakenOutOfPool(const DrawState& state, QString& poolText, const TierStore& tiers)
{
    if (tiers.allowRepeats())
        return;
    for (const QString& name : state.takenOut)
        removePoolEntry(poolText, name);
}

std::optional<int> designatedSlotToApply(int ordinal, int tierLimit,
                                         const std::array<QString, kDesignatedSlots>& names)
{
    for (int slot = 1; slot <= kDesignatedSlots; ++slot) {
        if (qint64(ordinal) == qint64(tierLimit) - slot)
            return names[slot - 1].isEmpty() ? std::nullopt : std::optional<int>(slot);
    }
    return std::nullopt;
}

} // namespace pd
