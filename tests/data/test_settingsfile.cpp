/*
 * Tests a reader and writer of a sectioned key=value settings file that lives in an event folder.
 * All test functions share one temporary folder; init gives each of them a fresh SettingsFile on
 * it and removes any file left behind, and useFixture then puts a Windows-made file in place where
 * a test needs one. The tests check how sections and keys match, that writes leave the rest of the
 * file's bytes alone and store in the local code page, and that reads see edits made by hand. They
 * also cover deferred writes through Batch, refused and restored writes, and the shipped look.
 */
#include "data/SettingsFile.h"

#include "data/ProfileFile.h"
#include "data/Text.h"
#include "tests/support/TestText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using pd::test::fileBytes;

namespace {

// Built at compile time from the PRIZEDRAW_TEST_DATA macro, so the fixture is read from the source
// tree and never written.
const QString kFixture = QStringLiteral(PRIZEDRAW_TEST_DATA "/settings/windows-made.a");

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT
private:
    // One folder for every test function of this object, so each test must leave it as init
    // expects or remove what it adds.
    QTemporaryDir m_dir;
    // Starts on an empty folder and is replaced in init before any test uses it.
    pd::SettingsFile m_settings{QString()};

    void useFixture()
    {
        // QFile::copy fails when the target exists, so any earlier file is removed first.
        QFile::remove(m_settings.path());
        QVERIFY(QFile::copy(kFixture, m_settings.path()));
        // The copy takes on the source file's permissions; owner read and write are set so a
        // read-only source cannot make writes fail.
        QVERIFY(QFile::setPermissions(m_settings.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

private slots:
    // Runs before each test function, so every test starts with no settings file on disk.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_settings = pd::SettingsFile(m_dir.path());
        QFile::remove(m_settings.path());
    }

    void path() { QCOMPARE(m_settings.path(), m_dir.path() + "/peizhi.a"); }

    void windowsMadeFile_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // readKeyOr returns this for a missing key or section; windowsMadeFile tells missing rows
        // apart by comparing against it, so no present value may equal it.
        const QString fallback = QStringLiteral("某某公司现场抽奖仪式");
        QTest::newRow("blanks round =") << "zbt"
                                        << "界面大小"
                                        << "窗口";
        QTest::newRow("key in other case") << "zbt"
                                           << "zbt"
                                           << "某某公司年会";
        // Full-width digits come back as stored and are not turned into ASCII.
        QTest::newRow("full-width digits kept") << "zbt"
                                                << "滚动速度"
                                                << "３０";
        // A key present with an empty value yields the empty string, not the fallback.
        QTest::newRow("present and empty") << "zbt"
                                           << "fbt"
                                           << "";
        QTest::newRow("missing key") << "zbt"
                                     << "password" << fallback;
        QTest::newRow("section in other case") << "yanse"
                                               << "主标题字体颜色"
                                               << "255";
        // The fixture's last line has no line break and must still be read.
        QTest::newRow("last line without break") << "ZWEIZHI"
                                                 << "标签1左边"
                                                 << "120";
        QTest::newRow("missing section") << "other"
                                         << "标签1左边" << fallback;
    }
    void windowsMadeFile()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        useFixture();
        QCOMPARE(m_settings.readKeyOr(section, key, QStringLiteral("某某公司现场抽奖仪式")), value);
        const bool missing = value == QStringLiteral("某某公司现场抽奖仪式");
        // readKey gives an empty string wherever readKeyOr would give its fallback.
        QCOMPARE(m_settings.readKey(section, key), missing ? QString() : value);
    }

