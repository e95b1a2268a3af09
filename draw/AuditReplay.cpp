/*
 * Replays an audit file one line at a time. Each line must be a JSON record whose "prev" is the
 * SHA-256 of every byte before it, and each record that names a results state must match the start
 * of one of the results files. Records are gathered per round into Round values, with the
 * participants and rules snapshotted at each press. After the last line, the current results file
 * is held to the last named state. Then each committed and revealed round goes to replayRound,
 * which checks its commitments, rebuilds each press's pool and redraws its picks from the seed.
 * Lines and counts gather in one AuditReplay, and the first mismatch ends the checking.
 */
#include "draw/AuditReplay.h"

#include "data/FileIo.h"
#include "data/Text.h"

#include "draw/DrawAudit.h"
#include "draw/DrawState.h"
#include "draw/Eligibility.h"
#include "draw/Fairness.h"
#include "draw/ResultsLog.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace pd {

namespace {

// One round as its records build it up. participants and rules keep only their latest values, and
// later participants, commitment and save records overwrite them, so each press takes its own copy
// in participantsAt and rulesAt.
struct Round
{
    QStringList participants;
    QString rules;
    QString seedHash;
    QStringList designatedHashes; // in order: the commitment's, then each Save's
    QString room;
    // Each press record is kept whole; replayRound reads its fields.
    QList<QJsonObject> presses;
    // Set only by a reveal record; a committed round without it is reported as not revealed yet.
    std::optional<QByteArray> seed;
    // The lists the reveal publishes; replayRound expects one for each entry of designatedHashes.
    QList<QStringList> designated;
};

// Who may win which tier, as a rules text says (see AuditRules).
struct Eligibility
{
    QHash<QString, TierLimits> limits; // by tier name, the first tier of a name
    // Filled from the "group" and "out" lines, keyed by nameKey of the participant's name.
    GroupsByName groups;
};

// Parses the tab-separated rules text that auditRulesOf and makeRulesText write. A line
// "N\tonly\tA、B" or "N\texcept\t…" sets tier number N's limits, and a later line for the same N
// replaces the list. Any other line with at least four fields is a tier line. Lines such as
// "repeats\tyes" have two fields and match nothing. Limits are gathered by number and only then
// moved to tier names, so a limit line counts wherever it stands.
Eligibility eligibilityOf(const QString& rules)
{
    Eligibility out;
    QHash<QString, TierLimits> byNumber;
    QList<std::pair<QString, QString>> tiers; // number, name
    for (const QString& line : rules.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // QString::split always returns at least one field, so first() is valid.
        const QString& head = fields.first();
        if (head == u"group" && fields.size() >= 3) {
            // Rejoins the rest of the fields, so a name that holds a tab is kept whole.
            out.groups.insert(nameKey(fields.mid(2).join(u'\t')), {fields.at(1), true});
        } else if (head == u"out" && fields.size() >= 2) {
            out.groups.insert(nameKey(fields.mid(1).join(u'\t')), {QString(), false});
        } else if (fields.size() == 3 && fields.at(1) == u"only") {
            byNumber[head].only = fields.at(2).split(u'、', Qt::SkipEmptyParts);
        } else if (fields.size() == 3 && fields.at(1) == u"except") {
            byNumber[head].except = fields.at(2).split(u'、', Qt::SkipEmptyParts);
        } else if (fields.size() >= 4) {
            // The name is every field between the number and the last two (count and batch). For
            // example, "3\tA\tB\t5\t1" gives number "3" and name "A\tB".
            tiers.append({head, fields.mid(1, fields.size() - 3).join(u'\t')});
        }
    }
    // When two tiers share a name, the first listed keeps its limits, as auditRulesOf also does. A
    // tier with no limit lines gets a default TierLimits.
    for (const auto& [number, name] : std::as_const(tiers)) {
        if (!out.limits.contains(name))
            out.limits.insert(name, byNumber.value(number));
    }
    return out;
}

// Checks one round once its seed is known, appending its lines; false at the first mismatch.
bool replayRound(int number, const Round& round, const QList<QStringList>& participantsAt,
                 const QStringList& rulesAt, AuditReplay& out)
{
    // Appends the mismatch line and returns false, so each check can end with `return fail(...)`.
    const auto fail = [&out, number](const QString& what) {
        out.lines.append(u"round %1: MISMATCH: %2"_s.arg(number).arg(what));
        return false;
    };
    // replayAudit calls this only for rounds whose seed is set.
    const QByteArray& seed = *round.seed;
    if (hexOf(sha256(seed)) != round.seedHash)
        return fail(u"the revealed seed does not match the commitment"_s);
    // The commitment's list plus one list for each Save that changed it, in the same order as
    // designatedHashes.
    if (round.designated.size() != round.designatedHashes.size())
        return fail(u"the revealed designated lists do not match the commitments"_s);
    QHash<QString, QString> hidden; // a designated winner's hash with the seed -> her name
    for (qsizetype i = 0; i < round.designated.size(); ++i) {
        // Each revealed list, HMAC'd with the seed over the list label and its canonical form,
        // must give the hash recorded at its position.
        if (hexOf(hmacSha256(seed, QByteArray(kDesignatedListLabel) +
                                       canonicalParticipants(round.designated.at(i)))) !=
            round.designatedHashes.at(i))
            return fail(u"designated list %1 does not match its commitment"_s.arg(i + 1));
        // Maps each designated name's per-name HMAC back to the name, so press records that show
        // only hashes can be read in clear. Names from every list share one map.
        for (const QString& name : round.designated.at(i))
            hidden.insert(hexOf(hmacSha256(seed, QByteArray(kDesignatedLabel) + name.toUtf8())),
                          name);
    }
    // Appends the clear name for each hash and returns false at the first hash that is not a
    // designated name.
    const auto reveal = [&hidden](const QStringList& hashes, QStringList& names) {
        for (const QString& h : hashes) {
            if (!hidden.contains(h))
                return false;
            names.append(hidden.value(h));
        }
        return true;
    };
    // Rebuilt only when the rules text differs from the previous press's, since parsing is the
    // same for equal text.
    Eligibility eligibility;
    for (qsizetype p = 0; p < round.presses.size(); ++p) {
        const QJsonObject& press = round.presses.at(p);
        const QString where = u"press %1 %2"_s.arg(p + 1).arg(press.value(u"tier").toString());
        // The pool: the participants as they stood at this press, less the removed.
        QHash<QString, int> count;
        // Counts copies, so a name listed twice is two entries, and a removal takes only one of
        // them.
        for (const QString& name : participantsAt.at(p))
            count[name] += 1;
        QStringList removed = namesOfRecord(press.value(u"removed"));
        if (!reveal(namesOfRecord(press.value(u"removed_designated")), removed))
            return fail(where + u": a removed entry is no designated winner"_s);
        for (const QString& name : std::as_const(removed)) {
            // A removal of a name that has no entries left fails. For example, participants [a]
            // with removals [a, a] fail at the second a.
            if (count.value(name) <= 0)
                return fail(where + u": removes %1, who is not a participant"_s.arg(name));
            count[name] -= 1;
        }
        // Less whoever the tier's rules keep from winning it.
        if (p == 0 || rulesAt.at(p) != rulesAt.at(p - 1))
            eligibility = eligibilityOf(rulesAt.at(p));
        // An unknown tier name gives a default-constructed TierLimits.
        const TierLimits limits = eligibility.limits.value(press.value(u"tier").toString());
        QStringList entries;
        // entries follows QHash order; the pool used for picks is taken from
        // canonicalParticipants' bytes below, the same steps DrawAudit's sortedCanonical applies
        // to the live pool.
        for (auto it = count.cbegin(); it != count.cend(); ++it) {
            if (!mayWin(it.key(), limits, eligibility.groups))
                continue;
            for (int i = 0; i < it.value(); ++i)
                entries.append(it.key());
        }
        // Splitting the canonical bytes and dropping empty lines gives the list the picks index,
        // so it matches the one recorded at the press.
        const QByteArray canonical = canonicalParticipants(entries);
        QStringList pool;
        for (const QByteArray& line : canonical.split('\n')) {
            if (!line.isEmpty())
                pool.append(QString::fromUtf8(line));
        }
        // Both the pool's hash and its count must match the record.
        if (hexOf(sha256(canonical)) != press.value(u"pool_sha256").toString() ||
            pool.size() != press.value(u"pool").toInteger())
            return fail(where +
                        u": the pool does not match the participants, removals and rules"_s);
        // Exclusions are recorded partly in clear and partly as hashes; both are needed to keep
        // the same names out of the redraw.
        QStringList excluded = namesOfRecord(press.value(u"excluded"));
        if (!reveal(namesOfRecord(press.value(u"excluded_designated")), excluded))
            return fail(where + u": an excluded entry is no designated winner"_s);

        // The picks again, with the program's own rules and the seed.
        quint64 next = quint64(press.value(u"first_pick").toInteger());
        DrawRandom random(1);
        const QString room = round.room;
        // Each draw of n values takes pickIndex at counter next for this seed and room, then
        // advances next, mirroring DrawAudit::beginPress. A failed pickIndex gives 0.
        random.setSource([&](qint64 n) {
            return qint64(pickIndex(seed, room, next++, quint64(n)).value_or(0));
        });
        const int places = press.value(u"places").toInt();
        QStringList picks;
        // A grid press draws `places` distinct names and keeps the excluded out. Any other press
        // makes one pick through pickRandomIndex, whose result is 1-based; an index outside
        // 1..pool size leaves no pick.
        if (press.value(u"grid").toBool()) {
            picks = drawDistinct(pool, places, random, excluded);
        } else {
            DrawState state;
            state.pool = pool;
            const int index = pickRandomIndex(state, random);
            if (index >= 1 && index <= pool.size())
                picks.append(pool.at(index - 1));
        }
        // The replay must use exactly as many picks as the press did, or its counter and every
        // later press would disagree.
        if (qint64(next) - press.value(u"first_pick").toInteger() !=
            press.value(u"picks_used").toInteger())
            return fail(where + u": the press used another number of picks"_s);
        const QJsonArray winners = press.value(u"winners").toArray();
        for (qsizetype i = 0; i < winners.size(); ++i) {
            const QJsonObject w = winners.at(i).toObject();
            // Recorded winners beyond the replayed picks are compared with an empty pick.
            const QString pick = i < picks.size() ? picks.at(i) : QString();
            const QString announced = w.value(u"announced").toString();
            const QString line = u"round %1 %2 #%3 %4: "_s.arg(number)
                                     .arg(where)
                                     .arg(w.value(u"ordinal").toInt())
                                     .arg(announced);
            if (w.value(u"pick").toString() != pick)
                return fail(where + u": the seed picks %1, the record says %2"_s.arg(
                                        pick, w.value(u"pick").toString()));
            // A designated winner must appear in some revealed list, whatever the seed picked. Any
            // other winner must be the very name the seed picked.
            if (w.value(u"how").toString() == u"designated") {
                bool named = false;
                for (const QStringList& list : round.designated)
                    named = named || list.contains(announced);
                if (!named)
                    return fail(where +
                                u": %1 is announced as designated but was not"_s.arg(announced));
                out.lines.append(line + u"designated by the operator"_s);
                out.designated += 1;
            } else {
                if (announced != pick)
                    return fail(where +
                                u": %1 is announced, the seed picks %2"_s.arg(announced, pick));
                out.lines.append(line + u"drawn by the seed"_s);
                out.drawnBySeed += 1;
            }
        }
    }
    return true;
}

} // namespace

