#include "draw/DrawRound.h"

#include "data/Text.h"
#include "draw/DrawAudit.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"

#include <algorithm>

namespace pd {

namespace {

bool containsName(const QStringList& names, const QString& name)
{
    return std::any_of(names.cbegin(), names.cend(),
                       [&name](const QString& n) { return sameName(n, name); });
}

} // namespace

DrawRound::DrawRound(DrawState& state, const TierStore& tiers, QString& poolText,
                     ResultsLog& results, DrawRandom& random, QObject* parent)
    : QObject(parent), m_state(state), m_tiers(tiers), m_poolText(poolText), m_results(results),
      m_random(random)
{
}

void DrawRound::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

DrawRound::Refusal DrawRound::check(const QString& tierText)
{
    // The press that started a roll passed these: the press that stops it always stops it.
    if (m_phase == Phase::Rolling)
        return Refusal::None;
    if (isAnyTierNamedClosed(m_state, m_tiers, tierText))
        return Refusal::TierClosed;
    if (tierText.isEmpty())
        return Refusal::NoTier;
    if (!isDrawAllowed(m_state)) {
        closeTier(m_state, m_tiers, tierText);
        return Refusal::DrawnInFull;
    }
    if (m_poolText.isEmpty())
        return Refusal::EmptyPool;
    return Refusal::None;
}

void DrawRound::planPress(const QString& tierText)
{
    QList<DrawState::Winner>& redraws = m_state.redraws;
    redraws.removeIf([&](const DrawState::Winner& w) {
        return w.tierText != tierText || w.count != m_state.countsStarted;
    });
    // The redraws fill their tiles in tile order, whatever the order they were given up in.
    std::sort(
        redraws.begin(), redraws.end(),
        [](const DrawState::Winner& a, const DrawState::Winner& b) { return a.tile < b.tile; });
    m_press = Press{tierText, {}, false, false};
    if (!redraws.isEmpty()) {
        for (const DrawState::Winner& w : std::as_const(redraws))
            m_press.tiles.append(w.tile);
        m_press.grid = true;
        m_press.redraw = true;
        return;
    }
    const auto tier = findTierByName(m_tiers, tierText);
    const int batch = tier ? m_tiers.batchSize(*tier) : 1;
    const int count = int(std::max<qint64>(
        1, std::min<qint64>(batch, qint64(m_state.tierLimit) - m_state.nextOrdinal)));
    for (int i = 0; i < count; ++i)
        m_press.tiles.append(i);
    m_press.grid = count > 1;
}

DrawRound::Refusal DrawRound::start(const QString& tierText)
{
    if (m_phase != Phase::Idle)
        return Refusal::None;
    planPress(tierText);
    preparePool(m_state, m_poolText, m_tiers);
    // Only who may win the tier rolls and is drawn.
    m_shut = Shut::None;
    if (const auto tier = findTierByName(m_tiers, tierText)) {
        Eligible eligible = eligibleOf(m_state.pool, m_tiers.limits(*tier), m_state.groups);
        m_state.pool = std::move(eligible.pool);
        m_shut = eligible.shut;
    }
    if (m_audit)
        putInCanonicalOrder(m_state.pool);
    m_ticks = 0;
    // Every entry was a designated winner: there is nobody to roll.
    if (m_state.pool.isEmpty())
        return m_shut != Shut::None ? Refusal::NoneEligible : Refusal::EmptyPool;
    setPhase(Phase::Rolling);
    return Refusal::None;
}

QString DrawRound::tickPick()
{
    m_state.pickIndex = pickRandomIndex(m_state, m_random);
    ++m_ticks;
    if (m_state.pickIndex < 1 || m_state.pickIndex > m_state.pool.size())
        return {};
    return m_state.pool.at(m_state.pickIndex - 1);
}

QString DrawRound::designatedFor(int ordinal, const QString& tierText,
                                 const QStringList& takenThisPress) const
{
    const auto tier = findTierByName(m_tiers, tierText);
    if (!tier)
        return {};
    const std::array<QString, kDesignatedSlots> names = m_tiers.tier(*tier).designated;
    const auto slot = designatedSlotToApply(ordinal, m_state.tierLimit, names);
    if (!slot)
        return {};
    const QString& person = names[size_t(*slot - 1)];
    // A designated winner who gave a prize up is not there (that is what giving up says): her
    // place is drawn at random, in this tier and any other.
    const bool gaveUp =
        std::any_of(m_state.gaveUp.cbegin(), m_state.gaveUp.cend(),
                    [&](const Announcement& a) { return sameName(a.name, person); });
    if (gaveUp || containsName(takenThisPress, person))
        return {};
    // With repeats off a designated winner who already stands is not announced again: the
    // random pick is (the operator was told when the prizes were set).
    if (!m_tiers.allowRepeats() && m_results.isStanding(person))
        return {};
    return person;
}

DrawRound::Decision DrawRound::stop(const QString& tierText)
{
    Decision decision{tierText, {}, m_press.grid, m_press.redraw, 0};
    if (m_phase != Phase::Rolling)
        return decision;
    DrawState& state = m_state;
    const qsizetype places = m_press.tiles.size();

    QList<int> ordinals;
    QStringList designated;
    QStringList designatedNames;
    for (qsizetype i = 0; i < places; ++i) {
        const int ordinal =
            m_press.redraw ? state.redraws.at(i).ordinal : state.nextOrdinal + int(i);
        ordinals.append(ordinal);
        const QString person = designatedFor(ordinal, tierText, designatedNames);
        designated.append(person);
        if (!person.isEmpty())
            designatedNames.append(person);
    }

    // An audited press picks from the seed; when the audit file cannot take the commitment
    // (no entropy, a folder that refuses files) the draw goes on with the plain generator.
    const bool audited = m_audit && m_audit->beginPress(state.pool, m_random);
    QStringList picks;
    QStringList excludedFromPicks;
    if (!m_press.grid) {
        // The one-winner roll stops on the person the frame shows; a Stop before the first
        // tick picks once now, so the winner is always a member of this roll's pool. An
        // audited Stop picks from the seed: the flicker was only a show.
        if (m_ticks == 0 || audited)
            state.pickIndex = pickRandomIndex(state, m_random);
        if (state.pickIndex >= 1 && state.pickIndex <= state.pool.size())
            picks.append(state.pool.at(state.pickIndex - 1));
    } else {
        // The designated winners of this press stay out of its random picks, so that nobody
        // fills two tiles of one press (they are in the pool when repeats are allowed).
        // Nor is a place given up drawn back to the one who gave it up (with repeats on she is
        // still in the pool): her redraw goes to someone else.
        QStringList excluded = designatedNames;
        if (m_press.redraw) {
            for (const DrawState::Winner& w : std::as_const(state.redraws))
                excluded.append(w.name);
        }
        picks = drawDistinct(state.pool, int(places), m_random, excluded);
        excludedFromPicks = excluded;
    }

    QStringList announcedNames;
    QList<Announcement> lines;
    for (qsizetype i = 0; i < places; ++i) {
        Drawn drawn;
        if (i < picks.size())
            drawn.pick = picks.at(i);
        else if (designated.at(i).isEmpty())
            break; // a pool of fewer people than the press
        drawn.designated = !designated.at(i).isEmpty();
        drawn.announced = drawn.designated ? designated.at(i) : drawn.pick;
        drawn.ordinal = ordinals.at(i);
        drawn.tile = m_press.tiles.at(i);
        decision.winners.append(drawn);
        announcedNames.append(drawn.announced);
        lines.append({drawn.announced, tierText});
    }

    if (audited) {
        QList<DrawAudit::PressWinner> drawn;
        for (const Drawn& d : std::as_const(decision.winners))
            drawn.append({d.pick, d.announced, d.ordinal, d.designated});
        m_audit->endPress(tierText, m_press.grid, int(places), excludedFromPicks, drawn,
                          m_results.fileBytesWith(lines), m_random);
    }

    QStringList recorded;
    for (const Drawn& d : std::as_const(decision.winners)) {
        if (!d.pick.isEmpty())
            recorded.append(d.pick);
    }
    m_results.recordPicks(recorded);
    // Only the announced leave the pool: a pick that a designated winner replaced goes on
    // being drawn (the pick file still records her pick).
    if (!m_tiers.allowRepeats()) {
        removePoolEntries(m_poolText, announcedNames);
        state.takenOut += announcedNames;
    }
    m_results.appendResultLines(lines);

    QList<DrawState::Winner> winners;
    for (const Drawn& d : std::as_const(decision.winners))
        winners.append({d.announced, tierText, state.countsStarted, d.ordinal, d.tile});
    if (m_press.redraw) {
        for (const DrawState::Winner& w : std::as_const(winners)) {
            const auto at =
                std::find_if(state.latest.begin(), state.latest.end(),
                             [&w](const DrawState::Winner& b) { return b.tile > w.tile; });
            state.latest.insert(at, w);
        }
    } else {
        state.latest = winners;
    }
    state.latestGrid = m_press.grid;
    state.redraws.clear();
    state.nextOrdinal += int(decision.winners.size());
    endResumedCount(state, m_tiers, tierText);
    if (const auto tier = findTierByName(m_tiers, tierText); tier && !decision.winners.isEmpty())
        decision.landingMs = m_tiers.landingSeconds(*tier) * 1000;
    setPhase(decision.landingMs > 0 ? Phase::Landing : Phase::Cooling);
    return decision;
}

void DrawRound::endLanding()
{
    if (m_phase == Phase::Landing)
        setPhase(Phase::Cooling);
}

void DrawRound::endCoolDown()
{
    if (m_phase == Phase::Cooling)
        setPhase(Phase::Idle);
}

std::optional<DrawState::Winner> DrawRound::abandon(int index, const QString& chooserText)
{
    DrawState& state = m_state;
    if (isDrawing() || index < 0 || index >= state.latest.size())
        return std::nullopt;
    const DrawState::Winner winner = state.latest.takeAt(index);
    if (winner.count == state.countsStarted) {
        state.nextOrdinal -= 1;
        closeTier(state, m_tiers, chooserText);
    } else if (const auto tier = findTierByName(m_tiers, winner.tierText)) {
        // The winner is not of the count the chosen tier counts now: the run goes on with an
        // earlier one, or a tier was chosen (or the settings saved) since.
        const int i = *tier - 1;
        if (state.resumedCount[i] > 0)
            state.resumedCount[i] -= 1;
        if (isTierClosed(state, m_tiers, *tier))
            state.completedCount[i] -= 1;
    }
    m_results.appendAbandonLine(state.latestGrid ? winner.name : QString());
    if (m_audit)
        m_audit->recordAbandon(winner.name, winner.tierText, m_results.fileBytes());
    state.gaveUp.append({winner.name, winner.tierText});
    // Her tile waits, empty, for the redraw that the next press of the tier makes.
    if (state.latestGrid)
        state.redraws.append(winner);
    return winner;
}

QList<Announcement> givenUpAnnouncements(const QString& resultsText)
{
    QList<Announcement> all;
    for (const QString& text : resultsText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const ResultLine line = parseResultLine(text);
        if (line.kind == ResultLine::Kind::Winner)
            all.append({line.name, line.tier});
    }
    // Whoever was announced and does not stand was taken back by an abandon.
    for (const Announcement& standing : standingAnnouncements(resultsText))
        all.removeOne(standing);
    return all;
}

QList<DesignatedConflict> designatedConflicts(const TierStore& tiers,
                                              const QList<Announcement>& standing)
{
    QList<DesignatedConflict> conflicts;
    struct Place
    {
        QString name;
        int tier;
        int slot;
    };
    QList<Place> seen;
    for (int tier = 1; tier <= kTierCount; ++tier) {
        // A tier without a name is never drawn: its designated names do nothing.
        if (tiers.name(tier).isEmpty())
            continue;
        for (int slot = 1; slot <= kDesignatedSlots; ++slot) {
            const QString name = tiers.designated(tier, slot);
            if (name.isEmpty())
                continue;
            const auto earlier = std::find_if(
                seen.cbegin(), seen.cend(), [&](const Place& p) { return sameName(p.name, name); });
            if (earlier != seen.cend()) {
                conflicts.append({DesignatedConflict::Kind::TwoPlaces,
                                  name,
                                  tier,
                                  slot,
                                  earlier->tier,
                                  earlier->slot,
                                  {}});
                continue;
            }
            seen.append({name, tier, slot});
            if (tiers.allowRepeats())
                continue;
            // Standing in this very tier she won her place here (with repeats off a designated
            // name never comes up at random): only a prize of another tier takes it from her.
            const auto won =
                std::find_if(standing.cbegin(), standing.cend(), [&](const Announcement& a) {
                    return sameName(a.name, name) && a.tier != tiers.name(tier);
                });
            if (won != standing.cend())
                conflicts.append(
                    {DesignatedConflict::Kind::AlreadyWon, name, tier, slot, 0, 0, won->tier});
        }
    }
    return conflicts;
}

} // namespace pd
