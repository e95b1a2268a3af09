// The audit of a draw anyone can check, through the draw's own round: a whole event (tiers one
// at a time and in batches, designated places, the room's number, an abandon, a Save that
// changes who takes part, a crash and a resume, a reveal and a second round) replays in full
// with the program's replay and with tools/verify-draw.py, line for line; a changed byte
// anywhere before the last record, or a changed seed, is found; the seed stays out of the
// event folder until it is revealed.
#include "draw/AuditReplay.h"
#include "draw/DrawAudit.h"
#include "draw/DrawRound.h"
#include "draw/Eligibility.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "draw/Fairness.h"
#include "draw/ResultsLog.h"
#include "draw/Resume.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <random>

using namespace pd;
using namespace Qt::StringLiterals;

namespace {

// One run of the program on an event folder: the round with its results and its audit.
class Run
{
public:
    Run(const QString& folder, TierStore& tiers, const QStringList& people, quint64 seed)
        : m_tiers(tiers), m_random(seed), results(folder, folder + u"/work"_s),
          audit(folder, folder + u"/work"_s), round(state, tiers, poolText, results, m_random)
    {
        audit.setClock([] { return u"2026-12-31T20:00:00"_s; });
        audit.load();
        round.setAudit(&audit);
        save(people);
    }

    // The photo folder read again (start-up, Save): the audit hears who takes part, the rules
    // and the roster's groups.
    void save(const QStringList& people, const GroupsByName& groups = {})
    {
        poolText.clear();
        for (const QString& name : people)
            poolText += name + u"\r\n"_s;
        audit.setParticipants(splitPool(poolText));
        audit.setRules(auditRulesOf(m_tiers));
        keepTakenOutOfPool(state, poolText, m_tiers);
        state.groups = groups;
        audit.setGroups(groups);
    }

    void choose(const QString& tier)
    {
        state.restartOrdinals(1 + resumedCountOf(state, m_tiers, tier));
        chooseTierLimit(state, m_tiers, tier);
    }

    DrawRound::Decision press(const QString& tier)
    {
        if (round.check(tier) != DrawRound::Refusal::None ||
            round.start(tier) != DrawRound::Refusal::None)
            return {};
        round.tickPick();
        const DrawRound::Decision decision = round.stop(tier);
        round.endCoolDown();
        return decision;
    }

    DrawState state;
    QString poolText;

private:
    TierStore& m_tiers;
    DrawRandom m_random;

public:
    ResultsLog results;
    DrawAudit audit;
    DrawRound round;
};

QStringList peopleOf(int count, int from = 1)
{
    QStringList people;
    for (int i = from; i < from + count; ++i)
        people.append(u"来宾%1"_s.arg(i, 3, 10, QChar(u'0')));
    return people;
}

// The event's roster: 来宾001-010 in 研发部, 011-030 in 销售部, 031 on in 高管; 来宾015 does
// not take part.
GroupsByName rosterGroupsOf(const QStringList& people)
{
    GroupsByName groups;
    for (const QString& name : people) {
        const int number = name.right(3).toInt();
        const QString group = number <= 10 ? u"研发部"_s : number <= 30 ? u"销售部"_s : u"高管"_s;
        groups.insert(nameKey(name), {group, number != 15});
    }
    return groups;
}

// Every file under a folder, read whole.
QByteArray everyFileIn(const QString& folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += readWholeFile(it.next());
    return all;
}

} // namespace

