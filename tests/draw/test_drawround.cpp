// The rules of a press where they meet: designated places and abandons, batches and repeats,
// a crash and a resume. A table of cases for each rule, then random operator sequences run
// against a small reference model with the invariants checked after every step.
#include "draw/AuditReplay.h"
#include "draw/DrawAudit.h"
#include "draw/DrawRound.h"
#include "draw/Landing.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "data/XlsxReader.h"
#include "draw/Fairness.h"
#include "draw/ResultsLog.h"
#include "draw/Resume.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"
#include "platform/fake/FakePlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <random>

using namespace pd;
using namespace Qt::StringLiterals;

namespace {

QString person(int i)
{
    return u"P%1"_s.arg(i, 2, 10, QChar(u'0'));
}

// An event in a folder of its own: people P01.., tiers by name, count and batch; the round
// and everything it reads, as one run of the program holds them.
class Event
{
public:
    Event(int people, quint64 seed) : m_seed(seed), m_random(seed)
    {
        for (int i = 1; i <= people; ++i)
            everyone.append(person(i));
        for (int n = 1; n <= kTierCount; ++n)
            tiers.setName(n, QString());
        newRun();
    }

    void addTier(int n, const QString& name, int count, int batch = 1)
    {
        tiers.setName(n, name);
        tiers.setWinnerCount(n, QString::number(count));
        tiers.setPerPress(n, batch > 1 ? QString::number(batch) : QString());
    }

    // Save rebuilds the pool from the photos: whoever this run took out stays out. The audit
    // hears who takes part and the rules.
    void rebuildPool()
    {
        poolText.clear();
        for (const QString& name : std::as_const(everyone))
            poolText += name + u"\r\n"_s;
        audit->setParticipants(splitPool(poolText));
        audit->setRules(auditRulesOf(tiers));
        keepTakenOutOfPool(state, poolText, tiers);
        state.groups = groups;
        audit->setGroups(groups);
    }

    // The roster's groups of the participants, as the program reads them with the photos.
    GroupsByName groups;

    // The program ends without a word (a crash) and starts again on the same folder, going
    // on with the earlier run (and its round of the audit) when there is one.
    void crashAndResume()
    {
        newRun();
        if (earlierWinners(*results) > 0) {
            resumeRun(*results, state, tiers, poolText);
            audit->recordResume(results->fileBytes());
        } else {
            audit->reveal();
        }
    }

    void choose(const QString& text)
    {
        const int resumed = resumedCountOf(state, tiers, text);
        state.restartOrdinals(1 + resumed);
        chooseTierLimit(state, tiers, text);
    }

    // One press: Start, a few ticks, Stop, the cool-down. The refusal, and what was decided.
    DrawRound::Refusal press(const QString& text, DrawRound::Decision* decided = nullptr,
                             int ticks = 2)
    {
        DrawRound::Refusal refusal = round->check(text);
        if (refusal == DrawRound::Refusal::None)
            refusal = round->start(text);
        if (refusal != DrawRound::Refusal::None)
            return refusal;
        for (int i = 0; i < ticks; ++i)
            round->tickPick();
        const DrawRound::Decision decision = round->stop(text);
        if (decision.landingMs > 0) {
            landingFault = checkLanding(decision);
            landings += 1;
            round->endLanding();
        }
        round->endCoolDown();
        if (decided)
            *decided = decision;
        return refusal;
    }

    // A Stop of a tier that slows down: the round lands, every record is on disk before the
    // landing's first picture, nobody can be given up before the landing shows her, and the
    // landing's pictures end on the winners fixed at the Stop, further and further apart.
    // What is wrong, or nothing.
    QString checkLanding(const DrawRound::Decision& decision)
    {
        if (round->phase() != DrawRound::Phase::Landing)
            return u"a tier that slows down did not land"_s;
        if (readWholeFile(results->latestResultsPath()) != results->fileBytes())
            return u"the results were not on disk before the landing"_s;
        if (round->abandon(0, decision.tierText))
            return u"a winner was given up during the landing"_s;
        QList<LandingWinner> winners;
        for (const DrawRound::Drawn& d : decision.winners)
            winners.append({d.tile, d.announced});
        const QList<LandingTile> plan =
            planLanding(decision.landingMs, state.rollPeriodMs, winners, state.pool, m_look);
        if (plan.size() != winners.size())
            return u"the landing lands %1 tiles for %2 winners"_s.arg(plan.size())
                .arg(winners.size());
        int landed = 0;
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const LandingTile& tile = plan.at(i);
            if (tile.tile != winners.at(i).tile || tile.names.last() != winners.at(i).name)
                return u"tile %1 lands on %2, not %3"_s.arg(tile.tile).arg(tile.names.last(),
                                                                           winners.at(i).name);
            int before = 0;
            int interval = 0;
            for (const int at : tile.atMs) {
                if (at - before <= 0 || at - before < interval)
                    return u"tile %1's pictures come closer together"_s.arg(tile.tile);
                interval = at - before;
                before = at;
            }
            if (tile.atMs.last() <= landed)
                return u"tile %1 lands before the one before it"_s.arg(tile.tile);
            landed = tile.atMs.last();
        }
        if (landed != decision.landingMs)
            return u"the landing ends at %1 ms, not %2"_s.arg(landed).arg(decision.landingMs);
        return {};
    }

