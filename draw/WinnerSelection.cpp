#include "draw/WinnerSelection.h"

#include "data/Text.h"
#include "draw/DrawState.h"
#include "draw/TierStore.h"
#include "platform/Random.h"

#include <QSet>

namespace pd {

namespace {

constexpr QStringView kLineEnd = u"\r\n";

} // namespace

namespace {

// Removes the entries for which matches answers true, with their CR LF; the others keep their
// order. Returns how many were removed.
template <typename Matches> int removeEntriesWhere(QString& poolText, Matches matches)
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
        if (matches(entry)) {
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

} // namespace

int removePoolEntry(QString& poolText, QStringView name)
{
    return removeEntriesWhere(poolText,
                              [name](QStringView entry) { return sameName(entry, name); });
}

int removePoolEntries(QString& poolText, const QStringList& names)
{
    if (names.size() == 1)
        return removePoolEntry(poolText, names.first());
    const QSet<QString> exact(names.cbegin(), names.cend());
    // Names that another spelling may match (blanks, composed letters): by their key.
    QSet<QString> keys;
    for (const QString& name : names) {
        if (!isPlainName(name))
            keys.insert(nameKey(name));
    }
    return removeEntriesWhere(poolText, [&](QStringView entry) {
        if (exact.contains(entry.toString()))
            return true;
        if (isPlainName(entry))
            return !keys.isEmpty() && keys.contains(nameKey(entry));
        for (const QString& name : names) {
            if (sameName(entry, name))
                return true;
        }
        return false;
    });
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

QStringList drawDistinct(const QStringList& pool, int count, DrawRandom& rng,
                         const QStringList& excluded)
{
    QStringList winners;
    QSet<QString> drawn;
    for (const QString& name : excluded)
        drawn.insert(nameKey(name));
    // A pick of someone this batch drew already (or of an excluded person) is drawn again:
    // every entry of the people left stays equally likely, as if the drawn ones had left the
    // pool. Once the batch has drawn most of a small pool, the people left are listed and
    // drawn from directly, so that a pool of fewer people than the batch ends.
    qsizetype tries = 0;
    const qsizetype patience = 8 * qsizetype(count) + pool.size();
    while (winners.size() < count && !pool.isEmpty() && tries++ < patience) {
        const QString& name = pool.at(pool.size() <= 1 ? 0 : rng.index(pool.size()));
        const QString key = nameKey(name);
        if (drawn.contains(key))
            continue;
        drawn.insert(key);
        winners.append(name);
    }
    if (winners.size() < count && tries > patience) {
        QStringList left;
        for (const QString& member : pool) {
            if (!drawn.contains(nameKey(member)))
                left.append(member);
        }
        while (winners.size() < count && !left.isEmpty()) {
            const QString name = left.at(left.size() <= 1 ? 0 : rng.index(left.size()));
            winners.append(name);
            left.removeIf([&name](const QString& member) { return sameName(member, name); });
        }
    }
    return winners;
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