// Lists the current results file and the files earlier runs were kept under. chopped(4) drops the
// ".txt" from the current name, so kept files start with that stem plus '-' and end in ".txt".
// QDir::Name sorts the files by name.
QList<ResultsFile> resultsFilesIn(const QString& eventFolder)
{
    const QString current = QString::fromUtf16(kResultsFileName);
    const QString kept = current.chopped(4) + u'-';
    QList<ResultsFile> files;
    const QStringList names = QDir(eventFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name == current || (name.startsWith(kept) && name.endsWith(u".txt"_s)))
            files.append({name, readWholeFile(eventFolder + u'/' + name)});
    }
    return files;
}

// Reads the audit file and the results files from the event folder and replays them together.
AuditReplay replayEventFolder(const QString& eventFolder)
{
    return replayAudit(readWholeFile(eventFolder + u'/' + QString::fromUtf16(kAuditFileName)),
                       resultsFilesIn(eventFolder));
}

AuditReplay replayAudit(const QByteArray& auditText, const QList<ResultsFile>& resultsFiles)
{
    AuditReplay out;
    // The results as the last record that names them left them (size, SHA-256).
    std::optional<std::pair<qint64, QString>> lastResults;
    QHash<int, Round> rounds;
    QHash<int, QList<QStringList>> participantsAt; // per round, per press
    QHash<int, QStringList> rulesAt;
    QList<int> order;
    // lineStart is this line's byte offset. start grows by the line plus its '\n', so
    // auditText.left(lineStart) is exactly the text that appendRecords hashed into "prev". For the
    // first line it is 0.
    int lineNumber = 0;
    qsizetype start = 0;
    for (const QByteArray& line : auditText.split('\n')) {
        ++lineNumber;
        const qsizetype lineStart = start;
        start += line.size() + 1;
        // Blank lines are skipped, but they still count toward lineNumber and start.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonObject r = QJsonDocument::fromJson(line, &error).object();
        // A line that does not parse, or parses to an empty object, ends the replay.
        if (error.error != QJsonParseError::NoError || r.isEmpty()) {
            out.lines.append(u"line %1: MISMATCH: not a record"_s.arg(lineNumber));
            return out;
        }
        if (r.value(u"prev").toString() != hexOf(sha256(auditText.left(lineStart)))) {
            out.lines.append(
                u"line %1: MISMATCH: the lines before it were changed"_s.arg(lineNumber));
            return out;
        }
        // Checked for every kind of record that carries it, including press, abandon and resume
        // records.
        if (r.contains(u"results")) {
            // The results file only grows within a run: the state this record names begins
            // this run's file, or the file an earlier run's was kept under.
            const QJsonObject state = r.value(u"results").toObject();
            // A missing "bytes" gives -1, which the size >= 0 test never accepts.
            const qint64 size = state.value(u"bytes").toInteger(-1);
            const QString hash = state.value(u"sha256").toString();
            const bool found = std::any_of(resultsFiles.cbegin(), resultsFiles.cend(),
                                           [size, &hash](const ResultsFile& f) {
                                               return size >= 0 && f.bytes.size() >= size &&
                                                      hexOf(sha256(f.bytes.first(size))) == hash;
                                           });
            if (!found) {
                out.lines.append(u"line %1: MISMATCH: no results file holds the results as this "
                                 u"record left them"_s.arg(lineNumber));
                return out;
            }
            // Remembered for the final check of the current file.
            lastResults = {size, hash};
        }
        const QString kind = r.value(u"record").toString();
        // A record without a round counts as round 0. order keeps the rounds in the order they
        // first appear.
        const int number = r.value(u"round").toInt();
        Round& round = rounds[number];
        if (!order.contains(number))
            order.append(number);
        // The participants as a record lists them must match the hash it gives for them.
        const auto participantsMatch = [&round](const QJsonValue& hash) {
            return hexOf(sha256(canonicalParticipants(round.participants))) == hash.toString();
        };
        const auto mismatch = [&out, lineNumber](const QString& what) {
            out.lines.append(u"line %1: MISMATCH: %2"_s.arg(lineNumber).arg(what));
        };
        // So must the rules.
        const auto rulesMatch = [&r] {
            return hexOf(sha256(r.value(u"rules").toString().toUtf8())) ==
                   r.value(u"rules_sha256").toString();
        };
        if (kind == u"participants") {
            round.participants = namesOfRecord(r.value(u"names"));
            if (!participantsMatch(r.value(u"sha256"))) {
                mismatch(u"the participants do not match their hash"_s);
                return out;
            }
        } else if (kind == u"commitment") {
            round.seedHash = r.value(u"seed_sha256").toString();
            round.designatedHashes = {r.value(u"designated_hmac").toString()};
            if (!participantsMatch(r.value(u"participants_sha256"))) {
                mismatch(u"the commitment names other participants"_s);
                return out;
            }
            if (!rulesMatch()) {
                mismatch(u"the rules do not match their hash"_s);
                return out;
            }
            round.rules = r.value(u"rules").toString();
        } else if (kind == u"room") {
            round.room = r.value(u"number").toString();
        } else if (kind == u"save") {
            // A Save carries only what changed, so each part is checked and stored only when
            // present.
            if (r.contains(u"names")) {
                round.participants = namesOfRecord(r.value(u"names"));
                if (!participantsMatch(r.value(u"participants_sha256"))) {
                    mismatch(u"the participants do not match their hash"_s);
                    return out;
                }
            }
            if (r.contains(u"rules_sha256")) {
                if (!rulesMatch()) {
                    mismatch(u"the rules do not match their hash"_s);
                    return out;
                }
                round.rules = r.value(u"rules").toString();
            }
            if (r.contains(u"designated_hmac"))
                round.designatedHashes.append(r.value(u"designated_hmac").toString());
        } else if (kind == u"press") {
            // Snapshots the participants and rules as they stood at this press, because later
            // Saves overwrite them in round.
            round.presses.append(r);
            participantsAt[number].append(round.participants);
            rulesAt[number].append(round.rules);
        } else if (kind == u"reveal") {
            // Other record kinds (abandon, resume, seed lost) are checked only for their chain and
            // results state.
            round.seed = QByteArray::fromHex(r.value(u"seed").toString().toLatin1());
            for (const QJsonValue& list : r.value(u"designated").toArray())
                round.designated.append(namesOfRecord(list));
        }
    }
    // Nothing was added to the event folder's results file after the last record, nor changed
    // in its end.
    const QString currentName = QString::fromUtf16(kResultsFileName);
    QString resultsLine;
    // Only the current file is held to the last state, and only when some record named one. Its
    // whole content must equal that state, so bytes added or changed after the last record fail.
    for (const ResultsFile& file : resultsFiles) {
        if (file.name != currentName || !lastResults)
            continue;
        if (file.bytes.size() != lastResults->first ||
            hexOf(sha256(file.bytes)) != lastResults->second) {
            out.lines.append(
                currentName +
                u": MISMATCH: it does not end where the audit's last record left it"_s);
            return out;
        }
        resultsLine = currentName + u": as the audit's last record left it"_s;
    }
    bool ok = true;
    int unrevealed = 0;
    for (int number : std::as_const(order)) {
        const Round& round = rounds.value(number);
        // Rounds never committed are skipped, such as round 0 from records that carry no round.
        if (round.seedHash.isEmpty())
            continue;
        // An unrevealed round is reported and counted by its presses, but checking goes on. A
        // committed round with no presses adds 0, so it does not hold ok back.
        if (!round.seed) {
            unrevealed += int(round.presses.size());
            out.lines.append(
                u"round %1: not revealed yet (%2 presses)"_s.arg(number).arg(round.presses.size()));
            continue;
        }
        // The first round that fails stops the loop; replayRound has already written its mismatch
        // line.
        if (!replayRound(number, round, participantsAt.value(number), rulesAt.value(number), out)) {
            ok = false;
            break;
        }
    }
    // The results line is added only when every revealed round matched.
    if (ok && !resultsLine.isEmpty())
        out.lines.append(resultsLine);
    // ok also needs every press revealed, even when nothing mismatched.
    out.ok = ok && unrevealed == 0;
    out.lines.append(u"%1 drawn by the seed, %2 designated by the operator%3"_s.arg(out.drawnBySeed)
                         .arg(out.designated)
                         .arg(ok ? (unrevealed ? u", some rounds not revealed"_s : u", all match"_s)
                                 : u", MISMATCH"_s));
    return out;
}

} // namespace pd
