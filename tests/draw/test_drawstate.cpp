/*
 * Checks the pd draw helpers against a TierStore: finding a tier by name, deciding when a tier is
 * closed, turning a winner count into a draw limit, closing and re-opening tiers, designated slots
 * and the roll period. Each test builds a fresh TierStore and DrawState, sets names or winner
 * counts by tier number, and calls the pd free functions directly. completedCount is indexed from
 * zero, so tier n is entry n - 1. The limit set by chooseTierLimit is what isDrawAllowed weighs
 * nextOrdinal against.
 */
#include "draw/DrawState.h"

#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"

#include <QTest>

using namespace Qt::StringLiterals;

using OptionalInt = std::optional<int>;
// Registers std::optional<int> as a metatype so QTest data columns can carry it; an empty optional
// means no tier matched.
Q_DECLARE_METATYPE(OptionalInt)

class TestDrawState : public QObject
{
    Q_OBJECT
private slots:
    // The store names tiers 2 and 5 Gold and gives tiers 7 and 8 empty names, while tier 4 keeps
    // the name the store starts with. Matching is exact, and of several equal names the lowest
    // tier wins.
    void findTierByName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalInt>("tier");
        QTest::newRow("design name") << u"三等奖"_s << OptionalInt(4);
        QTest::newRow("duplicate name finds the lower tier") << u"Gold"_s << OptionalInt(2);
        QTest::newRow("letter case counts") << u"gold"_s << OptionalInt();
        QTest::newRow("trailing blank counts") << u"三等奖 "_s << OptionalInt();
        QTest::newRow("free-typed text") << u"幸运奖"_s << OptionalInt();
        // A null QString matches the empty name of tier 7, the lower of tiers 7 and 8.
        QTest::newRow("empty text finds an empty name") << QString() << OptionalInt(7);
    }
    void findTierByName()
    {
        QFETCH(QString, text);
        QFETCH(OptionalInt, tier);
        pd::TierStore store;
        store.setName(2, u"Gold"_s);
        store.setName(5, u"Gold"_s);
        store.setName(7, QString());
        store.setName(8, QString());
        QCOMPARE(pd::findTierByName(store, text), tier);
    }

    // The count text of tier 3 is compared with completedCount[2]; empty or non-numeric text
    // behaves as zero, so zero completed already closes the tier.
    void closedWhenCompletedEqualsCount_data()
    {
        QTest::addColumn<int>("completed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("closed");
        QTest::newRow("empty count, nothing drawn") << 0 << QString() << true;
        QTest::newRow("zero count") << 0 << u"0"_s << true;
        QTest::newRow("not a number") << 0 << u"abc"_s << true;
        QTest::newRow("all drawn") << 3 << u"3"_s << true;
        QTest::newRow("one short") << 2 << u"3"_s << false;
        // Full-width digits are read as a number.
        QTest::newRow("full-width count") << 3 << u"３"_s << true;
        // 3.00000005 is 5e-8 away from 3 and still closes, while 3.000001 is 1e-6 away and does
        // not, so the tolerance lies between the two.
        QTest::newRow("within the tolerance") << 3 << u"3.00000005"_s << true;
        QTest::newRow("beyond the tolerance") << 3 << u"3.000001"_s << false;
        // 2.5 is not rounded down to meet 2 completed, so a fractional count never closes.
        QTest::newRow("fraction never closes") << 2 << u"2.5"_s << false;
        QTest::newRow("raised count re-opens") << 3 << u"4"_s << false;
    }
    void closedWhenCompletedEqualsCount()
    {
        QFETCH(int, completed);
        QFETCH(QString, count);
        QFETCH(bool, closed);
        pd::TierStore store;
        store.setWinnerCount(3, count);
        pd::DrawState state;
        state.completedCount[2] = completed;
        QCOMPARE(pd::isTierClosed(state, store, 3), closed);
    }

    void anyTierOfTheNameClosed()
    {
        // The check in front of a press looks at every tier of the name: the higher of two
        // tiers called "Gold" closes the name although it can never be chosen.
        pd::TierStore store;
        store.setName(2, u"Gold"_s);
        store.setWinnerCount(2, u"5"_s);
        store.setName(6, u"Gold"_s);
        store.setWinnerCount(6, u"2"_s);
        pd::DrawState state;
        QVERIFY(!pd::isAnyTierNamedClosed(state, store, u"Gold"));
        // Tier 6 is entry 5; two completed equals its count of 2.
        state.completedCount[5] = 2;
        QVERIFY(pd::isAnyTierNamedClosed(state, store, u"Gold"));
        QVERIFY(!pd::isAnyTierNamedClosed(state, store, u"Silver"));
        // An empty tier name with an empty count matches an empty chooser text.
        store.setName(8, QString());
        QVERIFY(pd::isAnyTierNamedClosed(state, store, QString()));
    }

    // The limit is the count cut to a whole number plus one: 2.5 gives 2 + 1 = 3 and -3 gives -2.
    // Draws are allowed only for ordinals below the limit, so limit 4 allows ordinals 1 to 3, and
    // a limit of 1 or less allows none.
    void tierLimitFromCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("draws");
        QTest::newRow("three winners") << u"3"_s << 4 << 3;
        QTest::newRow("one winner") << u"1"_s << 2 << 1;
        QTest::newRow("empty") << QString() << 1 << 0;
        QTest::newRow("fraction") << u"2.5"_s << 3 << 2;
        QTest::newRow("negative") << u"-3"_s << -2 << 0;
        QTest::newRow("full-width") << u"１２"_s << 13 << 12;
    }
    void tierLimitFromCount()
    {
        QFETCH(QString, count);
        QFETCH(int, limit);
        QFETCH(int, draws);
        pd::TierStore store;
        store.setWinnerCount(2, count);
        pd::DrawState state;
        // The count set on tier 2 decides the limit here, so this text finds tier 2.
        pd::chooseTierLimit(state, store, u"一等奖");
        QCOMPARE(state.tierLimit, limit);
        int allowed = 0;
        // Counts the ordinals from 1 upward that are allowed before the first refusal.
        for (state.nextOrdinal = 1; pd::isDrawAllowed(state); ++state.nextOrdinal)
            ++allowed;
        QCOMPARE(allowed, draws);
    }

    // 特等奖 finds tier 1 with count 4, giving limit 5; text that names no tier leaves that limit in
    // place, and closing under such text records nothing.
    void textNamingNoTierKeepsTheLimit()
    {
        pd::TierStore store;
        store.setWinnerCount(1, u"4"_s);
        pd::DrawState state;
        pd::chooseTierLimit(state, store, u"特等奖");
        pd::chooseTierLimit(state, store, u"幸运奖");
        QCOMPARE(state.tierLimit, 5);
        state.nextOrdinal = 3;
        pd::closeTier(state, store, u"幸运奖");
        // A value-initialized array, so every completedCount entry is still zero.
        QCOMPARE(state.completedCount, (std::array<int, pd::kTierCount>{}));
    }

    void closingAndReopening()
    {
        pd::TierStore store;
        store.setName(2, u"Gold"_s);
        store.setName(5, u"Gold"_s);
        store.setWinnerCount(2, u"2"_s);
        pd::DrawState state;
        // Count 2 on tier 2 gives limit 3.
        pd::chooseTierLimit(state, store, u"Gold");
        QVERIFY(!pd::isTierClosed(state, store, 2));
        // Two winners announced; the third press finds no draw left and closes the tier.
        state.nextOrdinal = 3;
        QVERIFY(!pd::isDrawAllowed(state));
        // closeTier stores nextOrdinal - 1 = 2 only for the lowest Gold tier, entry 1; tier 5's
        // entry stays 0.
        pd::closeTier(state, store, u"Gold");
        QCOMPARE(state.completedCount[1], 2);
        QCOMPARE(state.completedCount[4], 0);
        QVERIFY(pd::isTierClosed(state, store, 2));
        // An abandon corrects the count to the new ordinal - 1 and re-opens the tier.
        state.nextOrdinal = 2;
        pd::closeTier(state, store, u"Gold");
        QVERIFY(!pd::isTierClosed(state, store, 2));
        // So does raising the winner count of a closed tier.
        state.nextOrdinal = 3;
        pd::closeTier(state, store, u"Gold");
        store.setWinnerCount(2, u"3"_s);
        QVERIFY(!pd::isTierClosed(state, store, 2));
        // A new name keeps the count, which belongs to the tier number.
        store.setWinnerCount(2, u"2"_s);
        store.setName(2, u"Platinum"_s);
        // The count is back to 2 with 2 completed, so the renamed tier is closed again.
        QVERIFY(pd::isTierClosed(state, store, 2));
    }

    // With n winners the limit is n + 1, and ordinal k takes slot limit - k when that is within
    // the three listed names. For five winners the limit is 6: ordinals 1 and 2 would need slots 5
    // and 4 and draw at random, while ordinals 3 to 5 take slots 3, 2 and 1.
    void designatedSlotsOfATier_data()
    {
        QTest::addColumn<int>("winners");
        QTest::addColumn<QList<int>>(
            "expectedSlots"); // per ordinal 1..winners, 0 for a random draw
        QTest::newRow("one winner") << 1 << QList<int>{1};
        QTest::newRow("two winners") << 2 << QList<int>{2, 1};
        QTest::newRow("three winners") << 3 << QList<int>{3, 2, 1};
        QTest::newRow("five winners") << 5 << QList<int>{0, 0, 3, 2, 1};
    }
    void designatedSlotsOfATier()
    {
        QFETCH(int, winners);
        QFETCH(QList<int>, expectedSlots);
        pd::TierStore store;
        store.setWinnerCount(1, QString::number(winners));
        pd::DrawState state;
        pd::chooseTierLimit(state, store, u"特等奖");
        QList<int> seen;
        for (int ordinal = 1; ordinal <= winners; ++ordinal)
            seen.append(
                pd::designatedSlotToApply(ordinal, state.tierLimit, {u"a"_s, u"b"_s, u"c"_s})
                    .value_or(0));
        QCOMPARE(seen, expectedSlots);
    }

    // An empty speed falls back to 30, a fraction is cut to its whole part, and text that is not a
    // number gives 0.
    void rollPeriod_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("period");
        QTest::newRow("empty") << QString() << 30;
        QTest::newRow("number") << u"45"_s << 45;
        QTest::newRow("fraction") << u"12.9"_s << 12;
        QTest::newRow("not a number stops the picker") << u"fast"_s << 0;
    }
    void rollPeriod()
    {
        QFETCH(QString, speed);
        QFETCH(int, period);
        QCOMPARE(pd::rollPeriodOf(speed), period);
    }
};

// Creates a QCoreApplication rather than a GUI one and runs each private slot as a test.
QTEST_GUILESS_MAIN(TestDrawState)
#include "test_drawstate.moc"