    void writesKeepTheWindowsFileByteForByte()
    {
        useFixture();
        QVERIFY(m_settings.writeKey(u"zbt", u"滚动速度", u"45"));
        QVERIFY(m_settings.writeKey(u"zbt", u"背景音乐", u"真"));
        QVERIFY(m_settings.writeKey(u"zweizhi", u"标签1顶边", u"80"));
        QVERIFY(m_settings.writeKey(u"新", u"k", u"v"));
        // Existing lines keep their blanks and case, and sections match regardless of case. 滚动速度
        // is changed in place, and 背景音乐 goes to the end of [ZBT] before its blank line. Because
        // the last line had no break, \r\n is added before 标签1顶边, and the unknown section [新] is
        // appended after it.
        const QString expected = QStringLiteral(
            "[ZBT]\r\n界面大小 = 窗口\r\n  Zbt=某某公司年会  \r\n滚动速度=45\r\nfbt=\r\n"
            "背景音乐=真\r\n\r\n[Yanse]\r\n主标题字体颜色 =255\r\n\r\n[zweizhi]\r\n"
            "标签1左边=120\r\n标签1顶边=80\r\n[新]\r\nk=v\r\n");
        // The whole file is compared in the local code page, so any re-encoding of unchanged lines
        // would show.
        QCOMPARE(fileBytes(m_settings.path()), pd::toLocal8(expected));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("chinese") << "张三 李四"
                                 << "张三 李四";
        QTest::newRow("euro sign") << "€5"
                                   << "€5";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("surrounding blanks dropped") << "  x y  "
                                                    << "x y";
        // Each break character becomes one blank, so "\r\n" gives two. The text cannot start a new
        // line or section, and "[zbt]" stays inside the value.
        QTest::newRow("line breaks stored as blanks") << "a\r\n[zbt]\r\nfbt=b"
                                                      << "a  [zbt]  fbt=b";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QString, readBack);
        QVERIFY(m_settings.writeKey(u"zbt", u"zbt", value));
        QCOMPARE(m_settings.readKeyOr(u"zbt", u"zbt", QStringLiteral("fallback")), readBack);
        // fbt is still missing, so the injected "fbt=b" did not become a key.
        QCOMPARE(m_settings.readKeyOr(u"zbt", u"fbt", QStringLiteral("fallback")),
                 QStringLiteral("fallback"));
    }

    // An operator who edits the file in Notepad may save it as UTF-8 or as "Unicode": it reads
    // as typed, and the next write brings the whole file back to the code page.
    void fileSavedInAnotherEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("[zbt]\r\nzbt=某某公司年会\r\nfbt=奖品 €5\r\n");
        QTest::newRow("gb18030") << pd::toLocal8(text);
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QByteArray utf16("\xFF\xFE");
        // Low byte then high, which is UTF-16 LE; this works because every character of the text
        // is a single unit.
        for (const QChar c : text)
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        QTest::newRow("utf-16 le with bom") << utf16;
    }
    void fileSavedInAnotherEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFile file(m_settings.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        QCOMPARE(m_settings.readKey(u"zbt", u"zbt"), QStringLiteral("某某公司年会"));
        QCOMPARE(m_settings.readKey(u"zbt", u"fbt"), QStringLiteral("奖品 €5"));
        // readProfileValue also decodes the file by its encoding and returns the value as local
        // code page bytes.
        QCOMPARE(pd::readProfileValue(m_settings.path(), "zbt", "zbt"),
                 pd::toLocal8(u"某某公司年会"));

        QVERIFY(m_settings.writeKey(u"zbt", u"滚动速度", u"45"));
        // One write re-encodes the whole file to the local code page and drops any byte order
        // mark.
        QCOMPARE(fileBytes(m_settings.path()),
                 pd::toLocal8(u"[zbt]\r\nzbt=某某公司年会\r\nfbt=奖品 €5\r\n滚动速度=45\r\n"));
        QCOMPARE(m_settings.readKey(u"zbt", u"fbt"), QStringLiteral("奖品 €5"));
    }

    void modeSwitchTwiceLeavesOneLine()
    {
        QVERIFY(m_settings.writeKey(u"zbt", u"界面大小", u"窗口"));
        // A second write of the same key replaces its line rather than adding one.
        QVERIFY(m_settings.writeKey(u"zbt", u"界面大小", u"全屏"));
        QCOMPARE(fileBytes(m_settings.path()), pd::toLocal8(u"[zbt]\r\n界面大小=全屏\r\n"));
    }

    // Every read sees the file as it is on disk, although reads reuse a parsed copy: a
    // change by hand is seen at once, whichever of size, time and inode it changes.
    void changesByHandAreSeenAtOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("seen");
        QTest::newRow("another size") << "size"
                                      << "450";
        QTest::newRow("same size, rewritten in place later") << "in-place"
                                                             << "45";
        QTest::newRow("same size and time, another file put in its place") << "inode"
                                                                           << "45";
        QTest::newRow("deleted") << "delete"
                                 << "默认";
    }
    void changesByHandAreSeenAtOnce()
    {
        QFETCH(QString, change);
        QFETCH(QString, seen);
        QVERIFY(m_settings.writeKey(u"zbt", u"滚动速度", u"30"));
        // This read fills the parsed copy that the change below must invalidate.
        QCOMPARE(m_settings.readKey(u"zbt", u"滚动速度"), QStringLiteral("30"));
        const QString path = m_settings.path();
        const QDateTime modified = QFileInfo(path).lastModified();
        if (change == u"size" || change == u"in-place") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // "450" makes the file one byte longer; "45" overwrites the same number of bytes,
            // because ReadWrite does not truncate.
            QVERIFY(file.write(pd::toLocal8(QStringLiteral("[zbt]\r\n滚动速度=") + seen +
                                            QStringLiteral("\r\n"))) > 0);
            QVERIFY(file.flush());
            // One second later, so in the in-place case the time is the only thing that changed.
            QVERIFY(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
        } else if (change == u"inode") {
            const QString other = path + QStringLiteral(".other");
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pd::toLocal8(u"[zbt]\r\n滚动速度=45\r\n"));
            QVERIFY(file.flush());
            // The replacement keeps the old time and has the same size, so only the file's
            // identity differs.
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            file.close();
            std::error_code error;
            // std::filesystem::rename replaces an existing target, which QFile::rename refuses to
            // do.
            std::filesystem::rename(std::filesystem::path(other.toStdU16String()),
                                    std::filesystem::path(path.toStdU16String()), error);
            QVERIFY2(!error, error.message().c_str());
            // Confirms that the rename kept the time, so the test does not pass on a time change.
            QCOMPARE(QFileInfo(path).lastModified(), modified);
        } else {
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(m_settings.readKeyOr(u"zbt", u"滚动速度", QStringLiteral("默认")), seen);
    }

    // Save's keys go to the file together: nothing is stored until the batch is, and then
    // the file is what one write per key would have made of it.
    void batchStoresItsKeysTogether()
    {
        useFixture();
        QTemporaryDir oneByOne;
        // Receives the same writes one at a time outside any batch; its bytes are what the batch
        // must produce.
        const pd::SettingsFile reference(oneByOne.path());
        QVERIFY(QFile::copy(kFixture, reference.path()));
        const QByteArray before = fileBytes(m_settings.path());
        const QList<std::pair<QString, QString>> keys{
            {"特等奖人数", "3"}, {"新键", "新值"}, {"界面大小", "窗口"}, {"滚动速度", ""}};
        pd::SettingsFile::Batch batch(m_settings);
        for (const auto& [key, value] : keys) {
            QVERIFY(m_settings.writeKey(u"zbt", key, value));
            QVERIFY(reference.writeKey(u"zbt", key, value));
        }
        // While the batch is open, the writes above return true but the file on disk is unchanged.
        QCOMPARE(fileBytes(m_settings.path()), before);
        QVERIFY(batch.store());
        QCOMPARE(fileBytes(m_settings.path()), fileBytes(reference.path()));
        QCOMPARE(m_settings.readKey(u"zbt", u"界面大小"), QStringLiteral("窗口"));
        // After the batch, writes go to the file at once again.
        QVERIFY(m_settings.writeKey(u"zbt", u"滚动速度", u"30"));
        // A new SettingsFile reads from disk, proving the write after the batch reached the file.
        QCOMPARE(pd::SettingsFile(m_dir.path()).readKey(u"zbt", u"滚动速度"), QStringLiteral("30"));
    }

    void hidingGivesWritesBack()
    {
        m_settings.hideSettingsFile();
        // With no file present, hiding leaves none behind.
        QVERIFY(!QFile::exists(m_settings.path()));

        useFixture();
        const QByteArray before = fileBytes(m_settings.path());
        // Read-only for owner and group; the write must fail and leave the bytes as they were.
        QVERIFY(QFile::setPermissions(m_settings.path(),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(!m_settings.writeKey(u"zbt", u"滚动速度", u"45"));
        QCOMPARE(fileBytes(m_settings.path()), before);

        m_settings.hideSettingsFile();
        QVERIFY(m_settings.writeKey(u"zbt", u"滚动速度", u"45"));
        QCOMPARE(m_settings.readKey(u"zbt", u"滚动速度"), QStringLiteral("45"));
        // After hiding, the write succeeds and the group read bit set above is still there.
        QCOMPARE(QFileInfo(m_settings.path()).permissions() & QFileDevice::ReadGroup,
                 QFileDevice::ReadGroup);
    }

    // A new event starts from the look the package ships; an event's own settings are never
    // replaced by it, nor is a link or a folder in the settings file's place.
    void newEventStartsFromTheShippedLook()
    {
        // The shipped look is placed in the event folder under kShippedLookName, where
        // startFromShippedLook takes it from.
        const QString look = m_dir.filePath(QString::fromUtf16(pd::kShippedLookName));
        QFile shipped(QStringLiteral(PRIZEDRAW_TEST_DATA "/../../app/resources/默认配置.a"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray lookBytes = shipped.readAll();
        QFile::remove(look);
        QVERIFY(QFile::copy(shipped.fileName(), look));
        m_settings.startFromShippedLook();
        QCOMPARE(fileBytes(m_settings.path()), lookBytes);
        QCOMPARE(m_settings.readKey(u"zbt", u"照片图片宽"), QStringLiteral("300"));
        QCOMPARE(m_settings.readKey(u"zbt", u"照片图片高"), QStringLiteral("400"));
        QVERIFY(!m_settings.readKey(u"zbt", u"fbt").isEmpty());

        QVERIFY(m_settings.writeKey(u"zbt", u"照片图片宽", u"640"));
        const QByteArray own = fileBytes(m_settings.path());
        // An event's existing settings file, here edited, is not replaced by the shipped look.
        m_settings.startFromShippedLook();
        QCOMPARE(fileBytes(m_settings.path()), own);

        QFile::remove(m_settings.path());
        // A dangling link stands where the settings file goes; startFromShippedLook must not
        // create its target through it.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("elsewhere.a")), m_settings.path()));
        m_settings.startFromShippedLook();
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("elsewhere.a"))));
        QFile::remove(m_settings.path());
        // Removed because the folder is shared with the other tests.
        QFile::remove(look);
    }

    void unreadableFileReadsAsDefaults()
    {
        // A folder under the settings file's name makes reads return the fallback and writes fail.
        QVERIFY(QDir(m_dir.path()).mkdir("peizhi.a"));
        QCOMPARE(m_settings.readKeyOr(u"zbt", u"zbt", QStringLiteral("默认")),
                 QStringLiteral("默认"));
        QVERIFY(!m_settings.writeKey(u"zbt", u"zbt", u"x"));
        m_settings.hideSettingsFile();
        // The folder is removed so later tests in the shared folder can create the file.
        QVERIFY(QDir(m_dir.path()).rmdir("peizhi.a"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
