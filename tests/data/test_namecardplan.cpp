// Which cards a roster calls for and what their files are named: namesakes told apart by
// department or by number, people who have a photo (also under another spelling of their
// name, or a plain photo beside namesakes), names that a file name cannot hold as they are
// (on Windows too), names too long for a file name.
#include "data/NameCardPlan.h"

#include "data/Text.h"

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
        QTest::addColumn<QStringList>("held"); // name|people|example

        QTest::newRow("namesakes told apart by department")
            << QStringList{u"张三#销售部"_s, u"李四#研发部"_s, u"张三#研发部"_s} << QStringList()
            << QStringList{u"张三(销售部)"_s, u"张三(研发部)"_s, u"李四"_s} << 0 << 0
            << QStringList();
        QTest::newRow("namesakes without department")
            << QStringList{u"张三"_s, u"张三"_s, u"张三"_s} << QStringList()
            << QStringList{u"张三"_s, u"张三2"_s, u"张三3"_s} << 0 << 0 << QStringList();
        QTest::newRow("namesakes of one department")
            << QStringList{u"张三#销售部"_s, u"张三#销售部"_s} << QStringList()
            << QStringList{u"张三"_s, u"张三2"_s} << 0 << 0 << QStringList();
        QTest::newRow("one namesake with a department of their own")
            << QStringList{u"张三#销售部"_s, u"张三"_s, u"张三"_s} << QStringList()
            << QStringList{u"张三(销售部)"_s, u"张三"_s, u"张三2"_s} << 0 << 0 << QStringList();
        QTest::newRow("a person with a photo gets no card")
            << QStringList{u"李四#研发部"_s, u"王五"_s} << QStringList{u"李四"_s}
            << QStringList{u"王五"_s} << 1 << 0 << QStringList();
        QTest::newRow("importing the same roster again makes nothing")
            << QStringList{u"张三"_s, u"张三"_s, u"李四#研发部"_s, u"李四#销售部"_s}
            << QStringList{u"张三"_s, u"张三2"_s, u"李四(研发部)"_s, u"李四(销售部)"_s}
            << QStringList() << 4 << 0 << QStringList();
        QTest::newRow("a number already taken by someone so called")
            << QStringList{u"张三"_s, u"张三2"_s, u"张三"_s} << QStringList()
            << QStringList{u"张三"_s, u"张三3"_s, u"张三2"_s} << 0 << 0 << QStringList();
        QTest::newRow("folders, dots, line breaks, NUL and Windows' refused characters")
            << QStringList{u"A/B"_s,          u"C\\D"_s,           u"阿卜杜拉.买买提"_s,
                           u"Ann\r\nMarie"_s, QString(u"Zo\0e"_s), u"a:b*c?\"<>|"_s}
            << QStringList() << QStringList{u"A／B"_s,      u"C＼D"_s, u"阿卜杜拉·买买提"_s,
                                            u"Ann Marie"_s, u"Zoe"_s,  u"a：b＊c？＂＜＞｜"_s}
            << 0 << 0 << QStringList();
        QTest::newRow("names that are nothing once cleaned are skipped")
            << QStringList{u"\x01\x02"_s, u"王五"_s, u"\u200B"_s} << QStringList()
            << QStringList{u"王五"_s} << 0 << 2 << QStringList();
        QTest::newRow("a cleaned department tells namesakes apart")
            << QStringList{u"张三#销售/一部"_s, u"张三#销售.二部"_s} << QStringList()
            << QStringList{u"张三(销售／一部)"_s, u"张三(销售·二部)"_s} << 0 << 0 << QStringList();
        // A Mac's photos are named in decomposed form, a spreadsheet's names composed; a
        // full-width blank in the roster is no part of the name.
        QTest::newRow("a person's photo under another spelling of their name")
            << QStringList{u"Zoë"_s, u"王　芳"_s, u"Zoe\u0308y"_s}
            << QStringList{u"Zoe\u0308"_s, u"王芳"_s} << QStringList{u"Zoëy"_s} << 2 << 0
            << QStringList();
        QTest::newRow("two spellings of one name in the roster are namesakes")
            << QStringList{u"王芳"_s, u"王 芳"_s} << QStringList()
            << QStringList{u"王芳"_s, u"王芳2"_s} << 0 << 0 << QStringList();
        QTest::newRow("the results' separator does not survive in a name or a department")
            << QStringList{u"甲  ------  乙"_s, u"丙#一  ------  二"_s} << QStringList()
            << QStringList{u"甲 ------ 乙"_s, u"丙"_s} << 0 << 0 << QStringList();
        QTest::newRow("names Windows keeps for devices, in any case, and at the ends")
            << QStringList{u"CON"_s,   u"nul"_s,     u"Com1"_s,  u"LPT9"_s,
                           u"COM10"_s, u"CONSOLE"_s, u"PRN. "_s, u"张三 ."_s}
            << QStringList() << QStringList{u"ＣＯＮ"_s, u"ｎｕｌ"_s,  u"Ｃｏｍ１"_s, u"ＬＰＴ９"_s,
                                            u"COM10"_s,  u"CONSOLE"_s, u"PRN·"_s,     u"张三 ·"_s}
            << 0 << 0 << QStringList();
        QTest::newRow("a namesake's number that makes a device name")
            << QStringList{u"COM"_s, u"COM"_s} << QStringList()
            << QStringList{u"COM"_s, u"ＣＯＭ２"_s} << 0 << 0 << QStringList();
        QTest::newRow("a photo named as Windows cannot is the person's")
            << QStringList{u"CON"_s} << QStringList{u"ＣＯＮ"_s} << QStringList() << 1 << 0
            << QStringList();
        // Whose is 张伟.jpg? A card for each would give one of them two chances.
        QTest::newRow("namesakes told apart by department beside a plain photo")
            << QStringList{u"张伟#销售部"_s, u"李四"_s, u"张伟#研发部"_s} << QStringList{u"张伟"_s}
            << QStringList{u"李四"_s} << 0 << 0 << QStringList{u"张伟|2|张伟(销售部).jpg"_s};
        QTest::newRow("a plain photo beside namesakes, one with a photo of their own")
            << QStringList{u"张伟#销售部"_s, u"张伟#研发部"_s}
            << QStringList{u"张伟"_s, u"张伟(销售部)"_s} << QStringList() << 1 << 0
            << QStringList{u"张伟|1|张伟(研发部).jpg"_s};
        QTest::newRow("a plain photo of numbered namesakes is the first one's")
            << QStringList{u"张三"_s, u"张三"_s} << QStringList{u"张三"_s}
            << QStringList{u"张三2"_s} << 1 << 0 << QStringList();
    }
    void plansCards()
    {
        QFETCH(QStringList, people);
        QFETCH(QStringList, withPhoto);
        QFETCH(QStringList, cards);
        QFETCH(int, existing);
        QFETCH(int, skipped);
        QFETCH(QStringList, held);
        const NameCardPlan plan = planNameCards(rosterOf(people), withPhoto);
        QStringList made = photoNames(plan);
        // Groups come in roster order; within the table's rows order matters as listed.
        QCOMPARE(made, cards);
        QCOMPARE(plan.withPhoto, existing);
        QCOMPARE(plan.skippedRows, skipped);
        QStringList heldNamesakes;
        for (const HeldNamesakes& namesakes : plan.heldNamesakes)
            heldNamesakes
                << u"%1|%2|%3"_s.arg(namesakes.name).arg(namesakes.people).arg(namesakes.example);
        QCOMPARE(heldNamesakes, held);
        // The file holds no character that ends a name, and is a name the draw holds as it
        // is: composed, never the results' separator.
        for (const PlannedCard& card : plan.cards) {
            QVERIFY(!card.photoName.contains(u'.') && !card.photoName.contains(u'/'));
            QCOMPARE(entryName(card.photoName), card.photoName);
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
            if (oneAccentALetter) {
                const QString decomposed = card.photoName.normalized(QString::NormalizationForm_D);
                QCOMPARE(decomposed.count(u'e'), decomposed.count(QChar(0x301)));
            }
            QVERIFY(!card.photoName.isEmpty());
            distinct.insert(card.photoName);
        }
        QCOMPARE(distinct.size(), 3);
        QVERIFY(plan.cards[2].photoName.endsWith(u"(销售部)"_s));
        // The card itself shows the whole name (composed).
        QCOMPARE(plan.cards[0].name, entryName(stem + u"甲"_s));
    }
};

QTEST_GUILESS_MAIN(TestNameCardPlan)
#include "test_namecardplan.moc"
