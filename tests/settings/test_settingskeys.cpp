/*
 * Checks the pd::keys helpers against a settings file laid out like one from a real event. Each
 * test calls eventSettings, which rewrites the same file in m_dir, so no test sees another test's
 * writes. The data-driven tests pair a Key with the text, stored flag or bounded number that read,
 * isStored and readNumber must return. The other tests write through the keys and read back with
 * readKey, so the section and key names on disk are checked as well.
 */
#include "settings/SettingsKeys.h"

#include "data/SettingsFile.h"
#include "data/Text.h"
#include "platform/Random.h"
#include "settings/TextScrambler.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pd::keys;
using namespace Qt::StringLiterals;
using pd::test::fileBytes;

// Registering Key as a metatype lets it be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(pd::keys::Key)

namespace {

// A settings file as a Windows event leaves it: GB18030, CR LF, blanks and other case about.
const char16_t* const kEventFile = u"[ZBT]\r\n"
                                   u"界面大小 = 窗口\r\n"
                                   u"fbt=\r\n"
                                   u"滚动速度=-5\r\n"
                                   u"背景音乐=真\r\n"
                                   u"一等奖每次人数=２５０\r\n"
                                   u"二等奖每次人数=0.5\r\n"
                                   u"三等奖每次人数=12.9\r\n"
                                   u"四等奖人数=abc\r\n"
                                   u"照片图片宽=\r\n"
                                   u"[Yanse]\r\n"
                                   u"恭喜字体大小=1e999\r\n"
                                   u"[zweizhi]\r\n"
                                   u"标签1左边=-20\r\n";

} // namespace

class TestSettingsKeys : public QObject
{
    Q_OBJECT
private:
    // One directory serves every test, and each eventSettings call truncates and rewrites the file
    // in it.
    QTemporaryDir m_dir;

    // Gives each test the same file contents, encoded by toLocal8 so the bytes match what the
    // program reads. If the file cannot be opened, the settings are still returned and the checks
    // then fail on what they read. The QFile closes when this function returns, so every byte is
    // written before any test reads.
    pd::SettingsFile eventSettings()
    {
        pd::SettingsFile settings(m_dir.path());
        QFile file(settings.path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return settings;
        file.write(pd::toLocal8(QString::fromUtf16(kEventFile)));
        return settings;
    }

private slots:
    // The file's section is "[ZBT]" but these keys find their values, so the section is matched
    // without regard to case.
    void readsWhatTheFileHolds_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("missing title: the default")
            << mainTitle() << u"某某公司现场抽奖仪式"_s << false;
        // "fbt=" is present but empty: an empty value reads as empty text and does not count as
        // stored.
        QTest::newRow("empty subtitle stays empty") << subtitle() << QString() << false;
        // "界面大小 = 窗口" has blanks on both sides of "=", and they are dropped from the value.
        QTest::newRow("blanks round =") << displayMode() << u"窗口"_s << true;
        // read returns "abc" unchecked: only readNumber applies number rules.
        QTest::newRow("count as typed") << tierCount(5) << u"abc"_s << true;
        // An empty value reads as empty, with no default filled in; the default appears only
        // through readNumber.
        QTest::newRow("empty number") << photoWidth() << QString() << false;
        QTest::newRow("missing tier name") << tierName(1) << QString() << false;
    }
    void readsWhatTheFileHolds()
    {
        QFETCH(Key, key);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        const pd::SettingsFile settings = eventSettings();
        QCOMPARE(read(settings, key), text);
        QCOMPARE(isStored(settings, key), stored);
    }

