// Which cards a roster calls for and what their files are named: namesakes told apart by
// department or by number, people who have a photo, names that a file name cannot hold as
// they are, names too long for a file name.
#include "data/NameCardPlan.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;

namespace {

Roster rosterOf(const QStringList& people)
{
    Roster roster;
    for (const QString& p : people)
        roster.people.append({p.section(u'#', 0, 0), p.section(u'#', 1)});
    return roster;
}

QStringList photoNames(const NameCardPlan& plan)
{
    QStringList names;
    for (const PlannedCard& card : plan.cards)
        names << card.photoName;
    return names;
}

qsizetype fileNameBytes(const QString& photoName)
{
    return (photoName + u".jpg"_s).toUtf8().size();
}

} // namespace

class TestNameCardPlan : public QObject
{
    Q_OBJECT
private slots:
    void plansCards_data()
    {
        QTest::addColumn<QStringList>("people"); // name#department
        QTest::addColumn<QStringList>("withPhoto");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("skipped");

        QTest::newRow("namesakes told apart by department")
            << QStringList{u"张三#销售部"_s, u"李四#研发部"_s, u"张三#研发部"_s} << QStringList()
            << QStringList{u"张三(销售部)"_s, u"张三(研发部)"_s, u"李四"_s} << 0 << 0;
        QTest::newRow("namesakes without department")
            << QStringList{u"张三"_s, u"张三"_s, u"张三"_s} << QStringList()
            << QStringList{u"张三"_s, u"张三2"_s, u"张三3"_s} << 0 << 0;
        QTest::newRow("namesakes of one department")
            << QStringList{u"张三#销售部"_s, u"张三#销售部"_s} << QStringList()
            << QStringList{u"张三"_s, u"张三2"_s} << 0 << 0;
        QTest::newRow("one namesake with a department of their own")
            << QStringList{u"张三#销售部"_s, u"张三"_s, u"张三"_s} << QStringList()
            << QStringList{u"张三(销售部)"_s, u"张三"_s, u"张三2"_s} << 0 << 0;
        QTest::newRow("a person with a photo gets no card")
            << QStringList{u"李四#研发部"_s, u"王五"_s} << QStringList{u"李四"_s}
            << QStringList{u"王五"_s} << 1 << 0;
        QTest::newRow("importing the same roster again makes nothing")
            << QStringList{u"张三"_s, u"张三"_s, u"李四#研发部"_s, u"李四#销售部"_s}
            << QStringList{u"张三"_s, u"张三2"_s, u"李四(研发部)"_s, u"李四(销售部)"_s}
            << QStringList() << 4 << 0;
        QTest::newRow("a number already taken by someone so called")
            << QStringList{u"张三"_s, u"张三2"_s, u"张三"_s} << QStringList()
            << QStringList{u"张三"_s, u"张三3"_s, u"张三2"_s} << 0 << 0;
        QTest::newRow("folders, dots, line breaks, NUL and Windows' refused characters")
            << QStringList{u"A/B"_s,          u"C\\D"_s,           u"阿卜杜拉.买买提"_s,
                           u"Ann\r\nMarie"_s, QString(u"Zo\0e"_s), u"a:b*c?\"<>|"_s}
            << QStringList() << QStringList{u"A／B"_s,      u"C＼D"_s, u"阿卜杜拉·买买提"_s,
                                            u"Ann Marie"_s, u"Zoe"_s,  u"a：b＊c？＂＜＞｜"_s}
            << 0 << 0;
        QTest::newRow("names that are nothing once cleaned are skipped")
            << QStringList{u"\x01\x02"_s, u"王五"_s, u"\u200B"_s} << QStringList()
            << QStringList{u"王五"_s} << 0 << 2;
        QTest::newRow("a cleaned department tells namesakes apart")
            << QStringList{u"张三#销售/一部"_s, u"张三#销售.二部"_s} << QStringList()
            << QStringList{u"张三(销售／一部)"_s, u"张三(销售·二部)"_s} << 0 << 0;
    }
    void plansCards()
    {
        QFETCH(QStringList, people);
        QFETCH(QStringList, withPhoto);
        QFETCH(QStringList, cards);
        QFETCH(int, existing);
        QFETCH(int, skipped);
        const NameCardPlan plan =
            planNameCards(rosterOf(people), QSet<QString>(withPhoto.cbegin(), withPhoto.cend()));
        QStringList made = photoNames(plan);
        // Groups come in roster order; within the table's rows order matters as listed.
        QCOMPARE(made, cards);
        QCOMPARE(plan.withPhoto, existing);
        QCOMPARE(plan.skippedRows, skipped);
        // The card shows the cleaned name, and the file holds no character that ends a name.
        for (const PlannedCard& card : plan.cards) {
            QVERIFY(!card.photoName.contains(u'.') && !card.photoName.contains(u'/'));
            QVERIFY(
                card.photoName.startsWith(card.name.first(qMin<qsizetype>(1, card.name.size()))));
        }
    }

    // Names longer than a file name takes are cut between characters, then told apart like
    // namesakes; every file name fits.
    void longNamesAreCutAtCharactersAndToldApart_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("oneAccentALetter");
        QTest::newRow("Chinese, three bytes a character") << QString(300, u'张') << true;
        QTest::newRow("emoji, surrogate pairs") << u"a"_s + QString(u"👍"_s).repeated(100) << true;
        QTest::newRow("letters with combining accents")
            << QString(u"e\u0301"_s).repeated(200) << true;
        // One character longer than a file name: cut between its code points, not lost.
        QTest::newRow("one letter under 300 accents")
            << u"e"_s + QString(300, QChar(0x301)) << false;
    }
    void longNamesAreCutAtCharactersAndToldApart()
    {
        QFETCH(QString, stem);
        QFETCH(bool, oneAccentALetter);
        const NameCardPlan plan =
            planNameCards(rosterOf({stem + u"甲"_s, stem + u"乙"_s, stem + u"甲#销售部"_s}), {});
        QCOMPARE(plan.cards.size(), 3);
        QSet<QString> distinct;
        for (const PlannedCard& card : plan.cards) {
            QVERIFY2(fileNameBytes(card.photoName) <= kLongestFileNameBytes,
                     qPrintable(QString::number(fileNameBytes(card.photoName))));
            QVERIFY(fileNameBytes(card.photoName) > kLongestFileNameBytes - 12);
            // Nothing broken: the name survives a round trip through UTF-8 and keeps each
            // accent with its letter.
            QCOMPARE(QString::fromUtf8(card.photoName.toUtf8()), card.photoName);
            QVERIFY(!card.photoName.startsWith(u"\u0301"_s));
            if (oneAccentALetter)
                QCOMPARE(card.photoName.count(u'e'), card.photoName.count(QChar(0x301)));
            QVERIFY(!card.photoName.isEmpty());
            distinct.insert(card.photoName);
        }
        QCOMPARE(distinct.size(), 3);
        QVERIFY(plan.cards[2].photoName.endsWith(u"(销售部)"_s));
        // The card itself shows the whole name.
        QCOMPARE(plan.cards[0].name, stem + u"甲"_s);
    }
};

QTEST_GUILESS_MAIN(TestNameCardPlan)
#include "test_namecardplan.moc"