class TestDrawAudit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_event;
    int m_winners = 0;
    int m_designated = 0;

    QByteArray m_firstSeed;

    void tally(const DrawRound::Decision& decision)
    {
        for (const DrawRound::Drawn& w : decision.winners) {
            m_winners += 1;
            m_designated += w.designated;
            // Neither a souvenir for an executive nor a prize for who said no.
            const int number = w.announced.right(3).toInt();
            if (!w.designated)
                QVERIFY2(number != 15 && (decision.tierText != u"纪念奖"_s || number <= 30),
                         qPrintable(w.announced));
        }
    }

    // The whole event in the event folder; m_firstSeed is the first round's seed.
    void drawTheEvent()
    {
        m_event = m_dir.filePath(u"event"_s);
        QDir().mkpath(m_event + u"/work"_s);
        TierStore tiers;
        for (int n = 1; n <= kTierCount; ++n)
            tiers.setName(n, QString());
        tiers.setName(1, u"一等奖"_s);
        tiers.setWinnerCount(1, u"3"_s);
        tiers.setName(2, u"纪念奖"_s);
        tiers.setWinnerCount(2, u"20"_s);
        tiers.setPerPress(2, u"5"_s);
        tiers.setDesignated(1, 1, u"来宾007"_s);
        tiers.setDesignated(2, 2, u"来宾012"_s);
        // The souvenirs are not for the executives.
        tiers.setExcept(2, u"高管"_s);
        QStringList people = peopleOf(40);
        people.append(u"来宾003"_s); // a person with two photos has two entries

        {
            Run run(m_event, tiers, people, 11);
            run.save(people, rosterGroupsOf(people));
            const std::optional<DrawAudit::Commitment> commitment = run.audit.commit();
            QVERIFY(commitment);
            QVERIFY(run.audit.setRoomNumber(u"4 7 1"_s));
            run.choose(u"一等奖"_s);
            for (int i = 0; i < 3; ++i)
                tally(run.press(u"一等奖"_s));
            run.choose(u"纪念奖"_s);
            tally(run.press(u"纪念奖"_s));
            // The room's number is fixed once a press was drawn.
            QVERIFY(!run.audit.setRoomNumber(u"9"_s));
            QVERIFY(run.round.abandon(1, u"纪念奖"_s));
            tally(run.press(u"纪念奖"_s)); // the redraw
            // A Save: latecomers' photos arrive, one photo is taken away.
            people.append(peopleOf(6, 41));
            people.removeAll(u"来宾020"_s);
            run.save(people, rosterGroupsOf(people));
            tally(run.press(u"纪念奖"_s));
            // Before the reveal the seed is only in the work folder.
            const QString seedFolder = run.audit.seedFolder();
            QVERIFY(seedFolder.startsWith(m_event + u"/work/"_s));
            QVERIFY(!QDir(seedFolder).isEmpty());
        }
        {
            // The program dies; the next start goes on with the same round and pick count.
            Run run(m_event, tiers, people, 12);
            run.save(people, rosterGroupsOf(people));
            QVERIFY(earlierWinners(run.results) > 0);
            resumeRun(run.results, run.state, tiers, run.poolText);
            run.audit.recordResume(run.results.fileBytes());
            run.choose(u"纪念奖"_s);
            tally(run.press(u"纪念奖"_s));
            const std::optional<QByteArray> seed = run.audit.reveal();
            QVERIFY(seed);
            m_firstSeed = *seed;
            // A second round after the reveal: a new seed and a new commitment.
            run.choose(u"纪念奖"_s);
            tally(run.press(u"纪念奖"_s));
            const std::optional<QByteArray> second = run.audit.reveal();
            QVERIFY(second && *second != m_firstSeed);
            QVERIFY(QDir(run.audit.seedFolder()).isEmpty());
        }
    }

