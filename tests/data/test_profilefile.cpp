/*
 * Tests an INI-style settings store that works on raw bytes. profileValue looks up a section and
 * key in a buffer, and withProfileValue returns a new buffer with one key set. ProfileIndex is a
 * parsed copy that must answer every lookup exactly as profileValue does. readProfileValue and
 * writeProfileValue do the same work on a file path. Names match with ASCII letter case ignored,
 * after leading blanks and control bytes are skipped; CR LF, LF and CR all end a line, and a
 * leading byte-order mark is skipped. Values are cut at kProfileValueCap bytes without splitting a
 * character. A write keeps every other line byte for byte and changes nothing when a name would
 * break the file's structure.
 */
#include "data/ProfileFile.h"

#include "data/Text.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using pd::test::fileBytes;

namespace {

// Encodes test text with pd::toLocal8, so names and values are in the same bytes the program reads
// and writes.
QByteArray gbk(const char16_t* text)
{
    return pd::toLocal8(QStringView(text));
}

void putFile(const QString& path, const QByteArray& bytes)
{
    // Truncate makes the file hold exactly these bytes, even if it already existed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void readValue_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("value");

        const QByteArray speed = gbk(u"滚动速度");
        // The three rows that follow use the three kinds of line break, which must all give the
        // same lookup result.
        QTest::newRow("crlf") << QByteArray("[zbt]\r\na=1\r\nb=2\r\n") << QByteArray("zbt")
                              << QByteArray("b") << true << QByteArray("2");
        QTest::newRow("lf only") << QByteArray("[zbt]\na=1\nb=2\n") << QByteArray("zbt")
                                 << QByteArray("b") << true << QByteArray("2");
        QTest::newRow("cr only") << QByteArray("[zbt]\ra=1\rb=2\r") << QByteArray("zbt")
                                 << QByteArray("b") << true << QByteArray("2");
        // The last line is found even without a line break after it.
        QTest::newRow("no final break") << QByteArray("[zbt]\r\nb=2") << QByteArray("zbt")
                                        << QByteArray("b") << true << QByteArray("2");
        // A byte-order mark before the first section header does not hide that header.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[zbt]\r\nb=2\r\n") << QByteArray("zbt") << QByteArray("b")
            << true << QByteArray("2");
        // Blanks around the brackets, around the section name, before the key and on both sides of
        // '=' are dropped. The value's trailing blank is trimmed, but the blank inside it is kept.
        QTest::newRow("letter case and blanks")
            << QByteArray(" [ ZBT ] \r\n\t" + speed + " \t=  " + gbk(u"３０ x") + " \r\n")
            << QByteArray("zbt") << speed << true << gbk(u"３０ x");
        QTest::newRow("key letter case") << QByteArray("[s]\r\nPassWord=x\r\n") << QByteArray("S")
                                         << QByteArray("password") << true << QByteArray("x");
        // Only the first '=' splits the line, so the rest of the line is the value.
        QTest::newRow("value holds =") << QByteArray("[s]\r\nk=a=b\r\n") << QByteArray("s")
                                       << QByteArray("k") << true << QByteArray("a=b");
        // A present key with nothing after '=' is found with an empty value, unlike a missing key.
        QTest::newRow("present and empty") << QByteArray("[s]\r\nk=\r\n") << QByteArray("s")
                                           << QByteArray("k") << true << QByteArray();
        QTest::newRow("missing key") << QByteArray("[s]\r\nk=1\r\n") << QByteArray("s")
                                     << QByteArray("j") << false << QByteArray();
        QTest::newRow("key of another section")
            << QByteArray("[s]\r\nk=1\r\n[t]\r\nj=2\r\n") << QByteArray("s") << QByteArray("j")
            << false << QByteArray();
        // Keys above the first section header belong to no section.
        QTest::newRow("key before any section") << QByteArray("k=1\r\n[s]\r\n") << QByteArray("s")
                                                << QByteArray("k") << false << QByteArray();
        // k and K are the same key, and the first of them wins.
        QTest::newRow("first of two keys") << QByteArray("[s]\r\nk=1\r\nK=2\r\n") << QByteArray("s")
                                           << QByteArray("k") << true << QByteArray("1");
        // A section that appears again later is searched again, even after another section in
        // between.
        QTest::newRow("key in repeated section")
            << QByteArray("[s]\r\na=1\r\n[t]\r\n[S]\r\nk=2\r\n") << QByteArray("s")
            << QByteArray("k") << true << QByteArray("2");
        // 0x81 0x41 and 0x81 0x61 are two different characters, not one in two letter cases.
        QTest::newRow("trail byte is no letter")
            << QByteArray("[s]\r\n\x81\x41=1\r\n") << QByteArray("s") << QByteArray("\x81\x61")
            << false << QByteArray();
        // Leading control bytes and blanks in the asked names are skipped, just like blanks in the
        // file.
        QTest::newRow("leading control bytes skipped")
            << QByteArray("[s]\r\nk=1\r\n") << QByteArray("\x01 \ts") << QByteArray("\x1f k")
            << true << QByteArray("1");
        // A key name made only of blanks is found with an empty value. The "1" on the line with an
        // empty key is not returned.
        QTest::newRow("empty key name gives empty, not missing")
            << QByteArray("[s]\r\n=1\r\n") << QByteArray("s") << QByteArray(" \t") << true
            << QByteArray();
        // A section name made only of control bytes is empty and gives an empty value, just as an
        // empty key name does.
        QTest::newRow("empty section name gives empty")
            << QByteArray("[]\r\nk=1\r\n") << QByteArray("\r\n") << QByteArray("k") << true
            << QByteArray();
        QTest::newRow("empty file")
            << QByteArray() << QByteArray("s") << QByteArray("k") << false << QByteArray();
        // A header missing its ']' still opens section s.
        QTest::newRow("unclosed section name") << QByteArray("[s\r\nk=1\r\n") << QByteArray("s")
                                               << QByteArray("k") << true << QByteArray("1");

        const QByteArray longValue(20000, 'v');
        // A value longer than the limit is cut to its first 10239 bytes. junkAndHugeLinesSurvive
        // checks that this limit is kProfileValueCap.
        QTest::newRow("cut at 10239 bytes")
            << QByteArray("[s]\r\nk=" + longValue + "\r\n") << QByteArray("s") << QByteArray("k")
            << true << longValue.first(10239);
        const QByteArray zhang = gbk(u"张");
        const QByteArray straddling = "ab" + zhang.repeated(6000);
        // The characters start after "ab", so the 10239-byte limit falls inside one of them. The
        // value ends at the boundary before that character, 10238 bytes in.
        QTest::newRow("cut never splits a character")
            << QByteArray("[s]\r\nk=" + straddling + "\r\n") << QByteArray("s") << QByteArray("k")
            << true << straddling.first(10238);
    }
    void readValue()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);
        // found says whether the key is present at all, and value is compared only when it is.
        const std::optional<QByteArray> read = pd::profileValue(content, section, key);
        QCOMPARE(read.has_value(), found);
        if (found)
            QCOMPARE(*read, value);
        // The parsed copy the settings file keeps answers the same.
        QCOMPARE(pd::ProfileIndex(content).value(section, key), read);
    }

    void writeValue_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");

        // Only the KEY line is rewritten, as key '=' value with no blanks. It keeps the key's
        // spelling from the file and its CR LF break. The comment line, the blanks around "a = 1"
        // and the LF and CR-only breaks of other lines stay as they were.
        QTest::newRow("replace in place, other lines kept byte for byte")
            << QByteArray("; note\n[ZBT]\r\n  a = 1 \n KEY = old \r\nz=9\r[next]\nk=2")
            << QByteArray("zbt") << QByteArray("key") << QByteArray("new")
            << QByteArray("; note\n[ZBT]\r\n  a = 1 \nKEY=new\r\nz=9\r[next]\nk=2");
        // The new key goes right after the section's last key, before the blank line. Every line a
        // write adds ends in CR LF.
        QTest::newRow("new key after the section's last key")
            << QByteArray("[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n") << QByteArray("S") << QByteArray("n")
            << QByteArray("v") << QByteArray("[s]\r\na=1\r\nn=v\r\n\r\n[t]\r\nb=2\r\n");
        QTest::newRow("new key in a section without keys")
            << QByteArray("[s]\r\n\r\n[t]\r\n") << QByteArray("s") << QByteArray("n")
            << QByteArray("v") << QByteArray("[s]\r\nn=v\r\n\r\n[t]\r\n");
        // A CR LF is added to the last line first, so the new key starts a line of its own.
        QTest::newRow("new key after a last line without break")
            << QByteArray("[s]\na=1") << QByteArray("s") << QByteArray("n") << QByteArray("v")
            << QByteArray("[s]\na=1\r\nn=v\r\n");
        // Of two sections with the same name, a new key goes to the first one.
        QTest::newRow("new key goes to the first of repeated sections")
            << QByteArray("[s]\r\na=1\r\n[s]\r\nb=2\r\n") << QByteArray("s") << QByteArray("n")
            << QByteArray("v") << QByteArray("[s]\r\na=1\r\nn=v\r\n[s]\r\nb=2\r\n");
        // A key that already exists in the second copy of a section is replaced there, not added
        // to the first copy.
        QTest::newRow("key of a repeated section replaced there")
            << QByteArray("[s]\r\na=1\r\n[s]\r\nb=2\r\n") << QByteArray("s") << QByteArray("b")
            << QByteArray("3") << QByteArray("[s]\r\na=1\r\n[s]\r\nb=3\r\n");
        // A missing section is added at the end, after a CR LF that ends the open last line.
        QTest::newRow("new section at the end")
            << QByteArray("[s]\r\na=1") << QByteArray("t") << QByteArray("n") << QByteArray("v")
            << QByteArray("[s]\r\na=1\r\n[t]\r\nn=v\r\n");
        QTest::newRow("empty file")
            << QByteArray() << QByteArray("zbt") << gbk(u"界面大小") << gbk(u"窗口")
            << QByteArray("[zbt]\r\n" + gbk(u"界面大小") + "=" + gbk(u"窗口") + "\r\n");
        // The byte-order mark stays at the start, ahead of the new section.
        QTest::newRow("byte-order mark only")
            << QByteArray("\xEF\xBB\xBF") << QByteArray("s") << QByteArray("k") << QByteArray("v")
            << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n");
        // Each CR and each LF becomes one blank, so "\r\n" turns into two blanks. The value cannot
        // start a line of its own, such as a "[evil]" header.
        QTest::newRow("line breaks in the value become blanks")
            << QByteArray("[s]\r\nk=1\r\n") << QByteArray("s") << QByteArray("k")
            << QByteArray("a\r\n[evil]\r\nb\nc\rd") << QByteArray("[s]\r\nk=a  [evil]  b c d\r\n");
        // The value is written with its blanks. A later read trims them, as writeValue checks.
        QTest::newRow("leading control bytes of names skipped")
            << QByteArray() << QByteArray("\t s") << QByteArray("\x01k") << QByteArray(" v ")
            << QByteArray("[s]\r\nk= v \r\n");
        // The four rows from here on show names that would break the structure. Each such write
        // returns the content unchanged.
        QTest::newRow("empty key name writes nothing")
            << QByteArray("[s]\r\n") << QByteArray("s") << QByteArray("  ") << QByteArray("v")
            << QByteArray("[s]\r\n");
        QTest::newRow("key with = writes nothing")
            << QByteArray("[s]\r\n") << QByteArray("s") << QByteArray("a=b") << QByteArray("v")
            << QByteArray("[s]\r\n");
        QTest::newRow("key starting with [ writes nothing")
            << QByteArray("[s]\r\n") << QByteArray("s") << QByteArray("[t") << QByteArray("]")
            << QByteArray("[s]\r\n");
        QTest::newRow("section with a line break writes nothing")
            << QByteArray("[s]\r\n") << QByteArray("s]\r\n[t") << QByteArray("k") << QByteArray("v")
            << QByteArray("[s]\r\n");
    }
    void writeValue()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        const QByteArray written = pd::withProfileValue(content, section, key, value);
        QCOMPARE(written, expected);
        // When the write did change the content, reading it back gives the value with its line
        // breaks turned into blanks and its outer blanks trimmed.
        if (written != content) {
            const std::optional<QByteArray> back = pd::profileValue(written, section, key);
            QVERIFY(back.has_value());
            QCOMPARE(*back, QByteArray(value).replace('\r', ' ').replace('\n', ' ').trimmed());
        }
    }

    void junkAndHugeLinesSurvive()
    {
        // A fixed seed makes the 1 MiB of random bytes the same on every run.
        std::mt19937 generator(7);
        QByteArray junk(1 << 20, '\0');
        for (char& byte : junk)
            byte = char(generator() & 0xFF);
        const QByteArray hugeLine = "[s]\r\nk=" + QByteArray(1 << 20, 'x');
        const QByteArray section = "zbt";
        const QByteArray key = gbk(u"滚动速度");
        for (const QByteArray& content : {junk, hugeLine}) {
            QVERIFY(!pd::profileValue(content, section, key).has_value());
            const QByteArray written = pd::withProfileValue(content, section, key, "45");
            // Whatever the existing bytes are, a write only appends to them, and the appended key
            // can then be read back.
            QVERIFY(written.startsWith(content));
            QCOMPARE(pd::profileValue(written, section, key), std::optional<QByteArray>("45"));
        }
        // The single 1 MiB value is cut to exactly kProfileValueCap bytes.
        QCOMPARE(pd::profileValue(hugeLine, "s", "k")->size(), pd::kProfileValueCap);
    }

    void fileIsCreatedAndReadBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("peizhi.a");
        // A missing file reads as missing. The first write creates it, and the second write
        // replaces the value in place.
        QVERIFY(!pd::readProfileValue(path, "zbt", "k").has_value());
        QVERIFY(pd::writeProfileValue(path, "zbt", "k", "1"));
        QVERIFY(pd::writeProfileValue(path, "zbt", "k", "2"));
        QCOMPARE(fileBytes(path), QByteArray("[zbt]\r\nk=2\r\n"));
        // Leading blanks of the path are skipped like those of the names.
        QCOMPARE(pd::readProfileValue(" \t" + path, "zbt", "k"), std::optional<QByteArray>("2"));
        // A path made only of blanks is empty after skipping and reads as present but empty, just
        // as empty names do.
        QCOMPARE(pd::readProfileValue(" ", "zbt", "k"), std::optional<QByteArray>(""));
        // Writing to that empty path fails.
        QVERIFY(!pd::writeProfileValue(" ", "zbt", "k", "3"));
        // The key "\x02" is empty once control bytes are skipped, so the write is refused and the
        // file keeps its bytes.
        QVERIFY(!pd::writeProfileValue(path, "zbt", "\x02", "3"));
        QCOMPARE(fileBytes(path), QByteArray("[zbt]\r\nk=2\r\n"));
    }

    void readOnlyFileIsRefusedAndReadOnlyFolderWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("peizhi.a");
        const QByteArray before("[s]\nk=1\n");
        putFile(path, before);

        // A read-only file makes the write fail and stay unchanged, while reads still work.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(!pd::writeProfileValue(path, "s", "k", "2"));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(pd::readProfileValue(path, "s", "k"), std::optional<QByteArray>("1"));

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // With the folder read-only but the file writable, the write must still succeed. This
        // means the file is rewritten in place rather than created anew in the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool written = pd::writeProfileValue(path, "s", "k", "2");
        // Write permission is restored before the result is checked. A failed QVERIFY returns at
        // once, and QTemporaryDir still has to remove the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        QVERIFY(written);
        // The replaced line gets a CR LF, while the header keeps its LF.
        QCOMPARE(fileBytes(path), QByteArray("[s]\nk=2\r\n"));
    }

    void unreadableFileIsNotReplaced()
    {
        // A folder in the file's place cannot be read: reads miss, and a write must not
        // replace it by a file holding only the new key.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("peizhi.a");
        QVERIFY(QDir(dir.path()).mkdir("peizhi.a"));
        QVERIFY(!pd::readProfileValue(path, "s", "k").has_value());
        // The write fails without touching the folder, because the existing file could not be
        // read.
        QVERIFY(!pd::writeProfileValue(path, "s", "k", "v"));
        QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
