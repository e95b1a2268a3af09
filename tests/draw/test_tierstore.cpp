/*
 * Checks TierStore's default texts for each tier and for the draw settings, and that a tier
 * snapshot gathers one tier's fields without touching its neighbours. It also checks how per-press
 * text becomes a batch size clamped to 1..100, that out-of-range tier or slot numbers change
 * nothing, and that changed fires only on a real change. Tier numbers run from 1 to kTierCount and
 * designated slots from 1 to 3, while PrizeTier.designated is indexed from 0.
 */
#include "draw/TierStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTierStore : public QObject
{
    Q_OBJECT
private slots:
    void initialTextsFollowThePanelDesign()
    {
        const pd::TierStore store;
        const QStringList words{u"特等奖"_s, u"一等奖"_s, u"二等奖"_s, u"三等奖"_s,
                                u"四等奖"_s, u"五等奖"_s, u"六等奖"_s, u"七等奖"_s};
        for (int n = 1; n <= pd::kTierCount; ++n) {
            const pd::PrizeTier tier = store.tier(n);
            QCOMPARE(tier.name, words[n - 1]);
            // The default picture path is the same text as the tier's default name.
            QCOMPARE(tier.picturePath, words[n - 1]);
            QVERIFY(tier.winnerCount.isEmpty());
            for (const QString& name : tier.designated)
                QVERIFY(name.isEmpty());
        }
        QCOMPARE(store.rollSpeed(), u"30"_s);
        QCOMPARE(store.photoWidth(), u"500"_s);
        QCOMPARE(store.photoHeight(), u"400"_s);
        QVERIFY(!store.allowRepeats());
        QVERIFY(!store.disableEffects());
    }

    void tierGathersItsFields()
    {
        pd::TierStore store;
        store.setName(4, u"纪念奖"_s);
        store.setWinnerCount(4, u"12"_s);
        store.setPicturePath(4, u"/event/prize4.jpg"_s);
        // Slot numbers start at 1, so slot 1 lands in designated[0].
        store.setDesignated(4, 1, u"甲"_s);
        store.setDesignated(4, 2, u"乙"_s);
        store.setDesignated(4, 3, u"丙"_s);
        const pd::PrizeTier tier = store.tier(4);
        QCOMPARE(tier.name, u"纪念奖"_s);
        QCOMPARE(tier.winnerCount, u"12"_s);
        QCOMPARE(tier.picturePath, u"/event/prize4.jpg"_s);
        QCOMPARE(tier.designated[0], u"甲"_s);
        QCOMPARE(tier.designated[1], u"乙"_s);
        QCOMPARE(tier.designated[2], u"丙"_s);
        // Neighbouring tiers keep their own fields.
        QCOMPARE(store.tier(3).name, u"二等奖"_s);
        QVERIFY(store.tier(5).designated[0].isEmpty());
    }

    // Winners per press as typed: a number from 1 to 100, anything else one at a time.
    void batchSizeOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("absent") << QString() << 1;
        QTest::newRow("1") << u"1"_s << 1;
        QTest::newRow("100") << u"100"_s << 100;
        QTest::newRow("over 100") << u"300"_s << 100;
        QTest::newRow("zero") << u"0"_s << 1;
        QTest::newRow("negative") << u"-5"_s << 1;
        // A fraction is cut down rather than rounded: 12.9 gives 12.
        QTest::newRow("fraction") << u"12.9"_s << 12;
        QTest::newRow("blanks") << u" 20 "_s << 20;
        QTest::newRow("no number") << u"abc"_s << 1;
        // "1e300" counts as a number far above 100, so it is clamped to 100 rather than treated as
        // no number.
        QTest::newRow("huge") << u"1e300"_s << 100;
    }
    void batchSizeOf()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QCOMPARE(pd::batchSizeOf(text), size);
        pd::TierStore store;
        store.setPerPress(3, text);
        QCOMPARE(store.batchSize(3), size);
        // Tier 2 was never set, so it falls back to one winner per press, showing the value is
        // kept per tier.
        QCOMPARE(store.batchSize(2), 1);
    }

    void numbersOutsideTheRangeAreIgnored()
    {
        pd::TierStore store;
        QSignalSpy changed(&store, &pd::TierStore::changed);
        store.setName(0, u"x"_s);
        store.setName(9, u"x"_s);
        store.setDesignated(1, 0, u"x"_s);
        store.setDesignated(1, 4, u"x"_s);
        QCOMPARE(changed.size(), 0);
        QVERIFY(store.name(9).isEmpty());
        QVERIFY(store.designated(1, 4).isEmpty());
        // Tier 0 gives an empty tier instead of failing.
        QVERIFY(store.tier(0).name.isEmpty());
    }

    void changedOnlyWhenAValueChanges()
    {
        pd::TierStore store;
        QSignalSpy changed(&store, &pd::TierStore::changed);
        QSignalSpy effects(&store, &pd::TierStore::disableEffectsChanged);

        // Each of these values equals its default, so none of the setters emits.
        store.setRollSpeed(u"30"_s);
        store.setName(1, u"特等奖"_s);
        store.setAllowRepeats(false);
        store.setDisableEffects(false);
        QCOMPARE(changed.size(), 0);

        store.setRollSpeed(u"50"_s);
        store.setWinnerCount(2, u"3"_s);
        store.setAllowRepeats(true);
        // Three setters on three different fields emit changed once each.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(effects.size(), 0);

        // This setter emits both changed and its own signal, whose first argument is the new
        // value.
        store.setDisableEffects(true);
        QCOMPARE(changed.size(), 4);
        QCOMPARE(effects.size(), 1);
        QCOMPARE(effects.at(0).at(0).toBool(), true);
        store.setDisableEffects(false);
        QCOMPARE(effects.size(), 2);
        QCOMPARE(effects.at(1).at(0).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestTierStore)
#include "test_tierstore.moc"
