// One draw round: the rules of a press from Start to the end of its cool-down, in one object
// that no widget holds a copy of. The round keeps the phase, decides at the Stop who wins
// (random picks, designated places, ordinals), writes the records and keeps the winners of the
// latest press for the abandon command. One winner a press is a batch of one: the same stop
// path, the same designated rule, the same count. The widgets show what the round decided.
#pragma once

#include "draw/DrawState.h"
#include "draw/ResultsLog.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pd {

class DrawAudit;
class DrawRandom;
class TierStore;

class DrawRound final : public QObject
{
    Q_OBJECT
public:
    // Landing: after the Stop of a tier that slows down, the winners decided and recorded,
    // the roll slows down onto them; the announcement comes when it ends.
    enum class Phase { Idle, Rolling, Landing, Cooling };

    // Why a press does nothing; the operator's sentence for each is the ui's.
    enum class Refusal {
        None,
        // The chooser names a tier drawn in full (or a closed tier of the same name).
        TierClosed,
        NoTier,
        // The chosen count reached the tier's winner count: the tier closes now.
        DrawnInFull,
        // Nobody is left to draw (or everyone left is a designated winner).
        EmptyPool,
        // People are left, but none may win this tier (shut() says which rule keeps them out).
        NoneEligible
    };

    // What a Start rolls.
    struct Press
    {
        QString tierText;
        // The tiles the press fills, in the order the winners fill them: 0..count-1 for a new
        // press, the emptied tiles of winners who gave up for a redraw.
        QList<int> tiles;
        // The tier draws several a press, or the press refills a batch's tiles: a grid rolls.
        bool grid = false;
        bool redraw = false;
    };

    // One place the Stop decided.
    struct Drawn
    {
        // The random pick (what the pick file records).
        QString pick;
        // Who is announced: the pick, or the designated winner of this place.
        QString announced;
        int ordinal = 0;
        int tile = 0;
        bool designated = false;
    };

    struct Decision
    {
        QString tierText;
        QList<Drawn> winners;
        bool grid = false;
        bool redraw = false;
        // The tier's landing (0: the winners show at once).
        int landingMs = 0;
    };

    DrawRound(DrawState& state, const TierStore& tiers, QString& poolText, ResultsLog& results,
              DrawRandom& random, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    // A roll is on the screen: rolling, or landing on the winners fixed at the Stop.
    bool isDrawing() const { return m_phase == Phase::Rolling || m_phase == Phase::Landing; }
    // With an audit, every random pick at a Stop follows the audit's committed seed (the pool
    // in its canonical order, one pick number an index) and each press is recorded in the
    // audit file before its announcement; the roll's flicker keeps the plain generator.
    void setAudit(DrawAudit* audit) { m_audit = audit; }

    // The checks in front of every press, in the design's order. A tier whose count is
    // reached is closed here (DrawnInFull).
    Refusal check(const QString& tierText);
    // Start: prepares the pool (designated names out of it unless repeats are allowed) and
    // begins rolling; EmptyPool leaves the round idle.
    Refusal start(const QString& tierText);
    const Press& press() const { return m_press; }
    // Why the last Start found nobody who may win the tier (NoneEligible).
    Shut shut() const { return m_shut; }
    // A tick of a one-winner roll: a fresh random pick of the pool, the person the frame shows
    // and the one the Stop takes. Empty when the pool is.
    QString tickPick();
    // Stop: decides, records (pick file, then the results and workbook in one write) and
    // enters the cool-down, or the landing when the tier slows down. The winners are announced
    // under the chooser's text as it stands now. The caller shows the decision.
    Decision stop(const QString& tierText);
    // The landing is over (or a press cut it short): the cool-down.
    void endLanding();
    // The cool-down after a Stop is over: the next press may start.
    void endCoolDown();

    // The winners of the latest press who still stand, in tile order; a resumed run's last
    // winner. The abandon command offers them.
    const QList<DrawState::Winner>& latestWinners() const { return m_state.latest; }
    // Whether the latest press drew several (the abandon command asks which one gives up).
    bool latestWasGrid() const { return m_state.latestGrid; }
    // Takes back the latest winner at this index: her place goes back to the tier (the
    // ordinal, a closed tier re-opens), a batch's tile waits for a redraw, a designated place
    // is drawn at random from now on, and the results note it. The winner taken back, or none
    // (an index outside, or while a roll runs or lands).
    std::optional<DrawState::Winner> abandon(int index, const QString& chooserText);

signals:
    void phaseChanged(DrawRound::Phase phase);

private:
    void setPhase(Phase phase);
    // The press size for the tier of this text: the tiles waiting for a redraw (of this tier
    // and count), else the tier's batch cut to what remains of it.
    void planPress(const QString& tierText);
    // The designated winner who takes the place of this ordinal, or empty.
    QString designatedFor(int ordinal, const QString& tierText,
                          const QStringList& takenThisPress) const;

    DrawState& m_state;
    const TierStore& m_tiers;
    QString& m_poolText;
    ResultsLog& m_results;
    DrawRandom& m_random;
    DrawAudit* m_audit = nullptr;
    Phase m_phase = Phase::Idle;
    Press m_press;
    // Ticks of the current one-winner roll.
    int m_ticks = 0;
    Shut m_shut = Shut::None;
};

// The announcements of a results text that an abandon took back (name and tier, in order).
QList<Announcement> givenUpAnnouncements(const QString& resultsText);

// A designated winner who will not be announced as set: named for two places (the later place
// goes to the draw with repeats off), or, with repeats off, already standing as a winner of
// another tier (her place is drawn at random).
struct DesignatedConflict
{
    enum class Kind { TwoPlaces, AlreadyWon };
    Kind kind = Kind::TwoPlaces;
    QString name;
    int tier = 0;
    int slot = 0;
    // TwoPlaces: the other place's tier and slot; AlreadyWon: the tier text she won under.
    int otherTier = 0;
    int otherSlot = 0;
    QString wonTier;
};
QList<DesignatedConflict> designatedConflicts(const TierStore& tiers,
                                              const QList<Announcement>& standing);

} // namespace pd
