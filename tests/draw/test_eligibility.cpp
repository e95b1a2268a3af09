// Who may win a tier: the groups a tier is limited to and those it leaves out, a roster's
// 参与 = 否, photos without a roster entry; the rule that leaves a tier with nobody is named;
// and over a million picks of an event of twenty departments, nobody wins a tier she may not.
#include "draw/Eligibility.h"

#include "data/Text.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"

#include <QTest>

#include <random>

using namespace pd;
using namespace Qt::StringLiterals;

class TestEligibility : public QObject
{
    Q_OBJECT
private slots:
    void limitsAsTyped_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("except");
        QTest::addColumn<QStringList>("onlyGroups");
        QTest::addColumn<QStringList>("exceptGroups");
        QTest::newRow("open") << QString() << u"  "_s << QStringList() << QStringList();
        QTest::newRow("顿号 and commas")
            << u"销售部、研发部,财务部，市场部"_s << u"总经办"_s
            << QStringList{u"销售部"_s, u"研发部"_s, u"财务部"_s, u"市场部"_s}
            << QStringList{u"总经办"_s};
        QTest::newRow("blanks and a repeat")
            << u" 销售部  销售部;研发部 "_s << QString() << QStringList{u"销售部"_s, u"研发部"_s}
            << QStringList();
    }
    void limitsAsTyped()
    {
        QFETCH(QString, only);
        QFETCH(QString, except);
        const TierLimits limits = tierLimitsOf(only, except);
        QTEST(limits.only, "onlyGroups");
        QTEST(limits.except, "exceptGroups");
        QCOMPARE(limits.isOpen(), limits.only.isEmpty() && limits.except.isEmpty());
    }

    void whoMayWin_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("except");
        QTest::addColumn<QStringList>("eligible");
        QTest::addColumn<int>("shut");
        // 张三 销售, 李四 研发, 王五 销售 but says no, 赵六 has a photo and no roster entry.
        const QStringList all{u"张三"_s, u"李四"_s, u"赵六"_s};
        QTest::newRow("open tier: all but who said no")
            << QString() << QString() << all << int(Shut::None);
        QTest::newRow("limited: only the group, not the unlisted photo")
            << u"销售"_s << QString() << QStringList{u"张三"_s} << int(Shut::None);
        QTest::newRow("left out: the unlisted photo stays")
            << QString() << u"销售"_s << QStringList{u"李四"_s, u"赵六"_s} << int(Shut::None);
        QTest::newRow("limited to a group nobody is in")
            << u"财务"_s << QString() << QStringList() << int(Shut::NobodyInGroups);
        QTest::newRow("limited and left out to nobody")
            << u"销售"_s << u"销售"_s << QStringList() << int(Shut::AllLeftOut);
    }
    void whoMayWin()
    {
        QFETCH(QString, only);
        QFETCH(QString, except);
        GroupsByName groups;
        groups.insert(nameKey(u"张三"), {u"销售"_s, true});
        groups.insert(nameKey(u"李四"), {u"研发"_s, true});
        groups.insert(nameKey(u"王五"), {u"销售"_s, false});
        const QStringList pool{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s};
        const Eligible e = eligibleOf(pool, tierLimitsOf(only, except), groups);
        QTEST(e.pool, "eligible");
        QTEST(int(e.shut), "shut");
    }

    void everyoneSaidNo()
    {
        GroupsByName groups;
        groups.insert(nameKey(u"张三"), {u"销售"_s, false});
        const Eligible e = eligibleOf({u"张三"_s}, {}, groups);
        QVERIFY(e.pool.isEmpty());
        QCOMPARE(e.shut, Shut::NobodyTakesPart);
        // An empty pool is not the rules' doing.
        QCOMPARE(eligibleOf({}, tierLimitsOf(u"销售", {}), groups).shut, Shut::None);
    }

    // Twenty departments, eight tiers each limited to some and leaving others out, drawn one
    // at a time and in batches: a million random winners, none outside her tier's rules.
    void aMillionPicksStayInTheirTiers()
    {
        std::mt19937_64 dice(20261214);
        QStringList departments;
        for (int d = 1; d <= 20; ++d)
            departments.append(u"部门%1"_s.arg(d));
        GroupsByName groups;
        QHash<QString, QString> groupOf;
        QSet<QString> saidNo;
        QStringList people;
        for (int i = 1; i <= 3000; ++i) {
            const QString name = u"员工%1"_s.arg(i);
            people.append(name);
            if (dice() % 10 == 0)
                continue; // a photo without a roster entry
            const QString group = departments.at(qsizetype(dice() % 20));
            const bool takesPart = dice() % 25 != 0;
            groups.insert(nameKey(name), {group, takesPart});
            groupOf.insert(name, group);
            if (!takesPart)
                saidNo.insert(name);
        }
        struct Tier
        {
            TierLimits limits;
            QStringList pool;
            int batch = 1;
        };
        QList<Tier> tiers;
        for (int t = 0; t < 8; ++t) {
            QStringList only;
            QStringList except;
            for (int k = 0; k < int(dice() % 4); ++k)
                only.append(departments.at(qsizetype(dice() % 20)));
            for (int k = 0; k < int(dice() % 3); ++k)
                except.append(departments.at(qsizetype(dice() % 20)));
            Tier tier{tierLimitsOf(only.join(u'、'), except.join(u',')), {}, t % 2 ? 10 : 1};
            tier.pool = eligibleOf(people, tier.limits, groups).pool;
            tiers.append(tier);
        }
        DrawRandom random(7);
        qint64 picks = 0;
        qint64 wrong = 0;
        while (picks < 1'000'000) {
            const Tier& tier = tiers.at(qsizetype(dice() % 8));
            if (tier.pool.isEmpty())
                continue;
            for (const QString& name : drawDistinct(tier.pool, tier.batch, random, {})) {
                const QString group = groupOf.value(name);
                const bool mayWin =
                    !saidNo.contains(name) &&
                    (tier.limits.only.isEmpty() || tier.limits.only.contains(group)) &&
                    !tier.limits.except.contains(group);
                wrong += !mayWin;
                picks += 1;
            }
        }
        qInfo("%lld picks, %lld outside their tier's rules", picks, wrong);
        QCOMPARE(wrong, 0);
    }
};

QTEST_GUILESS_MAIN(TestEligibility)
#include "test_eligibility.moc"