    // Each row is traced from kEventFile: -5 becomes 0; full-width "２５０" is parsed as 250 and then
    // capped at kMaxBatch; 0.5 rounds up to the floor of 1; 12.9 is truncated to 12; a missing
    // batch gives 1; an empty photo width gives 500; 1e999 saturates at INT_MAX; -20 stays
    // negative.
    void numbersHeldToTheirBounds_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<int>("number");
        QTest::newRow("speed: negative stops the roll") << rollSpeed() << 0;
        QTest::newRow("batch: full-width past the most") << tierBatch(2) << kMaxBatch;
        QTest::newRow("batch: under one draws one") << tierBatch(3) << 1;
        QTest::newRow("batch: fraction cut") << tierBatch(4) << 12;
        QTest::newRow("batch: missing draws one") << tierBatch(8) << 1;
        QTest::newRow("photo width: empty reads the default") << photoWidth() << 500;
        QTest::newRow("font size: overflow held to int")
            << fontKeys(kAnnouncementFont).size << std::numeric_limits<int>::max();
        QTest::newRow("place: negative kept") << placeKeys(u"透明标签_主标题").left << -20;
        QTest::newRow("place: missing is 0") << placeKeys(u"超级按钮").top << 0;
    }
    void numbersHeldToTheirBounds()
    {
        QFETCH(Key, key);
        QFETCH(int, number);
        QCOMPARE(readNumber(eventSettings(), key), number);
    }

    // tierBatch(1) lands on "特等奖每次人数", which shows that tier 1 is the first design tier. The reads
    // use lower-case section names against the file's "[ZBT]" and "[Yanse]".
    void writesLandInTheDesignsKeys()
    {
        // What every version reads back: each written key under its design name and section.
        const pd::SettingsFile settings = eventSettings();
        // A false truth value is written as "假".
        QVERIFY(writeTruth(settings, music(), false));
        QVERIFY(writeNumber(settings, tierBatch(1), 7));
        QVERIFY(writeNumber(settings, placeKeys(u"组合框1").top, -3));
        QVERIFY(write(settings, fontKeys(kWinnerFont).face, u"楷体"));
        QCOMPARE(settings.readKey(u"zbt", u"背景音乐"), u"假"_s);
        QCOMPARE(settings.readKey(u"zbt", u"特等奖每次人数"), u"7"_s);
        QCOMPARE(settings.readKey(u"zweizhi", u"组合框1顶边"), u"-3"_s);
        QCOMPARE(settings.readKey(u"yanse", u"中奖人字体"), u"楷体"_s);
        // The lines the file held before keep their bytes.
        QVERIFY(fileBytes(settings.path()).contains(pd::toLocal8(u"一等奖每次人数=２５０\r\n")));
        // The value written as "假" reads back as false.
        QVERIFY(readTruth(settings, music()) == false);
    }

    // The name is scrambled with a seeded generator and a clock fixed at 5, so the stored text is
    // the same on every run. fromLatin1 turns each scrambled byte into one character.
    void designatedReadBackUnscrambled()
    {
        const pd::SettingsFile settings = eventSettings();
        pd::Random rng;
        rng.seed(7);
        const QByteArray name = pd::toLocal8(u"张三 A");
        QVERIFY(write(settings, designated(3, 2),
                      QString::fromLatin1(pd::scramble(name, rng, [] { return qint64(5); }))));
        // designated(3, 2) is stored under the bare key "k" in the zbt section, and read returns
        // its raw, still scrambled text.
        QCOMPARE(settings.readKey(u"zbt", u"k"), read(settings, designated(3, 2)));
        QCOMPARE(readScrambled(settings, designated(3, 2)), name);
        // A designated slot with nothing stored reads as an empty byte array rather than failing.
        QCOMPARE(readScrambled(settings, designated(3, 3)), QByteArray());
    }

    // Tier 0, tier 9, designated slot 4 and an unknown element name all give an empty Key.
    void keysOutsideTheTiersAreEmpty()
    {
        QVERIFY(tierCount(0).isEmpty());
        QVERIFY(tierBatch(9).isEmpty());
        QVERIFY(designated(1, 4).isEmpty());
        QVERIFY(placeKeys(u"不存在的元素").isEmpty());
    }
};

// The key tests need no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "test_settingskeys.moc"
