/*
 * Keeps a draw's audit file as JSON lines, each carrying the SHA-256 of every byte before it.
 * commit opens a round: it makes a seed, keeps it with the designated lists in a per-round seed
 * file under the work folder, and appends the participants plus a commitment that holds only
 * hashes of the seed, rules and designated list. noteChanges records later edits as save records.
 * beginPress feeds DrawRandom picks derived from the seed, room number and a running counter;
 * endPress records the pool, removals, exclusions and winners. reveal publishes the seed and lists
 * and closes the round. load rebuilds this state from the file and the seed file, so work resumes
 * in the same round after a restart.
 */
#include "draw/DrawAudit.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/Fairness.h"
#include "draw/PrizeTier.h"
#include "draw/TierStore.h"
#include "platform/Random.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pd {

namespace {

// The results file's state as a record names it.
QJsonObject resultsState(const QByteArray& results)
{
    // The form that replayAudit checks against the results files: byte count and SHA-256.
    return {{u"bytes"_s, qint64(results.size())}, {u"sha256"_s, hexOf(sha256(results))}};
}

QJsonArray arrayOf(const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(name);
    return array;
}

QJsonArray arrayOf(const QList<QStringList>& lists)
{
    QJsonArray array;
    for (const QStringList& list : lists)
        array.append(arrayOf(list));
    return array;
}

// The names exactly as canonicalParticipants writes them, one per line, with empty lines dropped.
// replayRound builds its pool the same way, so both index the same list.
QStringList sortedCanonical(const QStringList& names)
{
    QStringList canonical;
    const QByteArray bytes = canonicalParticipants(names);
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            canonical.append(QString::fromUtf8(line));
    }
    return canonical;
}

} // namespace

QString hexOf(const QByteArray& bytes)
{
    // QByteArray::toHex gives lowercase hex, and every hash comparison with the records relies on
    // that same form.
    return QString::fromLatin1(bytes.toHex());
}

// A non-array value gives an empty list, and a non-string element becomes an empty string.
QStringList namesOfRecord(const QJsonValue& value)
{
    QStringList names;
    for (const QJsonValue& v : value.toArray())
        names.append(v.toString());
    return names;
}

