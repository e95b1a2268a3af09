// Random operator sequences through the real program in a real X server: choosing tiers,
// presses of one and of several, abandons (the confirmation, or the list of a batch), kills
// and restarts that go on with the draw. After every step the files must agree with the rules:
// the workbook with the text, nobody twice, no tier past its count, the designated winners at
// their places unless they gave up, and none of them drawn at random. A failing sequence prints
// its seed; PRIZEDRAW_E2E_SEED replays it, PRIZEDRAW_E2E_SEQUENCES runs more.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "draw/ResultsLog.h"
#include "platform/Random.h"
#include "settings/TextScrambler.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"
#include "tests/support/WorkbookReader.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>
#include <random>

using namespace pd;
using namespace pd::test;
using namespace Qt::StringLiterals;

namespace {

struct Tier
{
    QString name;
    int count;
    int batch;
    QString designated; // the tier's last place
};
const QList<Tier> kTiers{{u"A"_s, 3, 1, u"P01"_s}, {u"B"_s, 4, 2, u"P02"_s}};

QString person(int i)
{
    return u"P%1"_s.arg(i, 2, 10, QChar(u'0'));
}

// What the results file says, read as the program reads it.
struct Reading
{
    QList<Announcement> standing;
    QStringList everAnnounced;
    QStringList gaveUp;
};

Reading readResults(const EventFolder& event)
{
    const QStringList lines = event.resultLines();
    Reading r;
    r.standing = standingAnnouncements(lines.join(u"\r\n"_s) + u"\r\n"_s);
    QStringList standingNames;
    for (const Announcement& a : std::as_const(r.standing))
        standingNames.append(a.name);
    for (const QString& line : lines) {
        const ResultLine parsed = parseResultLine(line);
        if (parsed.kind == ResultLine::Kind::Winner)
            r.everAnnounced.append(parsed.name);
    }
    r.gaveUp = r.everAnnounced;
    for (const QString& name : std::as_const(standingNames))
        r.gaveUp.removeOne(name);
    return r;
}

// Polls until ready answers true; false after five seconds.
template <typename Ready> bool waitFor(Ready ready)
{
    QDeadlineTimer deadline(5000);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TestE2eRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
    }