    QString landingFault;
    int landings = 0;

    // The event folder refuses the results (the file marked read-only, as a write-protected
    // stick or a copy from a disc leaves it) or takes them again.
    void refuseResults(bool refuse)
    {
        const QString path = m_dir.filePath(u"抽奖结果.txt"_s);
        if (refuse && !QFileInfo::exists(path)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (QFileInfo::exists(path))
            QVERIFY(QFile::setPermissions(path, refuse ? QFile::ReadOwner
                                                       : QFile::ReadOwner | QFile::WriteOwner));
    }

    // The results files the operator publishes with the audit: the event folder's, with the
    // work folder's copy in its place when the event's latest write went there (what the
    // program's note asks the operator to do; the file it replaces is kept beside it), and
    // the copies the work folder kept.
    QList<ResultsFile> resultsFilesAfterTheEvent() const
    {
        QList<ResultsFile> files = resultsFilesIn(m_dir.path());
        if (m_lastWrite == ResultsWrite::Place::WorkFolder) {
            const QByteArray latest = readWholeFile(results->fallbackPath());
            for (qsizetype i = 0; i < files.size(); ++i) {
                if (files.at(i).name == u"抽奖结果.txt"_s && files.at(i).bytes != latest) {
                    files.append({u"抽奖结果-replaced.txt"_s, files.at(i).bytes});
                    files[i].bytes = latest;
                    break;
                }
            }
        }
        for (ResultsFile file : resultsFilesIn(results->fallbackFolder())) {
            file.name.prepend(u"work/"_s);
            files.append(file);
        }
        return files;
    }

    // The results where the run wrote them last, and the names of their workbook's rows.
    QString latestResultsText() const
    {
        return fromLocal8(readWholeFile(results->latestResultsPath()));
    }
    std::optional<QStringList> latestWorkbookNames() const
    {
        const QString text =
            QFileInfo(results->latestResultsPath()).dir().filePath(u"抽奖结果.xlsx"_s);
        return workbookColumn(readWholeFile(text), u"姓名");
    }

    QStringList resultLines() const
    {
        QFile file(results->latestResultsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return fromLocal8(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    QString eventResultsText() const
    {
        return fromLocal8(readWholeFile(m_dir.filePath(u"抽奖结果.txt"_s)));
    }
    QStringList pickLines() const
    {
        QFile file(m_dir.filePath(u"zj.txt"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return fromLocal8(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    void keepPickFile()
    {
        QFile file(m_dir.filePath(u"zj.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QStringList everyone;
    TierStore tiers;
    DrawState state;
    QString poolText;
    std::unique_ptr<ResultsLog> results;
    std::unique_ptr<DrawAudit> audit;
    std::unique_ptr<DrawRound> round;

private:
    void newRun()
    {
        round.reset();
        state = DrawState{};
        results = std::make_unique<ResultsLog>(m_dir.path(), m_dir.filePath(u"work"_s));
        audit = std::make_unique<DrawAudit>(m_dir.path(), m_dir.filePath(u"work"_s));
        audit->setClock([] { return u"2026-12-31T20:00:00"_s; });
        // The rounds' seeds follow the event's seed, so that a failing sequence's seed
        // replays it exactly.
        audit->setSeedMaker([this]() -> std::optional<QByteArray> {
            return sha256("round " + QByteArray::number(m_seed) + ' ' +
                          QByteArray::number(++m_rounds));
        });
        audit->load();
        results->setOnWrite([this](const ResultsWrite& write) { m_lastWrite = write.place; });
        round = std::make_unique<DrawRound>(state, tiers, poolText, *results, m_random);
        round->setAudit(audit.get());
        rebuildPool();
    }

    // Thousands of events write their results durably, step by step: in memory where the
    // system has a folder there, as the files' bytes are what is checked, not the disk.
    QTemporaryDir m_dir{QDir(u"/dev/shm"_s).exists()
                            ? u"/dev/shm/prizedraw-round-XXXXXX"_s
                            : QDir::tempPath() + u"/prizedraw-round-XXXXXX"_s};
    quint64 m_seed = 0;
    quint64 m_rounds = 0;
    DrawRandom m_random;
    std::minstd_rand m_look{1};
    // Where the event's latest write of the results went, whichever run made it.
    ResultsWrite::Place m_lastWrite = ResultsWrite::Place::EventFolder;
};

QStringList announcedOf(const DrawRound::Decision& d)
{
    QStringList names;
    for (const DrawRound::Drawn& w : d.winners)
        names.append(w.announced);
    return names;
}

} // namespace

class TestDrawRound : public QObject
{
    Q_OBJECT
private slots:
    // A designated winner who gives the prize up is not there: her place is drawn again at
    // random, never given back to her, whether the tier draws one or ten a press and whether
    // repeats are allowed.
    void designatedPlaceGivenUpIsDrawnAtRandom_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<bool>("repeats");
        QTest::newRow("one a press") << 1 << false;
        QTest::newRow("ten a press") << 10 << false;
        QTest::newRow("ten a press, repeats on") << 10 << true;
    }
    void designatedPlaceGivenUpIsDrawnAtRandom()
    {
        QFETCH(int, batch);
        QFETCH(bool, repeats);
        for (quint64 seed = 1; seed <= 20; ++seed) {
            Event event(20, seed);
            event.tiers.setAllowRepeats(repeats);
            event.addTier(1, u"A"_s, 10, batch);
            event.tiers.setDesignated(1, 1, person(1));
            event.tiers.setDesignated(1, 2, person(2));
            event.tiers.setDesignated(1, 3, person(3));
            event.choose(u"A"_s);
            DrawRound::Decision d;
            while (event.press(u"A"_s, &d) == DrawRound::Refusal::None) {
            }
            QVERIFY(event.results->isStanding(person(1)));
            // The last place's winner gives up; the next press draws it again.
            const QList<DrawState::Winner> latest = event.round->latestWinners();
            const auto at = std::find_if(latest.cbegin(), latest.cend(),
                                         [](const auto& w) { return w.name == person(1); });
            QVERIFY(at != latest.cend());
            QVERIFY(event.round->abandon(int(at - latest.cbegin()), u"A"_s));
            QCOMPARE(event.press(u"A"_s, &d), DrawRound::Refusal::None);
            QCOMPARE(d.winners.size(), 1);
            QCOMPARE(d.winners.first().ordinal, 10);
            QVERIFY2(d.winners.first().announced != person(1),
                     qPrintable(d.winners.first().announced));
            QVERIFY(!d.winners.first().designated);
            QCOMPARE(event.resultLines().last(), d.winners.first().announced + u"  ------  A"_s);
        }
    }

    // With repeats on the designated winners are in the pool: a press of several keeps them
    // out of its random picks, so that nobody fills two tiles of one press.
    void designatedNeverFillsTwoTilesOfAPress()
    {
        for (quint64 seed = 1; seed <= 50; ++seed) {
            Event event(5, seed);
            event.tiers.setAllowRepeats(true);
            event.addTier(1, u"A"_s, 5, 5);
            event.tiers.setDesignated(1, 1, person(1));
            event.choose(u"A"_s);
            DrawRound::Decision d;
            QCOMPARE(event.press(u"A"_s, &d), DrawRound::Refusal::None);
            QStringList names = announcedOf(d);
            QCOMPARE(names.size(), 5);
            QCOMPARE(names.last(), person(1));
            names.removeDuplicates();
            QVERIFY2(names.size() == 5, qPrintable(QString::number(seed)));
        }
    }

    // A crash during the landing of a tier that slows down: the winners fixed at the Stop were
    // recorded before it, so the next run goes on with them standing, and draws others.
    void crashDuringTheLandingKeepsTheWinners_data()
    {
        QTest::addColumn<int>("batch");
        QTest::newRow("one a press") << 1;
        QTest::newRow("three a press") << 3;
    }
    void crashDuringTheLandingKeepsTheWinners()
    {
        QFETCH(int, batch);
        Event event(8, 11);
        event.addTier(1, u"A"_s, 6, batch);
        event.tiers.setLanding(1, u"3"_s);
        event.choose(u"A"_s);
        QCOMPARE(event.round->start(u"A"_s), DrawRound::Refusal::None);
        event.round->tickPick();
        const DrawRound::Decision decision = event.round->stop(u"A"_s);
        QCOMPARE(decision.landingMs, 3000);
        QCOMPARE(event.round->phase(), DrawRound::Phase::Landing);
        QCOMPARE(decision.winners.size(), batch);
        QStringList fixed;
        for (const DrawRound::Drawn& d : decision.winners)
            fixed.append(d.announced);

        event.crashAndResume();
        QCOMPARE(event.round->phase(), DrawRound::Phase::Idle);
        QStringList standing;
        for (const Announcement& a : event.results->standing())
            standing.append(a.name);
        QCOMPARE(standing, fixed);
        event.choose(u"A"_s);
        DrawRound::Decision next;
        QCOMPARE(event.press(u"A"_s, &next), DrawRound::Refusal::None);
        QVERIFY(event.landingFault.isEmpty());
        for (const DrawRound::Drawn& d : next.winners)
            QVERIFY2(!fixed.contains(d.announced), qPrintable(d.announced));
        QCOMPARE(next.winners.first().ordinal, batch + 1);
    }

    // A pick that a designated winner replaced was not announced: she stays in the pool (the
    // pick file still records her pick), in this run and in a resumed one.
    void replacedPickGoesBackToThePool_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<bool>("resume");
        QTest::newRow("one a press") << 1 << false;
        QTest::newRow("three a press") << 3 << false;
        QTest::newRow("one a press, then a crash") << 1 << true;
    }
    void replacedPickGoesBackToThePool()
    {
        QFETCH(int, batch);
        QFETCH(bool, resume);
        Event event(6, 7);
        event.keepPickFile();
        event.addTier(1, u"A"_s, 3, batch);
        for (int slot = 1; slot <= 3; ++slot)
            event.tiers.setDesignated(1, slot, person(slot));
        event.choose(u"A"_s);
        while (event.press(u"A"_s) == DrawRound::Refusal::None) {
        }
        const QStringList picks = event.pickLines();
        QCOMPARE(picks.size(), 3);
        if (resume)
            event.crashAndResume();
        event.rebuildPool();
        for (const QString& pick : picks)
            QVERIFY2(splitPool(event.poolText).contains(pick), qPrintable(pick));
        // The three designated winners are the only ones out.
        QCOMPARE(splitPool(event.poolText), QStringList({person(4), person(5), person(6)}));
    }

    // Winners of a batch who gave up are redrawn in the order of their tiles, whatever the
    // order they gave up in, each for her own place.
    void redrawsFollowTheTiles()
    {
        Event event(30, 3);
        event.addTier(1, u"A"_s, 10, 5);
        event.choose(u"A"_s);
        DrawRound::Decision d;
        QCOMPARE(event.press(u"A"_s, &d), DrawRound::Refusal::None);
        QVERIFY(event.round->abandon(3, u"A"_s)); // tile 3
        QVERIFY(event.round->abandon(0, u"A"_s)); // tile 0
        QCOMPARE(event.state.nextOrdinal, 4);
        QCOMPARE(event.press(u"A"_s, &d), DrawRound::Refusal::None);
        QVERIFY(d.redraw);
        QCOMPARE(d.winners.size(), 2);
        QCOMPARE(d.winners[0].tile, 0);
        QCOMPARE(d.winners[0].ordinal, 1);
        QCOMPARE(d.winners[1].tile, 3);
        QCOMPARE(d.winners[1].ordinal, 4);
        const QStringList lines = event.resultLines();
        QCOMPARE(lines.at(lines.size() - 2), d.winners[0].announced + u"  ------  A"_s);
        QCOMPARE(lines.last(), d.winners[1].announced + u"  ------  A"_s);
        // The grid stands whole again, in tile order.
        QList<int> tiles;
        for (const DrawState::Winner& w : event.round->latestWinners())
            tiles.append(w.tile);
        QCOMPARE(tiles, QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(event.state.nextOrdinal, 6);
    }

    // A designated name that will not be announced as set is told to the operator.
    void designatedConflicts_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<QStringList>("designated"); // tier 1 slots 1..3, tier 2 slots 1..3
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("expected"); // kind:name:tier:slot, ...
        QTest::newRow("none") << false << QStringList{u"P01"_s, {}, {}, u"P02"_s, {}, {}}
                              << QString() << QString();
        QTest::newRow("two places") << false << QStringList{u"P01"_s, {}, {}, {}, u"P01"_s, {}}
                                    << QString() << u"two:P01:2:2"_s;
        QTest::newRow("two places with repeats on")
            << true << QStringList{u"P01"_s, u"P01"_s, {}, {}, {}, {}} << QString()
            << u"two:P01:1:2"_s;
        QTest::newRow("already a winner")
            << false << QStringList{{}, {}, u"P03"_s, {}, {}, {}} << u"P03"_s << u"won:P03:1:3"_s;
        QTest::newRow("a winner of her own place")
            << false << QStringList{{}, {}, {}, u"P03"_s, {}, {}} << u"P03"_s << QString();
        QTest::newRow("a winner, repeats on")
            << true << QStringList{{}, {}, u"P03"_s, {}, {}, {}} << u"P03"_s << QString();
    }
    void designatedConflicts()
    {
        QFETCH(bool, repeats);
        QFETCH(QStringList, designated);
        QFETCH(QString, standing);
        QFETCH(QString, expected);
        Event event(5, 1);
        event.tiers.setAllowRepeats(repeats);
        event.addTier(1, u"A"_s, 5);
        event.addTier(2, u"B"_s, 5);
        for (int i = 0; i < 6; ++i)
            event.tiers.setDesignated(1 + i / 3, 1 + i % 3, designated[i]);
        QList<Announcement> won;
        if (!standing.isEmpty())
            won.append({standing, u"B"_s});
        QStringList found;
        for (const DesignatedConflict& c : pd::designatedConflicts(event.tiers, won))
            found.append(
                u"%1:%2:%3:%4"_s
                    .arg(c.kind == DesignatedConflict::Kind::TwoPlaces ? u"two"_s : u"won"_s,
                         c.name)
                    .arg(c.tier)
                    .arg(c.slot));
        QCOMPARE(found.join(u", "_s), expected);
    }

    // Random operator sequences against a reference model of the rules; after every step the
    // invariants hold. A failing sequence prints its seed: PRIZEDRAW_ROUND_SEED replays it,
    // PRIZEDRAW_ROUND_SEQUENCES runs more.
    void randomOperatorSequences();
};

namespace {

// What the rules say, kept apart from the round: who stands, who gave up, each tier's count.
struct Model
{
    struct Tier
    {
        QString name;
        int count = 0;
        int batch = 1;
        std::array<QString, kDesignatedSlots> designated;
        bool closed = false;
        int resumed = 0;
        // Who may win it: the groups it is limited to, and those it leaves out.
        QStringList only;
        QStringList except;
    };
    struct Winner
    {
        QString name;
        int tier = 0;
        int epoch = -1;
        int ordinal = 0;
        int tile = 0;
    };
    bool repeats = false;
    QList<Tier> tiers;
    QStringList everyone;
    // The roster's group of each participant who has an entry, and who said no (参与 = 否).
    QHash<QString, QString> groupOf;
    QSet<QString> saidNo;
    // Winner lines in the results, in order, and whether each still stands.
    QList<Winner> announced;
    QList<bool> stands;
    QList<std::pair<QString, int>> gaveUp;
    // Everyone announced in this run or the one it goes on with (repeats off: out for good).
    QSet<QString> out;
    int chosen = -1; // index into tiers
    int epoch = 0;
    int nextOrdinal = 1;
    int limit = 0;
    QList<Winner> latest;
    bool latestGrid = false;
    QList<Winner> redraws;

    bool isStanding(const QString& name) const
    {
        for (qsizetype i = 0; i < announced.size(); ++i) {
            if (stands[i] && announced[i].name == name)
                return true;
        }
        return false;
    }
    int standingIn(int tier) const
    {
        int n = 0;
        for (qsizetype i = 0; i < announced.size(); ++i)
            n += stands[i] && announced[i].tier == tier;
        return n;
    }
    QStringList designatedEverywhere() const
    {
        QStringList names;
        for (const Tier& t : tiers) {
            for (const QString& d : t.designated) {
                if (!d.isEmpty())
                    names.append(d);
            }
        }
        return names;
    }
    // The people a roll of the pool may show: the photos less (repeats off) whoever is out
    // and every designated name.
    QStringList pool() const
    {
        QStringList people;
        const QStringList designated = designatedEverywhere();
        for (const QString& p : everyone) {
            if (!repeats && (out.contains(p) || designated.contains(p)))
                continue;
            people.append(p);
        }
        return people;
    }
    // Whether a person may win the tier.
    bool mayWin(const Tier& t, const QString& p) const
    {
        const QString group = groupOf.value(p);
        return !saidNo.contains(p) && (t.only.isEmpty() || t.only.contains(group)) &&
               !t.except.contains(group);
    }
};

} // namespace

void TestDrawRound::randomOperatorSequences()
{
    const quint64 only = qEnvironmentVariableIntValue("PRIZEDRAW_ROUND_SEED");
#if defined(Q_OS_WIN)
    // Under wine every durable write takes several times as long: the same rules, fewer runs.
    constexpr int kSequences = 200;
#elif defined(PRIZEDRAW_SANITIZED)
    // The sanitizers look for memory faults, which the first few hundred sequences reach; the
    // plain build covers the seeds.
    constexpr int kSequences = 300;
#else
    constexpr int kSequences = 800;
#endif
    const int sequences = qEnvironmentVariableIsSet("PRIZEDRAW_ROUND_SEQUENCES")
                              ? qEnvironmentVariableIntValue("PRIZEDRAW_ROUND_SEQUENCES")
                              : kSequences;
    const quint64 first = only ? only : 1;
    const quint64 last = only ? only : quint64(sequences);
    int landings = 0;
    qint64 eligibilityChecked = 0;
    for (quint64 seed = first; seed <= last; ++seed) {
        std::mt19937_64 dice(seed);
        const auto roll = [&dice](int n) { return int(dice() % quint64(n)); };
        Model m;
        Event event(4 + roll(12), seed * 7919);
        m.everyone = event.everyone;
        m.repeats = roll(4) == 0;
        event.tiers.setAllowRepeats(m.repeats);
        // Half the events have a roster of departments: most people in one of three, some
        // saying no, the tiers limited to some and leaving others out.
        const QStringList departments{u"销售"_s, u"研发"_s, u"财务"_s};
        const bool grouped = roll(2) == 0;
        if (grouped) {
            for (const QString& p : std::as_const(m.everyone)) {
                if (roll(5) == 0)
                    continue; // a photo without a roster entry
                const QString group = departments.at(roll(3));
                const bool takesPart = roll(8) != 0;
                m.groupOf.insert(p, group);
                if (!takesPart)
                    m.saidNo.insert(p);
                event.groups.insert(nameKey(p), {group, takesPart});
            }
        }
        const int tierCount = 1 + roll(3);
        for (int t = 0; t < tierCount; ++t) {
            Model::Tier tier;
            tier.name = QString(QChar(u'A' + t));
            tier.count = 1 + roll(8);
            const int batches[] = {1, 1, 2, 3, 5};
            tier.batch = batches[roll(5)];
            for (QString& d : tier.designated) {
                if (roll(3) == 0)
                    d = m.everyone.at(roll(int(m.everyone.size())));
            }
            event.addTier(t + 1, tier.name, tier.count, tier.batch);
            if (grouped && roll(3) == 0)
                tier.only = QStringList{departments.at(roll(3)), departments.at(roll(3))};
            if (grouped && roll(3) == 0)
                tier.except = {departments.at(roll(3))};
            tier.only.removeDuplicates();
            event.tiers.setOnly(t + 1, tier.only.join(u'、'));
            event.tiers.setExcept(t + 1, tier.except.join(u","_s));
            // Some tiers slow down after the Stop: that changes nothing of who wins.
            if (roll(3) == 0)
                event.tiers.setLanding(t + 1, QString::number(1 + roll(kMaxLanding)));
            for (int slot = 1; slot <= kDesignatedSlots; ++slot)
                event.tiers.setDesignated(t + 1, slot, tier.designated[size_t(slot - 1)]);
            m.tiers.append(tier);
        }
        event.rebuildPool();

        QString failure;
        QStringList steps;
        int winnersDrawn = 0;
        bool refused = false;
        bool wroteSinceToggle = false;
        const auto fail = [&](const QString& why) {
            if (failure.isEmpty())
                failure = why;
        };
        const auto checkInvariants = [&] {
            // A run that started afresh keeps the earlier file until its first winner. Where
            // the event folder refuses them, the work folder's copy holds the whole run.
            const QString runText = event.results->results();
            if (!runText.isEmpty()) {
                if (event.latestResultsText() != runText)
                    fail(u"the results file differs from the run's results"_s);
                QStringList rowNames;
                for (const ResultRow& row : resultRowsOf(runText, {}))
                    rowNames.append(row.name);
                if (event.latestWorkbookNames() != rowNames)
                    fail(u"the workbook's rows differ from the results file"_s);
                // From the first write after the folder refuses or takes them again.
                if (wroteSinceToggle && !refused && event.eventResultsText() != runText)
                    fail(u"the event folder takes the results but does not hold them"_s);
                if (wroteSinceToggle && refused &&
                    event.results->latestResultsPath() == event.results->resultsPath())
                    fail(u"the results went to a folder that refuses them"_s);
            }
            QList<Announcement> expectedStanding;
            for (qsizetype i = 0; i < m.announced.size(); ++i) {
                if (m.stands[i])
                    expectedStanding.append(
                        {m.announced[i].name, m.tiers[m.announced[i].tier].name});
            }
            if (standingAnnouncements(runText) != expectedStanding)
                fail(u"the file's standing winners are not the model's"_s);
            if (!m.repeats) {
                QSet<QString> seen;
                for (const Model::Winner& w : std::as_const(m.announced)) {
                    if (seen.contains(w.name))
                        fail(u"%1 won twice with repeats off"_s.arg(w.name));
                    seen.insert(w.name);
                }
                // No pick lost: everyone is in the pool, out as a winner, or designated.
                QStringList pool = splitPool(event.poolText);
                const QStringList designated = m.designatedEverywhere();
                for (const QString& p : std::as_const(m.everyone)) {
                    if (!pool.contains(p) && !m.out.contains(p) && !designated.contains(p))
                        fail(u"%1 is in no pool and won nothing"_s.arg(p));
                    if (pool.contains(p) && m.out.contains(p))
                        fail(u"winner %1 is back in the pool"_s.arg(p));
                }
            }
            if (event.state.nextOrdinal != m.nextOrdinal && m.chosen >= 0)
                fail(u"next ordinal %1, expected %2"_s.arg(event.state.nextOrdinal)
                         .arg(m.nextOrdinal));
        };
        const int stepCount = 10 + roll(30);
        for (int step = 0; step < stepCount && failure.isEmpty(); ++step) {
            const int what = roll(100);
            if (what < 15 || m.chosen < 0) {
                // Choose (or choose again) a tier: its count restarts (a resumed one goes on).
                m.chosen = roll(int(m.tiers.size()));
                Model::Tier& t = m.tiers[m.chosen];
                steps << u"choose %1"_s.arg(t.name);
                event.choose(t.name);
                ++m.epoch;
                m.nextOrdinal = 1 + t.resumed;
                m.limit = t.count + 1;
                checkInvariants();
                continue;
            }
            Model::Tier& t = m.tiers[m.chosen];
            if (what < 70) {
                steps << u"press %1"_s.arg(t.name);
                // What the rules expect of this press.
                DrawRound::Refusal expected = DrawRound::Refusal::None;
                const QStringList everyoneLeft = m.pool();
                QStringList pool = everyoneLeft;
                pool.removeIf([&](const QString& p) { return !m.mayWin(t, p); });
                if (t.closed)
                    expected = DrawRound::Refusal::TierClosed;
                else if (m.nextOrdinal >= m.limit)
                    expected = DrawRound::Refusal::DrawnInFull;
                else if (everyoneLeft.isEmpty())
                    expected = DrawRound::Refusal::EmptyPool;
                else if (pool.isEmpty())
                    expected = DrawRound::Refusal::NoneEligible;
                DrawRound::Decision d;
                const DrawRound::Refusal refusal = event.press(t.name, &d, roll(3));
                if (!event.landingFault.isEmpty()) {
                    fail(event.landingFault);
                    break;
                }
                if (refusal != expected) {
                    fail(u"refusal %1, expected %2"_s.arg(int(refusal)).arg(int(expected)));
                    break;
                }
                if (refusal != DrawRound::Refusal::None)
                    steps.last() += u" (refused %1)"_s.arg(int(refusal));
                // The tier closes at the count it stands at: a resumed count past the winner
                // count (re-choosing let more be drawn) refuses every press but never closes.
                if (refusal == DrawRound::Refusal::DrawnInFull)
                    t.closed = m.nextOrdinal - 1 == t.count;
                if (refusal != DrawRound::Refusal::None) {
                    checkInvariants();
                    continue;
                }
                // The places: the tiles waiting for a redraw, in tile order, else the next
                // ordinals, as many as the batch and the tier allow.
                QList<Model::Winner> places;
                m.redraws.removeIf([&](const Model::Winner& w) {
                    return w.tier != m.chosen || w.epoch != m.epoch;
                });
                std::sort(m.redraws.begin(), m.redraws.end(),
                          [](const auto& a, const auto& b) { return a.tile < b.tile; });
                const bool redraw = !m.redraws.isEmpty();
                if (redraw) {
                    places = m.redraws;
                } else {
                    const int n = std::max(1, std::min(t.batch, m.limit - m.nextOrdinal));
                    for (int i = 0; i < n; ++i)
                        places.append({{}, m.chosen, m.epoch, m.nextOrdinal + i, i});
                }
                const bool grid = redraw || places.size() > 1;
                QStringList designated;
                QStringList thisPress;
                for (const Model::Winner& p : places) {
                    QString who;
                    const int slot = m.limit - p.ordinal;
                    if (slot >= 1 && slot <= kDesignatedSlots) {
                        who = t.designated[size_t(slot - 1)];
                        const bool gaveUp =
                            std::any_of(m.gaveUp.cbegin(), m.gaveUp.cend(),
                                        [&](const auto& g) { return g.first == who; });
                        if (gaveUp || thisPress.contains(who) || (!m.repeats && m.isStanding(who)))
                            who.clear();
                    }
                    designated.append(who);
                    if (!who.isEmpty())
                        thisPress.append(who);
                }
                // A press's random picks skip its designated winners and, in a redraw, those
                // who gave up the places it draws again.
                QStringList drawable = pool;
                if (grid)
                    drawable.removeIf([&](const QString& p) {
                        return thisPress.contains(p) ||
                               (redraw && std::any_of(places.cbegin(), places.cend(),
                                                      [&](const auto& w) { return w.name == p; }));
                    });
                int expectedPlaces = 0;
                for (qsizetype i = 0; i < places.size(); ++i) {
                    if (i < (grid ? drawable.size() : 1) || !designated[i].isEmpty())
                        expectedPlaces = int(i + 1);
                    else
                        break;
                }
                if (d.winners.size() != expectedPlaces || d.grid != grid || d.redraw != redraw) {
                    fail(u"%1 places (grid %2), expected %3 (grid %4)"_s.arg(d.winners.size())
                             .arg(d.grid)
                             .arg(expectedPlaces)
                             .arg(grid));
                    break;
                }
                QSet<QString> inPress;
                for (qsizetype i = 0; i < d.winners.size(); ++i) {
                    const DrawRound::Drawn& w = d.winners[i];
                    // Re-choosing a tier restarts its count (a resumed tier goes on with its
                    // own), so a count is what must not overflow.
                    if (w.ordinal > t.count)
                        fail(u"ordinal %1 past the count of %2"_s.arg(w.ordinal).arg(t.name));
                    if (w.ordinal != places[i].ordinal || w.tile != places[i].tile)
                        fail(u"place %1: ordinal %2 tile %3, expected %4 %5"_s.arg(i)
                                 .arg(w.ordinal)
                                 .arg(w.tile)
                                 .arg(places[i].ordinal)
                                 .arg(places[i].tile));
                    if (!w.pick.isEmpty() && !(grid ? drawable : pool).contains(w.pick))
                        fail(u"pick %1 is not in the pool"_s.arg(w.pick));
                    if (!w.designated && !m.mayWin(t, w.announced))
                        fail(u"%1 may not win %2"_s.arg(w.announced, t.name));
                    eligibilityChecked += !w.designated;
                    const QString want = designated[i].isEmpty() ? w.pick : designated[i];
                    if (w.announced != want)
                        fail(u"announced %1 at ordinal %2, expected %3"_s.arg(w.announced)
                                 .arg(w.ordinal)
                                 .arg(want));
                    if (inPress.contains(w.announced))
                        fail(u"%1 twice in one press"_s.arg(w.announced));
                    inPress.insert(w.announced);
                }
                QStringList drawnNames;
                for (const DrawRound::Drawn& w : std::as_const(d.winners))
                    drawnNames << u"%1@%2"_s.arg(w.announced).arg(w.ordinal);
                steps.last() += u" (%1)"_s.arg(drawnNames.join(u' '));
                winnersDrawn += int(d.winners.size());
                QList<Model::Winner> winners;
                for (qsizetype i = 0; i < d.winners.size(); ++i) {
                    Model::Winner w = places[i];
                    w.name = d.winners[i].announced;
                    winners.append(w);
                    m.announced.append(w);
                    m.stands.append(true);
                    m.out.insert(w.name);
                }
                if (redraw) {
                    for (const Model::Winner& w : std::as_const(winners)) {
                        const auto at =
                            std::find_if(m.latest.begin(), m.latest.end(),
                                         [&](const auto& b) { return b.tile > w.tile; });
                        m.latest.insert(at, w);
                    }
                } else {
                    m.latest = winners;
                }
                m.latestGrid = grid;
                m.redraws.clear();
                m.nextOrdinal += int(winners.size());
                wroteSinceToggle = true;
                t.resumed = 0;
            } else if (what < 82) {
                if (m.latest.isEmpty()) {
                    checkInvariants();
                    continue;
                }
                const int index = roll(int(m.latest.size()));
                const Model::Winner w = m.latest.takeAt(index);
                steps << u"abandon %1"_s.arg(w.name);
                const auto taken = event.round->abandon(index, t.name);
                if (!taken || taken->name != w.name) {
                    fail(u"abandon took %1, expected %2"_s.arg(taken ? taken->name : u"none"_s,
                                                               w.name));
                    break;
                }
                for (qsizetype i = m.announced.size() - 1; i >= 0; --i) {
                    if (m.stands[i] && m.announced[i].name == w.name &&
                        m.announced[i].tier == w.tier) {
                        m.stands[i] = false;
                        break;
                    }
                }
                m.gaveUp.append({w.name, w.tier});
                wroteSinceToggle = true;
                Model::Tier& wt = m.tiers[w.tier];
                if (w.epoch == m.epoch && w.tier == m.chosen) {
                    m.nextOrdinal -= 1;
                    wt.closed = false;
                } else {
                    if (wt.resumed > 0)
                        wt.resumed -= 1;
                    wt.closed = false;
                }
                if (m.latestGrid)
                    m.redraws.append(w);
            } else if (what < 88) {
                steps << u"save"_s;
                event.rebuildPool();
            } else if (what < 92) {
                refused = !refused;
                steps << (refused ? u"event folder refuses the results"_s
                                  : u"event folder takes the results again"_s);
                event.refuseResults(refused);
                wroteSinceToggle = false;
            } else {
                steps << u"crash and resume"_s;
                event.crashAndResume();
                // Nobody standing: nothing to go on with, the next run starts afresh.
                if (!m.stands.contains(true)) {
                    m.announced.clear();
                    m.stands.clear();
                    m.gaveUp.clear();
                    m.out.clear();
                }
                m.chosen = -1;
                m.epoch += 1;
                m.redraws.clear();
                m.latest.clear();
                m.latestGrid = false;
                const QStringList lines = event.resultLines();
                for (qsizetype ti = 0; ti < m.tiers.size(); ++ti) {
                    m.tiers[ti].resumed = m.standingIn(int(ti));
                    m.tiers[ti].closed = m.tiers[ti].resumed >= m.tiers[ti].count;
                }
                if (!lines.isEmpty() &&
                    parseResultLine(lines.last()).kind == ResultLine::Kind::Winner) {
                    for (qsizetype i = m.announced.size() - 1; i >= 0; --i) {
                        if (m.stands[i]) {
                            Model::Winner w = m.announced[i];
                            w.epoch = -1;
                            w.ordinal = 0;
                            w.tile = 0;
                            m.latest = {w};
                            break;
                        }
                    }
                }
            }
            if (!failure.isEmpty())
                break;

            checkInvariants();
        }
        landings += event.landings;
        if (failure.isEmpty()) {
            // The seed revealed, the audit replays: every winner of every round drawn by the
            // seed or designated, none missing, whatever the operator did.
            event.audit->reveal();
            const AuditReplay replay = replayAudit(readWholeFile(event.audit->auditPath()),
                                                   event.resultsFilesAfterTheEvent());
            if (!replay.ok)
                fail(u"the audit does not replay: "_s + replay.lines.last() + u" / "_s +
                     replay.lines.value(replay.lines.size() - 2));
            else if (replay.drawnBySeed + replay.designated != winnersDrawn)
                fail(u"the audit replays %1 winners, %2 were drawn"_s
                         .arg(replay.drawnBySeed + replay.designated)
                         .arg(winnersDrawn));
        }
        if (!failure.isEmpty()) {
            qWarning("seed %llu (PRIZEDRAW_ROUND_SEED=%llu replays it): %s\n  steps: %s", seed,
                     seed, qPrintable(failure), qPrintable(steps.join(u"; "_s)));
            QFAIL("a sequence broke the rules");
        }
    }
    qInfo("%d landings checked, %lld random winners held to their tier's groups", landings,
          eligibilityChecked);
}

QTEST_GUILESS_MAIN(TestDrawRound)
#include "test_drawround.moc"