// Sorts by the UTF-8 bytes of each canonical name. The sort is stable, so names with equal keys
// keep their order. Names whose canonical form is empty are dropped.
void putInCanonicalOrder(QStringList& pool)
{
    QList<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(pool.size());
    for (const QString& name : std::as_const(pool)) {
        QByteArray key = canonicalName(name).toUtf8();
        if (!key.isEmpty())
            keyed.append({std::move(key), name});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    pool.clear();
    for (const auto& entry : std::as_const(keyed))
        pool.append(entry.second);
}

// Builds the text that eligibilityOf parses back. Each named tier writes
// "number\tname\tcount\tbatch", then its only and except lines. The text ends with a repeats line
// and a newline. Limits are keyed by canonical name, and the first tier of a name keeps them.
// Designated names are gathered in tier order, then slot order, and duplicates are kept.
AuditRules auditRulesOf(const TierStore& tiers)
{
    AuditRules rules;
    rules.repeats = tiers.allowRepeats();
    QStringList lines;
    for (int tier = 1; tier <= kTierCount; ++tier) {
        // An unnamed tier is skipped whole, designated slots included.
        if (tiers.name(tier).isEmpty())
            continue;
        lines.append(QStringLiteral("%1\t%2\t%3\t%4")
                         .arg(tier)
                         .arg(canonicalName(tiers.name(tier)), tiers.winnerCount(tier).trimmed())
                         .arg(tiers.batchSize(tier)));
        // Who may win it, where the tier limits that (a file of open tiers keeps its text).
        const TierLimits limits = tiers.limits(tier);
        if (!limits.only.isEmpty())
            lines.append(QStringLiteral("%1\tonly\t%2").arg(tier).arg(limits.only.join(u'、')));
        if (!limits.except.isEmpty())
            lines.append(QStringLiteral("%1\texcept\t%2").arg(tier).arg(limits.except.join(u'、')));
        const QString name = canonicalName(tiers.name(tier));
        if (!rules.limits.contains(name))
            rules.limits.insert(name, limits);
        for (int slot = 1; slot <= kDesignatedSlots; ++slot) {
            const QString name = canonicalName(tiers.designated(tier, slot));
            if (!name.isEmpty())
                rules.designated.append(name);
        }
    }
    lines.append(rules.repeats ? QStringLiteral("repeats\tyes") : QStringLiteral("repeats\tno"));
    rules.text = lines.join(u'\n') + u'\n';
    return rules;
}

// m_now stamps records with local ISO time; m_seedMaker makes each round's seed.
DrawAudit::DrawAudit(QString eventFolder, QString workFolder)
    : m_eventFolder(std::move(eventFolder)), m_workFolder(std::move(workFolder)),
      m_now([] { return QDateTime::currentDateTime().toString(Qt::ISODate); }),
      m_seedMaker(newDrawSeed)
{
}

QString DrawAudit::auditPath() const
{
    return m_eventFolder + u'/' + QString::fromUtf16(kAuditFileName);
}

QString DrawAudit::seedFolder() const
{
    return workSubfolderFor(m_workFolder, u"audit", m_eventFolder);
}

// One seed file per round, so a lost or stale file affects only its round.
QString DrawAudit::seedPath(int round) const
{
    return seedFolder() + QStringLiteral("/seed-%1.json").arg(round);
}

// Replays the file to find the last committed round. A commitment starts a round and resets its
// state. Records of other rounds are ignored, press records advance the pick counter, saves update
// the committed hashes, and a reveal closes the round.
void DrawAudit::load()
{
    m_loaded = true;
    QFile file(auditPath());
    if (file.open(QIODevice::ReadOnly))
        m_text = file.readAll();
    m_round = 0;
    m_open = false;
    for (const QByteArray& line : m_text.split('\n')) {
        // Lines that do not parse are skipped here, whereas replayAudit stops at them.
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        if (r.isEmpty())
            continue;
        const QString kind = r.value(u"record").toString();
        const int round = r.value(u"round").toInt();
        if (kind == u"commitment") {
            m_round = round;
            m_open = true;
            m_roomNumber.clear();
            m_nextPick = 0;
            m_drawing = false;
            m_committedSeedHash =
                QByteArray::fromHex(r.value(u"seed_sha256").toString().toLatin1());
            m_participantsHash =
                QByteArray::fromHex(r.value(u"participants_sha256").toString().toLatin1());
            m_committedParticipants = r.value(u"participants").toInteger();
            m_rulesHash = QByteArray::fromHex(r.value(u"rules_sha256").toString().toLatin1());
            m_designatedHash =
                QByteArray::fromHex(r.value(u"designated_hmac").toString().toLatin1());
            m_committedDesignated = r.value(u"designated").toInt();
        } else if (round != m_round) {
            continue;
        } else if (kind == u"room") {
            m_roomNumber = r.value(u"number").toString();
        } else if (kind == u"press") {
            m_drawing = true;
            // Continues after the last pick any press used. For example, first_pick 4 with
            // picks_used 3 gives 7; max keeps the counter from going back.
            m_nextPick = std::max<quint64>(m_nextPick, quint64(r.value(u"first_pick").toInteger() +
                                                               r.value(u"picks_used").toInteger()));
        } else if (kind == u"save") {
            if (r.contains(u"participants_sha256"))
                m_participantsHash =
                    QByteArray::fromHex(r.value(u"participants_sha256").toString().toLatin1());
            if (r.contains(u"rules_sha256"))
                m_rulesHash = QByteArray::fromHex(r.value(u"rules_sha256").toString().toLatin1());
            if (r.contains(u"designated_hmac"))
                m_designatedHash =
                    QByteArray::fromHex(r.value(u"designated_hmac").toString().toLatin1());
        } else if (kind == u"reveal") {
            m_open = false;
        }
    }
    // Cleared first, so a closed round leaves no seed behind in memory.
    m_seed.clear();
    m_designatedVersions.clear();
    if (!m_open)
        return;
    // The round goes on only with its seed; one whose seed is lost (another computer, a
    // cleaned work folder) cannot be revealed, and the next press begins a new round.
    QFile kept(seedPath(m_round));
    // A missing or unreadable seed file gives an empty object, hence no bytes, which fails the
    // size check below.
    const QJsonObject seed = kept.open(QIODevice::ReadOnly)
                                 ? QJsonDocument::fromJson(kept.readAll()).object()
                                 : QJsonObject();
    const QByteArray bytes = QByteArray::fromHex(seed.value(u"seed").toString().toLatin1());
    if (bytes.size() != kDrawSeedSize || sha256(bytes) != m_committedSeedHash) {
        QJsonObject lost{
            {u"record"_s, u"seed lost"_s}, {u"round"_s, m_round}, {u"time"_s, m_now()}};
        appendRecords({lost});
        m_open = false;
        return;
    }
    m_seed = bytes;
    // Restores every designated version, so the reveal publishes one list for each hash recorded
    // so far.
    for (const QJsonValue& list : seed.value(u"designated").toArray())
        m_designatedVersions.append(namesOfRecord(list));
}

void DrawAudit::setParticipants(const QStringList& names)
{
    // makeRulesText walks the participants, so the cached rules text is dropped whenever they
    // change.
    m_participants = sortedCanonical(names);
    m_rulesText.reset();
}

void DrawAudit::setRules(const AuditRules& rules)
{
    m_rules = rules;
    m_rulesText.reset();
}

void DrawAudit::setGroups(const GroupsByName& groups)
{
    m_groups = groups;
    m_rulesText.reset();
}

QString DrawAudit::rulesText() const
{
    // Built lazily and cached until the participants, rules or groups change.
    if (!m_rulesText)
        m_rulesText = makeRulesText();
    return *m_rulesText;
}

// Without groups, the text is just the tier rules. Otherwise it adds an "out" line for each
// participant who does not take part, and a "group" line for each participant whose group some
// tier's only or except names. For example, with a tier limited to only "A", a participant in
// group A gets "group\tA\tname", and one in an unnamed group gets no line.
QString DrawAudit::makeRulesText() const
{
    if (m_groups.isEmpty())
        return m_rules.text;
    QSet<QString> named;
    for (const TierLimits& limits : std::as_const(m_rules.limits)) {
        named.unite(QSet<QString>(limits.only.cbegin(), limits.only.cend()));
        named.unite(QSet<QString>(limits.except.cbegin(), limits.except.cend()));
    }
    // The groups and refusals that decide who may win, for each participant they concern:
    // a replay filters each press's pool by them as the program did.
    QString text = m_rules.text;
    const QString* last = nullptr;
    for (const QString& name : m_participants) {
        // Skips a name equal to the one just before it, so repeated names written next to each
        // other give one line.
        if (last && *last == name)
            continue;
        last = &name;
        const PersonGroup person = m_groups.value(nameKey(name));
        if (!person.takesPart)
            text += u"out\t"_s + name + u'\n';
        else if (named.contains(person.group))
            text += u"group\t"_s + person.group + u'\t' + name + u'\n';
    }
    return text;
}

QByteArray DrawAudit::designatedHash() const
{
    // Commits to the designated list without showing it. replayRound recomputes this from the
    // revealed lists.
    return hmacSha256(m_seed,
                      QByteArray(kDesignatedListLabel) + canonicalParticipants(m_rules.designated));
}

QString DrawAudit::hiddenName(const QString& name) const
{
    // The per-name hash that press records show in place of a designated name; replayRound's map
    // reverses it once the seed is revealed.
    return hexOf(hmacSha256(m_seed, QByteArray(kDesignatedLabel) + canonicalName(name).toUtf8()));
}

bool DrawAudit::keepSeed() const
{
    // Writes the seed with every designated version; false when the folder or the file cannot be
    // written.
    const QJsonObject kept{{u"seed"_s, hexOf(m_seed)},
                           {u"designated"_s, arrayOf(m_designatedVersions)}};
    return QDir().mkpath(seedFolder()) &&
           writeWholeFile(seedPath(m_round), QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

bool DrawAudit::appendRecords(const QList<QJsonObject>& records)
{
    // Builds the whole new text and writes it at once. m_text changes only after a successful
    // write, so a failed write leaves the file's state and m_text agreeing.
    QByteArray text = m_text;
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    // Each record names the SHA-256 of every byte before it: a change anywhere in the file
    // breaks the link of the record after it.
    for (QJsonObject record : records) {
        // Within one call, each record's prev also covers the records added before it. For
        // example, a commitment's prev includes the participants line just written.
        record.insert(u"prev"_s, hexOf(sha256(text)));
        text += QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    }
    if (!writeWholeFile(auditPath(), text))
        return false;
    m_text = text;
    return true;
}

std::optional<DrawAudit::Commitment> DrawAudit::current() const
{
    // No round is open before the first commit, after a reveal, or after a lost seed.
    if (!m_open)
        return std::nullopt;
    return Commitment{
        m_round,     m_committedSeedHash, m_participantsHash,    m_committedParticipants,
        m_rulesHash, m_designatedHash,    m_committedDesignated, m_roomNumber,
        m_drawing};
}

std::optional<DrawAudit::Commitment> DrawAudit::commit()
{
    // Loads once, so the round number and the open round come from the file before any change.
    if (!m_loaded)
        load();
    // An open round is reused; only the changes since its last record are appended.
    if (m_open) {
        noteChanges();
        return current();
    }
    const std::optional<QByteArray> seed = m_seedMaker();
    if (!seed || seed->size() != kDrawSeedSize)
        return std::nullopt;
    const QByteArray earlierSeed = m_seed;
    m_seed = *seed;
    m_round += 1;
    m_designatedVersions = {m_rules.designated};
    // The seed is kept before any record names it. If it cannot be kept, the seed and round number
    // are restored and nothing is written.
    if (!keepSeed()) {
        m_seed = earlierSeed;
        m_round -= 1;
        return std::nullopt;
    }
    const QByteArray participants = canonicalParticipants(m_participants);
    const QString time = m_now();
    const QJsonObject list{{u"record"_s, u"participants"_s},
                           {u"round"_s, m_round},
                           {u"count"_s, m_participants.size()},
                           {u"sha256"_s, hexOf(sha256(participants))},
                           {u"names"_s, arrayOf(m_participants)}};
    const QString rules = rulesText();
    const QByteArray rulesHash = sha256(rules.toUtf8());
    const QByteArray designated = designatedHash();
    const QJsonObject commitment{{u"record"_s, u"commitment"_s},
                                 {u"round"_s, m_round},
                                 {u"time"_s, time},
                                 {u"seed_sha256"_s, hexOf(sha256(m_seed))},
                                 {u"participants_sha256"_s, hexOf(sha256(participants))},
                                 {u"participants"_s, m_participants.size()},
                                 {u"rules_sha256"_s, hexOf(rulesHash)},
                                 {u"rules"_s, rules},
                                 {u"designated"_s, m_rules.designated.size()},
                                 {u"designated_hmac"_s, hexOf(designated)}};
    // The participants list and the commitment go in one write, so either both land or neither
    // does.
    if (!appendRecords({list, commitment})) {
        // Not committed: the seed is dropped, and the next try begins the round again.
        QFile::remove(seedPath(m_round));
        m_seed = earlierSeed;
        m_round -= 1;
        return std::nullopt;
    }
    // Mirrors what load would read back from the commitment just written.
    m_open = true;
    m_roomNumber.clear();
    m_nextPick = 0;
    m_drawing = false;
    m_committedSeedHash = sha256(m_seed);
    m_participantsHash = sha256(participants);
    m_committedParticipants = m_participants.size();
    m_rulesHash = rulesHash;
    m_designatedHash = designated;
    m_committedDesignated = int(m_rules.designated.size());
    return current();
}

void DrawAudit::noteChanges()
{
    // A Save or an import after the commitment: what changed is recorded before the next
    // press, so that a replay draws from the pool as it was.
    const QByteArray participants = canonicalParticipants(m_participants);
    const QByteArray participantsHash = sha256(participants);
    const QString rules = rulesText();
    const QByteArray rulesHash = sha256(rules.toUtf8());
    const QByteArray designated = designatedHash();
    // Nothing is written when the participants, rules and designated list all hash as recorded.
    if (participantsHash == m_participantsHash && rulesHash == m_rulesHash &&
        designated == m_designatedHash)
        return;
    QJsonObject save{{u"record"_s, u"save"_s}, {u"round"_s, m_round}, {u"time"_s, m_now()}};
    if (participantsHash != m_participantsHash) {
        save.insert(u"participants_sha256"_s, hexOf(participantsHash));
        save.insert(u"participants"_s, m_participants.size());
        save.insert(u"names"_s, arrayOf(m_participants));
    }
    if (rulesHash != m_rulesHash) {
        save.insert(u"rules_sha256"_s, hexOf(rulesHash));
        save.insert(u"rules"_s, rules);
    }
    // The new list joins the versions, and the seed file is rewritten before the save record, so
    // the reveal carries one list for each designated_hmac.
    if (designated != m_designatedHash) {
        save.insert(u"designated"_s, m_rules.designated.size());
        save.insert(u"designated_hmac"_s, hexOf(designated));
        m_designatedVersions.append(m_rules.designated);
        keepSeed();
    }
    // The recorded hashes advance only when the record is written, so a failed write is retried at
    // the next press.
    if (appendRecords({save})) {
        m_participantsHash = participantsHash;
        m_rulesHash = rulesHash;
        m_designatedHash = designated;
    }
}

bool DrawAudit::setRoomNumber(const QString& number)
{
    // Picks depend on the room number, so it can be set only in an open round before its first
    // press.
    if (!m_open || m_drawing)
        return false;
    const QJsonObject room{{u"record"_s, u"room"_s},
                           {u"round"_s, m_round},
                           {u"time"_s, m_now()},
                           {u"number"_s, number}};
    if (!appendRecords({room}))
        return false;
    m_roomNumber = number;
    return true;
}

bool DrawAudit::beginPress(const QStringList& pool, DrawRandom& random)
{
    // commit opens a round if needed, or records pending changes in the open one.
    if (!commit())
        return false;
    m_pressFirstPick = m_nextPick;
    m_pressPool = pool;
    // Each draw for count values takes pickIndex at the counter for this seed and room, then
    // advances the counter. A count below 1 is treated as 1, and a failed pick gives 0.
    random.setSource([this](qint64 count) {
        const std::optional<quint64> index =
            pickIndex(m_seed, m_roomNumber, m_nextPick++, quint64(std::max<qint64>(count, 1)));
        return qint64(index.value_or(0));
    });
    return true;
}

bool DrawAudit::endPress(const QString& tier, bool grid, int places, const QStringList& excluded,
                         const QList<PressWinner>& winners, const QByteArray& results,
                         DrawRandom& random)
{
    // Detaches the source first, so later draws cannot take picks from the round.
    random.setSource({});
    // Who the participants hold that the pool did not: earlier winners in clear, designated
    // winners only as their hash with the seed until the reveal.
    QHash<QString, int> left;
    // Participants counted minus pool counts: positive means absent from the pool, negative means
    // extra in the pool. For example, participants [a, a, b] with pool [a] leave a:1 and b:1.
    for (const QString& name : m_participants)
        left[name] += 1;
    const QStringList pool = sortedCanonical(m_pressPool);
    for (const QString& name : pool)
        left[name] -= 1;
    // Who may not win the tier is left out by its rules, which a replay applies itself.
    const TierLimits limits = m_rules.limits.value(canonicalName(tier));
    QStringList removed;
    QStringList removedDesignated;
    QStringList added;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        // Absent names the tier's rules bar are not recorded, because a replay removes them
        // itself. The rest are recorded as removed, with designated names hidden.
        if (it.value() > 0 && !mayWin(it.key(), limits, m_groups))
            continue;
        for (int i = 0; i < it.value(); ++i) {
            if (m_rules.designated.contains(it.key()))
                removedDesignated.append(hiddenName(it.key()));
            else
                removed.append(it.key());
        }
        for (int i = 0; i < -it.value(); ++i)
            added.append(it.key());
    }
    // Sorted so the record does not depend on the hash order of left.
    removed.sort();
    removedDesignated.sort();
    // Kept out of the press's picks: designated winners (hidden until the reveal) and those who
    // gave up the places redrawn (named in clear: they were announced).
    QStringList hiddenExcluded;
    QStringList clearExcluded;
    // Designated names are recorded as hashes until the reveal; everyone else is recorded in
    // clear.
    for (const QString& name : excluded) {
        if (m_rules.designated.contains(canonicalName(name)))
            hiddenExcluded.append(hiddenName(name));
        else
            clearExcluded.append(canonicalName(name));
    }
    QJsonArray drawn;
    for (const PressWinner& w : winners) {
        drawn.append(QJsonObject{{u"pick"_s, canonicalName(w.pick)},
                                 {u"announced"_s, canonicalName(w.announced)},
                                 {u"ordinal"_s, w.ordinal},
                                 {u"how"_s, w.designated ? u"designated"_s : u"seed"_s}});
    }
    QJsonObject press{{u"record"_s, u"press"_s},
                      {u"round"_s, m_round},
                      {u"time"_s, m_now()},
                      {u"tier"_s, canonicalName(tier)},
                      {u"grid"_s, grid},
                      {u"places"_s, places},
                      {u"pool"_s, pool.size()},
                      {u"pool_sha256"_s, hexOf(sha256(canonicalParticipants(pool)))},
                      {u"removed"_s, arrayOf(removed)},
                      {u"removed_designated"_s, arrayOf(removedDesignated)},
                      {u"excluded"_s, arrayOf(clearExcluded)},
                      {u"excluded_designated"_s, arrayOf(hiddenExcluded)},
                      {u"first_pick"_s, qint64(m_pressFirstPick)},
                      {u"picks_used"_s, qint64(m_nextPick - m_pressFirstPick)},
                      {u"winners"_s, drawn},
                      {u"results"_s, resultsState(results)}};
    if (!added.isEmpty())
        press.insert(u"not_in_participants"_s, arrayOf(added));
    m_pressPool.clear();
    // Marks the round as drawing, which locks the room number.
    m_drawing = true;
    return appendRecords({press});
}

void DrawAudit::recordAbandon(const QString& name, const QString& tier, const QByteArray& results)
{
    if (!m_loaded)
        load();
    // Recorded for any round the file has held, open or closed, so the results state is still tied
    // into the chain.
    if (m_round == 0)
        return;
    const QJsonObject abandon{{u"record"_s, u"abandon"_s},
                              {u"round"_s, m_round},
                              {u"time"_s, m_now()},
                              {u"name"_s, canonicalName(name)},
                              {u"tier"_s, canonicalName(tier)},
                              {u"results"_s, resultsState(results)}};
    appendRecords({abandon});
}

void DrawAudit::recordResume(const QByteArray& results)
{
    if (!m_loaded)
        load();
    if (m_round == 0)
        return;
    QJsonObject resume{{u"record"_s, u"resume"_s},
                       {u"round"_s, m_round},
                       {u"time"_s, m_now()},
                       {u"results"_s, resultsState(results)}};
    // The pick counter is given only while a round is open.
    if (m_open)
        resume.insert(u"next_pick"_s, qint64(m_nextPick));
    appendRecords({resume});
}

std::optional<QByteArray> DrawAudit::reveal()
{
    if (!m_loaded)
        load();
    if (!m_open)
        return std::nullopt;
    const QJsonObject reveal{{u"record"_s, u"reveal"_s},
                             {u"round"_s, m_round},
                             {u"time"_s, m_now()},
                             {u"seed"_s, hexOf(m_seed)},
                             {u"designated"_s, arrayOf(m_designatedVersions)}};
    // The reveal record is written first. If it fails, the round stays open and its seed file
    // stays.
    if (!appendRecords({reveal}))
        return std::nullopt;
    const QByteArray seed = m_seed;
    // The seed file is removed once the seed is public in the audit.
    QFile::remove(seedPath(m_round));
    m_seed.clear();
    m_open = false;
    m_drawing = false;
    return seed;
}

} // namespace pd
