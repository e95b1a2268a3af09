#include "draw/WinnerSelection.h"

#include "data/Text.h"
#include "draw/DrawState.h"
#include "draw/TierStore.h"
#include "platform/Random.h"

#include <QSet>

#include <QTest>

using namespace Qt::StringLiterals;

using Names = std::array<QString, pd::kDesignatedSlots>;
Q_DECLARE_METATYPE(Names)

class TestWinnerSelection : public QObject
{
    Q_OBJECT
private slots:
    void removeEntry_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("left");
        QTest::newRow("middle") << u"X\r\nY\r\nZ\r\n"_s << u"Y"_s << u"X\r\nZ\r\n"_s;
        QTest::newRow("first") << u"X\r\nY\r\nZ\r\n"_s << u"X"_s << u"Y\r\nZ\r\n"_s;
        QTest::newRow("last") << u"X\r\nY\r\nZ\r\n"_s << u"Z"_s << u"X\r\nY\r\n"_s;
        QTest::newRow("only") << u"X\r\n"_s << u"X"_s << QString();
        QTest::newRow("Ann leaves, Anna stays")
            << u"Anna\r\nAnn\r\n"_s << u"Ann"_s << u"Anna\r\n"_s;
        QTest::newRow("Ann leaves before Anna")
            << u"Ann\r\nAnna\r\n"_s << u"Ann"_s << u"Anna\r\n"_s;
        QTest::newRow("tail of an entry") << u"Anna\r\n"_s << u"nn"_s << u"Anna\r\n"_s;
        QTest::newRow("head of an entry") << u"Anna\r\n"_s << u"Ann"_s << u"Anna\r\n"_s;
        // One person with two photos has two entries: a winner takes both out.
        QTest::newRow("both of two equal entries")
            << u"王五\r\n李四\r\n王五\r\n"_s << u"王五"_s << u"李四\r\n"_s;
        QTest::newRow("decomposed and composed")
            << u"Zoe\u0308\r\nA\r\n"_s << u"Zo\u00EB"_s << u"A\r\n"_s;
        QTest::newRow("blanks aside") << u"王 芳\r\nA\r\n"_s << u"王芳"_s << u"A\r\n"_s;
        QTest::newRow("letter case counts") << u"ann\r\n"_s << u"Ann"_s << u"ann\r\n"_s;
        QTest::newRow("empty entry") << u"A\r\n\r\nB\r\n"_s << QString() << u"A\r\nB\r\n"_s;
        QTest::newRow("no empty entry") << u"A\r\nB\r\n"_s << QString() << u"A\r\nB\r\n"_s;
        QTest::newRow("last entry without line end") << u"A\r\nB"_s << u"B"_s << u"A\r\n"_s;
        QTest::newRow("empty pool") << QString() << u"A"_s << QString();
    }
    void removeEntry()
    {
        QFETCH(QString, pool);
        QFETCH(QString, name);
        QFETCH(QString, left);
        const int removed = int(pd::splitPool(pool).size() - pd::splitPool(left).size());
        QCOMPARE(pd::removePoolEntry(pool, name), removed);
        QCOMPARE(pool, left);
    }

    // A batch takes every entry of each of its winners out in one pass, as one draw does.
    void removeEntries_data() { removeEntry_data(); }
    void removeEntries()
    {
        QFETCH(QString, pool);
        QFETCH(QString, name);
        QFETCH(QString, left);
        const int removed = int(pd::splitPool(pool).size() - pd::splitPool(left).size());
        QCOMPARE(pd::removePoolEntries(pool, {name, u"无此人"_s}), removed);
        QCOMPARE(pool, left);
    }

    void designatedNamesLeaveThePool()
    {
        pd::TierStore store;
        QString everyone;
        for (int tier = 1; tier <= pd::kTierCount; ++tier) {
            for (int slot = 1; slot <= pd::kDesignatedSlots; ++slot) {
                const QString name = u"D%1-%2"_s.arg(tier).arg(slot);
                store.setDesignated(tier, slot, name);
                everyone += name + u"\r\n"_s;
            }
        }
        // The same name set in two tiers: the first removal takes the entry, the second
        // finds nothing.
        store.setDesignated(8, 3, u"Twin"_s);
        store.setDesignated(2, 2, u"Twin"_s);
        const QString pool = u"Anna\r\n"_s + everyone + u"Twin\r\nBob\r\n"_s;

        QString text = pool;
        store.setAllowRepeats(true);
        pd::removeDesignatedNames(text, store);
        QCOMPARE(text, pool);

        store.setAllowRepeats(false);
        pd::DrawState state;
        pd::preparePool(state, text, store);
        QCOMPARE(text, u"Anna\r\nD2-2\r\nD8-3\r\nBob\r\n"_s);
        QCOMPARE(state.pool, (QStringList{u"Anna"_s, u"D2-2"_s, u"D8-3"_s, u"Bob"_s}));
    }

    void splitPool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pool");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("entries") << u"A\r\nB\r\n"_s << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("empty stretch between line ends")
            << u"A\r\n\r\nB\r\n"_s << QStringList{u"A"_s, QString(), u"B"_s};
        QTest::newRow("line end only") << u"\r\n"_s << QStringList{QString()};
        QTest::newRow("text after the last line end") << u"A\r\nB"_s << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("bare CR and LF are part of a name")
            << u"A\rB\r\nC\nD\r\n"_s << QStringList{u"A\rB"_s, u"C\nD"_s};
    }
    void splitPool()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pool);
        QCOMPARE(pd::splitPool(text), pool);
    }

    void pickRandomIndexEdges_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("pick");
        QTest::newRow("empty pool") << 0 << 0;
        QTest::newRow("one member") << 1 << 1;
    }
    void pickRandomIndexEdges()
    {
        QFETCH(int, members);
        QFETCH(int, pick);
        pd::DrawState state;
        for (int i = 0; i < members; ++i)
            state.pool.append(QString::number(i));
        pd::DrawRandom rng(7);
        pd::DrawRandom untouched(7);
        QCOMPARE(pd::pickRandomIndex(state, rng), pick);
        // Nothing was drawn: the next values of both generators are the same.
        QCOMPARE(rng.index(1000000), untouched.index(1000000));
    }

    // Every member of a pool of any size is equally likely: a chi-square test of the picks
    // over cells of equal size. The design's "1 + value mod N" fails it for 10,000 (the first
    // 2,768 come up a third more often) and for 40,000 (nobody past 32,768 ever wins).
    void picksAreUniform_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("cells");
        // The 99.99th percentile of chi-square with cells - 1 degrees of freedom: a fair
        // generator fails once in ten thousand runs.
        QTest::addColumn<double>("limit");
        QTest::newRow("3") << 3 << 3 << 18.42;
        QTest::newRow("10,000") << 10000 << 100 << 160.4;
        QTest::newRow("40,000") << 40000 << 100 << 160.4;
    }
    void picksAreUniform()
    {
        QFETCH(int, members);
        QFETCH(int, cells);
        QFETCH(double, limit);
        pd::DrawState state;
        for (int i = 0; i < members; ++i)
            state.pool.append(QString());
        pd::DrawRandom rng; // seeded from the system, as in the program
        const int picks = 400 * cells;
        QList<int> counts(cells);
        int outside = 0;
        for (int i = 0; i < picks; ++i) {
            const int index = pd::pickRandomIndex(state, rng);
            if (index < 1 || index > members)
                ++outside;
            else
                ++counts[qint64(index - 1) * cells / members];
        }
        QCOMPARE(outside, 0);
        const double expected = double(picks) / cells;
        double chiSquare = 0;
        for (const int count : std::as_const(counts))
            chiSquare += (count - expected) * (count - expected) / expected;
        QVERIFY2(
            chiSquare < limit,
            qPrintable(
                u"chi-square %1 over %2 cells, limit %3"_s.arg(chiSquare).arg(cells).arg(limit)));
    }

    // A batch's winners: every member equally likely to be among them, whatever the pool's
    // size and the batch's (chi-square over cells of equal size, as for one pick).
    void batchPicksAreUniform_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("cells");
        QTest::addColumn<double>("limit");
        QTest::newRow("12 by 4") << 12 << 4 << 12 << 37.75;
        QTest::newRow("12 by 11") << 12 << 11 << 12 << 37.75;
        QTest::newRow("10,000 by 100") << 10000 << 100 << 100 << 160.2;
    }
    void batchPicksAreUniform()
    {
        QFETCH(int, members);
        QFETCH(int, batch);
        QFETCH(int, cells);
        QFETCH(double, limit);
        QStringList pool;
        for (int i = 0; i < members; ++i)
            pool.append(QString::number(i));
        pd::DrawRandom rng;
        const int batches = 400 * cells / batch + 1;
        QList<int> counts(cells);
        for (int b = 0; b < batches; ++b) {
            const QStringList winners = pd::drawDistinct(pool, batch, rng);
            QCOMPARE(winners.size(), batch);
            QCOMPARE(QSet<QString>(winners.cbegin(), winners.cend()).size(), batch);
            for (const QString& winner : winners)
                ++counts[qint64(winner.toInt()) * cells / members];
        }
        const double expected = double(batches) * batch / cells;
        double chiSquare = 0;
        for (const int count : std::as_const(counts))
            chiSquare += (count - expected) * (count - expected) / expected;
        QVERIFY2(
            chiSquare < limit,
            qPrintable(
                u"chi-square %1 over %2 cells, limit %3"_s.arg(chiSquare).arg(cells).arg(limit)));
    }

    // One press names a person once: not her second photo, not her name spelt another way;
    // with repeats off every entry of each winner leaves the pool. A pool of fewer people than
    // the batch gives everyone in it.
    void batchNamesNobodyTwice_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::newRow("repeats off") << false;
        QTest::newRow("repeats on") << true;
    }
    void batchNamesNobodyTwice()
    {
        QFETCH(bool, repeats);
        const QString pool =
            u"王五\r\n李四\r\n王五\r\nZo\u00EB\r\nZoe\u0308\r\n王 芳\r\n王芳\r\n"_s;
        for (int round = 0; round < 50; ++round) {
            QString poolText = pool;
            pd::DrawRandom rng;
            QStringList winners = pd::drawDistinct(pd::splitPool(poolText), 10, rng);
            // As the round does at the Stop: with repeats off the winners leave the pool.
            if (!repeats)
                pd::removePoolEntries(poolText, winners);
            QCOMPARE(winners.size(), 4);
            for (QString& winner : winners)
                winner = pd::nameKey(winner);
            winners.sort();
            QCOMPARE(winners, QStringList({u"Zo\u00EB"_s, u"李四"_s, u"王五"_s, u"王芳"_s}));
            if (!repeats)
                QVERIFY(poolText.isEmpty());
        }
    }

    // The design's generator, which every run started alike, does not pick: two generators
    // made at two starts draw different sequences.
    void twoStartsDrawDifferently()
    {
        pd::DrawState state;
        for (int i = 0; i < 1000; ++i)
            state.pool.append(QString());
        pd::DrawRandom first;
        pd::DrawRandom second;
        QList<int> a;
        QList<int> b;
        for (int i = 0; i < 8; ++i) {
            a.append(pd::pickRandomIndex(state, first));
            b.append(pd::pickRandomIndex(state, second));
        }
        QVERIFY(a != b);
    }

    void designatedSlotToApply_data()
    {
        QTest::addColumn<int>("winners");
        QTest::addColumn<Names>("names");
        QTest::addColumn<QList<int>>("expectedSlots"); // per ordinal 1..winners, 0 for none
        const Names all{u"S1"_s, u"S2"_s, u"S3"_s};
        QTest::newRow("five winners") << 5 << all << QList<int>{0, 0, 3, 2, 1};
        QTest::newRow("three winners") << 3 << all << QList<int>{3, 2, 1};
        QTest::newRow("two winners skip slot 3") << 2 << all << QList<int>{2, 1};
        QTest::newRow("one winner") << 1 << all << QList<int>{1};
        QTest::newRow("empty slot 2 stays random")
            << 3 << Names{u"S1"_s, QString(), u"S3"_s} << QList<int>{3, 0, 1};
        QTest::newRow("none set") << 3 << Names{} << QList<int>{0, 0, 0};
    }
    void designatedSlotToApply()
    {
        QFETCH(int, winners);
        QFETCH(Names, names);
        QFETCH(QList<int>, expectedSlots);
        const int tierLimit = winners + 1;
        QList<int> seen;
        for (int ordinal = 1; ordinal <= winners; ++ordinal)
            seen.append(pd::designatedSlotToApply(ordinal, tierLimit, names).value_or(0));
        QCOMPARE(seen, expectedSlots);
    }
};

QTEST_GUILESS_MAIN(TestWinnerSelection)
#include "test_winnerselection.moc"
