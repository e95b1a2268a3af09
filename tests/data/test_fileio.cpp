// New files beside files of any name: the hidden file a write goes to first fits the file
// system's 255 bytes however long the target's name is (80 Chinese characters take 240), and
// what a crash leaves of one is recognised and removed at the next start.
#include "data/FileIo.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;

class TestFileIo : public QObject
{
    Q_OBJECT
private slots:
    void writesBesideNamesOfAnyLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << u"张三.jpg"_s;
        QTest::newRow("80 Chinese characters") << QString(80, u'张') + u".jpg"_s;
        QTest::newRow("83 Chinese characters, 253 bytes") << QString(83, u'张') + u".jpg"_s;
        QTest::newRow("255 bytes of ASCII") << QString(251, u'a') + u".jpg"_s;
        QTest::newRow("emoji, four bytes each") << QString(u"👍"_s).repeated(62) + u".jpg"_s;
    }
    void writesBesideNamesOfAnyLength()
    {
        QFETCH(QString, name);
        QVERIFY(name.toUtf8().size() <= kLongestFileNameBytes);
        QTemporaryDir dir;
        const QString created = dir.filePath(name);
        QCOMPARE(createNewFile(created, "first", 0, Durability::Cached), NewFile::Created);
        QCOMPARE(createNewFile(created, "second", 0, Durability::Cached), NewFile::Exists);
        QVERIFY(writeWholeFile(created, "replaced"));
        QCOMPARE(readWholeFile(created), QByteArray("replaced"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

        // What a crash leaves: the hidden new file, of the longest tag, whole characters only.
        const QByteArray leftOver = unfinishedWriteName(name.toUtf8(), 0xFFFFFFFF);
        QVERIFY(leftOver.size() <= kLongestFileNameBytes);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString leftOverName = utf8.decode(leftOver);
        QVERIFY(!utf8.hasError());
        QFile file(dir.filePath(leftOverName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        removeUnfinishedWrites(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(readWholeFile(created), QByteArray("replaced"));
    }
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "test_fileio.moc"
