// Prize pictures after the event folder moved to another computer: the stored path points
// nowhere, and the file of the same name inside the event folder stands in.
#include "data/PrizePictureFinder.h"

#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using pd::test::u8;

namespace {
void touch(const QString& path)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
}
} // namespace

class TestPrizePictureFinder : public QObject
{
    Q_OBJECT
private slots:
    void standInForAMovedPicture_data()
    {
        QTest::addColumn<QStringList>("files"); // inside the event folder
        QTest::addColumn<QString>("stored");    // "@" stands for the event folder
        QTest::addColumn<QString>("found");     // relative to the event folder; empty: none

        QTest::newRow("stored path is there")
            << QStringList{u8("奖品/1.jpg")} << u8("@/奖品/1.jpg") << u8("奖品/1.jpg");
        QTest::newRow("windows path, picture beside the program")
            << QStringList{u8("1.jpg")} << u8("D:\\奖品\\1.jpg") << u8("1.jpg");
        QTest::newRow("other computer's path, picture in a sub-folder, other letter case")
            << QStringList{u8("奖品/2.JPG")} << u8("/home/hr/奖品/2.jpg") << u8("奖品/2.JPG");
        QTest::newRow("the event folder before its sub-folders")
            << QStringList{u8("a/3.jpg"), u8("3.jpg")} << u8("E:\\3.jpg") << u8("3.jpg");
        QTest::newRow("shallow before deep")
            << QStringList{u8("a/b/4.jpg"), u8("z/4.jpg")} << u8("C:\\x\\4.jpg") << u8("z/4.jpg");
        QTest::newRow("never a participant's photo")
            << QStringList{u8("photo/张伟.jpg")} << u8("D:\\张伟.jpg") << QString();
        QTest::newRow("a name is not a pattern")
            << QStringList{u8("5a.jpg")} << u8("D:\\5?.jpg") << QString();
        QTest::newRow("nowhere") << QStringList{} << u8("D:\\奖品\\6.jpg") << QString();
        QTest::newRow("nothing stored") << QStringList{u8("7.jpg")} << QString() << QString();
    }
    void standInForAMovedPicture()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, stored);
        QFETCH(QString, found);
        QTemporaryDir event;
        for (const QString& f : files)
            touch(event.filePath(f));
        pd::PrizePictureFinder finder(event.path());
        stored.replace(u8("@"), event.path());
        QCOMPARE(finder.locate(stored), found.isEmpty() ? QString() : event.filePath(found));
    }

    // The chooser asks on every keystroke: each stored path is searched for once a run.
    void searchesOncePerPath()
    {
        QTemporaryDir event;
        pd::PrizePictureFinder finder(event.path());
        QCOMPARE(finder.locate(u8("D:\\1.jpg")), QString());
        touch(event.filePath(u8("1.jpg")));
        QCOMPARE(finder.locate(u8("D:\\1.jpg")), QString());
        QCOMPARE(finder.locate(u8("D:\\other\\1.jpg")), event.filePath(u8("1.jpg")));
    }
};

QTEST_GUILESS_MAIN(TestPrizePictureFinder)
#include "test_prizepicturefinder.moc"