    void randomOperatorSequences()
    {
        const quint64 only = qEnvironmentVariableIntValue("PRIZEDRAW_E2E_SEED");
        const int sequences = qEnvironmentVariableIsSet("PRIZEDRAW_E2E_SEQUENCES")
                                  ? qEnvironmentVariableIntValue("PRIZEDRAW_E2E_SEQUENCES")
                                  : 3;
        for (quint64 seed = only ? only : 1; seed <= (only ? only : quint64(sequences)); ++seed) {
            QStringList steps;
            const QString failure = runSequence(seed, steps);
            if (!failure.isEmpty()) {
                qWarning("seed %llu (PRIZEDRAW_E2E_SEED=%llu replays it): %s\n  steps: %s", seed,
                         seed, qPrintable(failure), qPrintable(steps.join(u"; "_s)));
                QFAIL("a sequence broke the rules");
            }
        }
    }

private:
    QString runSequence(quint64 seed, QStringList& steps)
    {
        std::mt19937_64 dice(seed);
        const auto roll = [&dice](int n) { return int(dice() % quint64(n)); };
        EventFolder event;
        if (!event.isValid())
            return u"no event folder"_s;
        QStringList people;
        for (int i = 1; i <= 12; ++i)
            people.append(person(i));
        event.addPhotos(people, QSize(150, 190), quint32(seed));
        Random rng;
        qint64 clock = 1000;
        Keys keys{{u"禁用特效"_s, u"真"_s}};
        for (qsizetype t = 0; t < kTiers.size(); ++t) {
            const int n = int(t) + 1;
            keys << std::pair{tierDesignName(n), kTiers[t].name}
                 << std::pair{tierDesignName(n) + u"人数"_s, QString::number(kTiers[t].count)};
            if (kTiers[t].batch > 1)
                keys << std::pair{tierDesignName(n) + u"每次人数"_s,
                                  QString::number(kTiers[t].batch)};
            // Keys "a", "b": slot 1 (the last place) of tiers 1 and 2.
            keys << std::pair{QString(QChar(char16_t(u'a' + t))),
                              QString::fromLatin1(scramble(toLocal8(kTiers[t].designated), rng,
                                                           [&clock] { return clock++; }))};
        }
        event.writeSettings(keys);
        event.writeFile(u"zj.txt"_s, {});

        auto program = std::make_unique<ProgramUnderX>(event.path());
        QString window = program->waitForWindow(u"现场抽奖"_s);
        if (window.isEmpty())
            return u"the program did not start"_s;
        int chosen = -1;
        // Each tier is chosen once a run: choosing a tier again restarts its count, which the
        // design allows and which "no tier past its count" would then not hold for.
        QSet<int> chosenThisRun;
        // Tiles of the latest press in this run that may still give up (0: none to give up).
        int latestStanding = 0;
        bool latestGrid = false;
        int redraws = 0;
        int abandons = 0;
        // A run that started afresh (nobody stood to go on with) replaces the file at its first
        // winner, keeping the earlier one beside it.
        bool afreshUnwritten = false;
        for (int step = 0; step < 14; ++step) {
            const Reading before = readResults(event);
            const auto standingIn = [&before](const QString& tier) {
                int n = 0;
                for (const Announcement& a : before.standing)
                    n += a.tier == tier;
                return n;
            };
            QList<int> open;
            bool roomLeft = false;
            for (qsizetype t = 0; t < kTiers.size(); ++t) {
                const bool room = standingIn(kTiers[t].name) < kTiers[t].count;
                roomLeft = roomLeft || room;
                if (room && !chosenThisRun.contains(int(t)))
                    open.append(int(t));
            }
            if (!roomLeft)
                break;
            int what = roll(100);
            const bool stuck =
                chosen < 0 || standingIn(kTiers[chosen].name) == kTiers[chosen].count;
            if (stuck && open.isEmpty())
                what = 99; // only a new run can choose again
            if ((chosen < 0 || what < 15) && !open.isEmpty()) {
                chosen = open[roll(int(open.size()))];
                chosenThisRun.insert(chosen);
                steps << u"choose %1"_s.arg(kTiers[chosen].name);
                chooseTier(window, kTiers[chosen].name);
                redraws = 0;
                latestStanding = 0;
            } else if (what < 70 && chosen >= 0) {
                const Tier& t = kTiers[chosen];
                const int room = t.count - standingIn(t.name);
                if (room == 0)
                    continue;
                const int size = redraws > 0 ? redraws : std::min(t.batch, room);
                steps << u"press %1 (%2)"_s.arg(t.name).arg(size);
                const int written = afreshUnwritten ? 0 : int(event.resultLines().size());
                if (!drawUntil(event, written + size))
                    return u"the press wrote no results"_s;
                afreshUnwritten = false;
                latestGrid = redraws > 0 || size > 1;
                latestStanding = redraws > 0 ? latestStanding + size : size;
                redraws = 0;
            } else if (what < 85 || chosen < 0) {
                if (latestStanding == 0 || abandons >= 3)
                    continue;
                const int index = roll(latestStanding);
                steps << u"abandon %1"_s.arg(latestGrid ? u"tile %1"_s.arg(index) : u"one"_s);
                const int lines = int(event.resultLines().size());
                chooseMenuEntry(window, u"放弃当前中奖人"_s);
                if (program->waitForWindow(u"确定放弃当前奖项"_s, 5000).isEmpty())
                    return u"no abandon box"_s;
                QTest::qWait(300);
                for (int i = 0; i < index && latestGrid; ++i)
                    xdotool({u"key"_s, u"Down"_s});
                xdotool({u"key"_s, u"Return"_s});
                if (!waitFor([&] { return int(event.resultLines().size()) == lines + 1; }))
                    return u"the abandon wrote no note"_s;
                xdotool({u"windowactivate"_s, u"--sync"_s, window});
                xdotool({u"mousemove"_s, u"683"_s, u"600"_s});
                QTest::qWait(300);
                ++abandons;
                --latestStanding;
                if (latestGrid)
                    ++redraws;
            } else {
                steps << u"kill and go on"_s;
                program.reset(); // SIGKILL
                program = std::make_unique<ProgramUnderX>(event.path());
                if (!before.standing.isEmpty() &&
                    !answerBoxes(*program, u"信息"_s, u"Return"_s, 8000))
                    return u"no question about going on"_s;
                window = program->waitForWindow(u"现场抽奖"_s);
                if (window.isEmpty())
                    return u"the program did not start again"_s;
                // A key sent the moment the window maps can go before it takes the keyboard.
                QTest::qWait(500);
                afreshUnwritten = before.standing.isEmpty() && !event.resultLines().isEmpty();
                chosen = -1;
                chosenThisRun.clear();
                latestStanding = 0;
                redraws = 0;
            }

            // The rules, read from the files.
            if (program->process.state() != QProcess::Running)
                return u"the program ended"_s;
            const QStringList lines = event.resultLines();
            const Reading now = readResults(event);
            QList<QStringList> rows;
            waitFor([&] {
                rows = workbookRows(event.filePath(u"抽奖结果.xlsx"_s));
                return rows.size() == lines.size() + 1;
            });
            if (!lines.isEmpty() && rows.size() != lines.size() + 1)
                return u"the workbook has %1 rows for %2 lines"_s.arg(rows.size())
                    .arg(lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const ResultLine line = parseResultLine(lines[i]);
                if (line.kind == ResultLine::Kind::Winner && rows[i + 1].value(1) != line.name)
                    return u"workbook row %1 is not line %1"_s.arg(i + 1);
            }
            if (QSet<QString>(now.everAnnounced.cbegin(), now.everAnnounced.cend()).size() !=
                now.everAnnounced.size())
                return u"someone won twice with repeats off"_s;
            for (const Tier& t : kTiers) {
                int standing = 0;
                bool designatedStands = false;
                for (const Announcement& a : std::as_const(now.standing)) {
                    if (a.tier != t.name)
                        continue;
                    ++standing;
                    designatedStands = designatedStands || a.name == t.designated;
                }
                if (standing > t.count)
                    return u"tier %1 past its count"_s.arg(t.name);
                // Her place is the tier's last: filled, it is hers unless she gave up.
                if (standing == t.count && !now.gaveUp.contains(t.designated) && !designatedStands)
                    return u"%1's last place is not %2's"_s.arg(t.name, t.designated);
                for (const Announcement& a : std::as_const(now.standing)) {
                    if (a.name == t.designated && a.tier != t.name)
                        return u"%1 was drawn at random"_s.arg(t.designated);
                }
            }
        }
        return {};
    }
};

QTEST_MAIN(TestE2eRules)
#include "test_e2e_rules.moc"