private slots:
    void wholeEventReplays()
    {
        drawTheEvent();
        const AuditReplay replay = replayEventFolder(m_event);
        QVERIFY2(replay.ok, qPrintable(replay.lines.join(u'\n')));
        // The crash's run and the next both wrote the one results file, which ends where the
        // second round's last press left it.
        QVERIFY(replay.lines.contains(u"抽奖结果.txt: as the audit's last record left it"_s));
        QCOMPARE(replay.drawnBySeed + replay.designated, m_winners);
        QCOMPARE(replay.designated, m_designated);
        QVERIFY(m_designated >= 1);
        QVERIFY(replay.lines.last().endsWith(u"all match"_s));

#ifdef Q_OS_WIN
        QSKIP("tools/verify-draw.py runs with the build machine's Python, not under wine");
#endif
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("no python3 on this machine to run tools/verify-draw.py");
        QProcess verifier;
        verifier.start(python, {QStringLiteral(PRIZEDRAW_VERIFY_SCRIPT), u"verify"_s, m_event});
        QVERIFY(verifier.waitForFinished(60000));
        const QStringList lines =
            QString::fromUtf8(verifier.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(verifier.exitCode(), 0);
        QCOMPARE(lines, replay.lines);
    }

    void seedStaysOutOfTheEventFolderUntilRevealed()
    {
        m_event = m_dir.filePath(u"kept"_s);
        QDir().mkpath(m_event);
        const QString work = m_dir.filePath(u"kept-work"_s);
        TierStore tiers;
        tiers.setName(1, u"一等奖"_s);
        tiers.setWinnerCount(1, u"2"_s);
        DrawAudit audit(m_event, work);
        audit.setParticipants(peopleOf(5));
        audit.setRules(auditRulesOf(tiers));
        QVERIFY(audit.commit());
        const QByteArray workFiles = everyFileIn(work);
        QVERIFY(!workFiles.isEmpty());
        const std::optional<QByteArray> seed = audit.reveal();
        QVERIFY(seed);
        // The kept seed was there, in hex, and the event folder never held it before.
        QVERIFY(workFiles.contains(seed->toHex()));
        const QByteArray auditText = readWholeFile(audit.auditPath());
        QCOMPARE(auditText.count(seed->toHex()), 1); // in the reveal record only
        QVERIFY(auditText.split('\n').at(auditText.count('\n') - 1).contains("\"reveal\""));
        QVERIFY(everyFileIn(work).isEmpty());
    }

    // A program that drew from outside a tier's groups, or from who said no, is found: the
    // replay applies the committed rules and groups to each press's pool itself.
    void pressOutsideTheRulesIsFound_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<bool>("keepsRules");
        QTest::newRow("limited, kept") << u"研发部"_s << true;
        QTest::newRow("limited, ignored") << u"研发部"_s << false;
        QTest::newRow("open, who said no drawn") << QString() << false;
    }
    void pressOutsideTheRulesIsFound()
    {
        QFETCH(QString, only);
        QFETCH(bool, keepsRules);
        const QString event = m_dir.filePath(u"rules-%1"_s.arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(event));
        TierStore tiers;
        for (int n = 1; n <= kTierCount; ++n)
            tiers.setName(n, QString());
        tiers.setName(1, u"研发奖"_s);
        tiers.setWinnerCount(1, u"1"_s);
        tiers.setOnly(1, only);
        const QStringList people = peopleOf(20);
        const GroupsByName groups = rosterGroupsOf(people);
        DrawAudit audit(event, event + u"/work"_s);
        audit.setParticipants(people);
        audit.setRules(auditRulesOf(tiers));
        audit.setGroups(groups);
        QStringList pool = keepsRules ? eligibleOf(people, tiers.limits(1), groups).pool : people;
        QCOMPARE(pool.size(), keepsRules ? (only.isEmpty() ? 19 : 10) : 20);
        putInCanonicalOrder(pool);
        DrawRandom random(1);
        QVERIFY(audit.beginPress(pool, random));
        const QString pick = pool.at(random.index(pool.size()));
        QVERIFY(audit.endPress(u"研发奖"_s, false, 1, {}, {{pick, pick, 1, false}}, {}, random));
        QVERIFY(audit.reveal());
        const AuditReplay replay =
            replayAudit(readWholeFile(audit.auditPath()), {{u"抽奖结果.txt"_s, {}}});
        QVERIFY2(replay.ok == keepsRules, qPrintable(replay.lines.join(u'\n')));
        if (!keepsRules)
            QVERIFY(replay.lines.join(u'\n').contains(u"does not match the participants, "
                                                      u"removals and rules"_s));
    }

    // A changed byte anywhere before the last record breaks a link; a changed seed in the
    // reveal breaks the commitment; a changed room number breaks the chain and the picks; a
    // changed byte of the results file, or a line added to it, is not what the records name.
    void oneChangedByteIsFound()
    {
        drawTheEvent();
        const QByteArray seed = m_firstSeed;
        const QByteArray audit = readWholeFile(m_event + u"/抽奖审计.txt"_s);
        // After the whole event's test the event was drawn twice in this folder: the first
        // time's results file was kept under its own name at the second time's first winner,
        // and a changed byte in either is found.
        const QList<ResultsFile> results = resultsFilesIn(m_event);
        QVERIFY(!results.isEmpty());
        QVERIFY(replayAudit(audit, results).ok);
        const qsizetype lastLine = audit.lastIndexOf('\n', audit.size() - 2) + 1;
        std::mt19937_64 dice(20261214);
        for (int i = 0; i < 200; ++i) {
            const qsizetype at = qsizetype(dice() % quint64(lastLine));
            QByteArray changed = audit;
            changed[at] = char(changed[at] ^ (1 << (dice() % 7)));
            QVERIFY2(!replayAudit(changed, results).ok, qPrintable(u"byte %1"_s.arg(at)));
        }
        for (qsizetype f = 0; f < results.size(); ++f) {
            const QByteArray bytes = results.at(f).bytes;
            for (qsizetype at = 0; at < bytes.size(); ++at) {
                QList<ResultsFile> changed = results;
                changed[f].bytes[at] = char(bytes[at] ^ (1 << (dice() % 8)));
                QVERIFY2(!replayAudit(audit, changed).ok,
                         qPrintable(u"%1 byte %2"_s.arg(results.at(f).name).arg(at)));
            }
            QList<ResultsFile> added = results;
            added[f].bytes += QString(u"来宾099  ------  一等奖\r\n"_s).toUtf8();
            QCOMPARE(replayAudit(audit, added).ok, results.at(f).name != u"抽奖结果.txt"_s);
        }
        QVERIFY(!replayAudit(audit, {}).ok);
        QByteArray forged = audit;
        const QByteArray wrong = QByteArray(seed).replace(0, 1, QByteArray(1, char(seed[0] ^ 1)));
        forged.replace(seed.toHex(), wrong.toHex());
        QVERIFY(forged != audit);
        const AuditReplay replay = replayAudit(forged, results);
        QVERIFY(!replay.ok);
        QVERIFY2(replay.lines.join(u'\n').contains(u"MISMATCH"_s),
                 qPrintable(replay.lines.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestDrawAudit)
#include "test_drawaudit.moc"
