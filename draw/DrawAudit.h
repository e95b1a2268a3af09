// The audit of a draw anyone in the room can check. Before the first winner of a round the
// program commits to a secret seed (its SHA-256), to the participants and to the rules; every
// winner picked at random is derived from the seed, the room's number and the pick's number
// (draw/Fairness); the seed is revealed at the end. The audit file "抽奖审计.txt" beside the
// results holds it all, one JSON object a line (UTF-8), so that a person can read it and
// tools/verify-draw.py or "prizedraw --verify" can replay every pick.
//
// The seed stays in the work folder (out of the event folder that guests may be shown) until
// it is revealed; a crash and a resume continue the same round, seed and pick count.
#pragma once

#include "draw/Eligibility.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pd {

class DrawRandom;
class TierStore;

// The rules a round commits to: the tiers, their counts and batch sizes, who may win each,
// whether a winner may win again, and the designated winners (committed only as a hash until
// the reveal). The text's lines, tab-separated:
//   <tier>  <name>  <count>  <batch size>
//   <tier>  only|except  <groups, separated by 、>
//   repeats  yes|no
// and, where a tier names groups or someone does not take part, for each such participant:
//   group  <group>  <name>        (only groups a tier names)
//   out  <name>
struct AuditRules
{
    QString text;
    QStringList designated;
    bool repeats = false;
    // Who may win: by tier name (as canonical; the first tier of a name, as the chooser finds).
    QHash<QString, TierLimits> limits;
};
AuditRules auditRulesOf(const TierStore& tiers);

// A press's pool as the seed picks from it: sorted by the canonical form of the names (as
// UTF-8 bytes sort), so that a replay from the participants list finds the same order; an
// entry whose name is empty once canonical (a photo named ".jpg") leaves it.
void putInCanonicalOrder(QStringList& pool);

// The labels a designated winner's name, and a designated list, are hashed under with the seed.
inline constexpr char kDesignatedLabel[] = "prizedraw-designated-v1";
inline constexpr char kDesignatedListLabel[] = "prizedraw-designated-list-v1";
// A record's hashes in lower-case hex; a record's list of names.
QString hexOf(const QByteArray& bytes);
QStringList namesOfRecord(const QJsonValue& value);

// The audit file's name.
inline constexpr char16_t kAuditFileName[] = u"抽奖审计.txt";

class DrawAudit final
{
public:
    // eventFolder takes the audit file; the seed is kept under workFolder until revealed.
    DrawAudit(QString eventFolder, QString workFolder);

    QString auditPath() const;
    // Reads the audit file and the kept seed: a round that was not revealed goes on (its seed,
    // room number and next pick number); otherwise the next press begins a new round.
    void load();
    // The times the records carry; tests set a fixed clock.
    void setClock(std::function<QString()> now) { m_now = std::move(now); }
    // Where a new round's seed comes from (the system's entropy); tests that replay an event
    // byte for byte set a fixed sequence.
    using SeedMaker = std::function<std::optional<QByteArray>()>;
    void setSeedMaker(SeedMaker maker) { m_seedMaker = std::move(maker); }

    // Who takes part and the rules, as the program has them now (at start-up, after a Save or
    // an import). After the commitment a change is recorded (a "save" record) before the next
    // press.
    void setParticipants(const QStringList& names);
    void setRules(const AuditRules& rules);
    // The participants' groups, as the roster gives them (see draw/Eligibility).
    void setGroups(const GroupsByName& groups);

    struct Commitment
    {
        int round = 0;
        QByteArray seedHash;
        QByteArray participantsHash;
        qsizetype participants = 0;
        QByteArray rulesHash;
        QByteArray designatedHash;
        int designated = 0;
        QString roomNumber;
        // A press of this round was drawn: the room's number can no longer change.
        bool drawing = false;
    };
    // The round's commitment, made now (a new seed from the system's entropy, written where a
    // crash cannot lose it, then the commitment in the audit file) when the round has none.
    // None when the system gives no entropy or a file refuses: then nothing may be drawn.
    std::optional<Commitment> commit();
    std::optional<Commitment> current() const;

    // The number the room gives, mixed into every pick of the round; only before its first
    // press. Returns whether it was recorded.
    bool setRoomNumber(const QString& number);

    // A press: from begin to end, every index the draw's generator gives comes from the seed
    // (one pick number an index). pool is the press's pool in its canonical order.
    bool beginPress(const QStringList& pool, DrawRandom& random);
    struct PressWinner
    {
        QString pick;      // the random pick (empty when the pool had nobody for the place)
        QString announced; // the pick, or the designated winner of the place
        int ordinal = 0;
        bool designated = false;
    };
    // Writes the press's record (durably, before the announcement) and gives the generator
    // back. excluded: those kept out of this press's random picks (its designated winners, and
    // whoever gave up a place it draws again). results: the results file's bytes as this press
    // leaves them.
    //
    // The records that change the results file (a press, an abandon) and a resume name its
    // size and SHA-256 as they leave it: the file only grows within a run, so a verifier finds
    // each such state at the start of a results file (this run's, or one kept under its own
    // name since) and the event folder's file ending where the last record left it.
    bool endPress(const QString& tier, bool grid, int places, const QStringList& excluded,
                  const QList<PressWinner>& winners, const QByteArray& results, DrawRandom& random);
    // Also after a reveal: the abandon still changes the results file.
    void recordAbandon(const QString& name, const QString& tier, const QByteArray& results);
    void recordResume(const QByteArray& results);
    // Reveals the round's seed (and the designated winners it committed to) in the audit file
    // and forgets it; the next press begins a new round. The seed revealed, or none when the
    // round had no commitment.
    std::optional<QByteArray> reveal();

    // The folder under the work folder that keeps this event's seed.
    QString seedFolder() const;

private:
    bool appendRecords(const QList<QJsonObject>& records);
    void noteChanges();
    QString seedPath(int round) const;
    bool keepSeed() const;
    QByteArray designatedHash() const;
    QString hiddenName(const QString& name) const;
    // The rules' text with the groups and the refusals of those who take part.
    QString rulesText() const;
    QString makeRulesText() const;

    QString m_eventFolder;
    QString m_workFolder;
    std::function<QString()> m_now;
    SeedMaker m_seedMaker;
    QByteArray m_text; // the audit file's bytes as written
    bool m_loaded = false;

    QStringList m_participants; // canonical, sorted
    AuditRules m_rules;
    GroupsByName m_groups;
    // rulesText() as made from the three above: every press asks for it, a Save changes it.
    mutable std::optional<QString> m_rulesText;
    int m_round = 0; // the last round begun (0: none)
    bool m_open = false;
    QByteArray m_seed;
    QString m_roomNumber;
    quint64 m_nextPick = 0;
    bool m_drawing = false;
    QByteArray m_participantsHash; // as last recorded in the round
    QByteArray m_rulesHash;
    QByteArray m_designatedHash;
    // The designated winners the round committed to: the list at the commitment, then each
    // list a Save changed it to (the reveal shows them all, so that each hash can be checked).
    QList<QStringList> m_designatedVersions;
    QByteArray m_committedSeedHash;
    qsizetype m_committedParticipants = 0;
    int m_committedDesignated = 0;
    // The press under way.
    quint64 m_pressFirstPick = 0;
    QStringList m_pressPool;
};

} // namespace pd
