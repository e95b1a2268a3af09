/*
 * Table-driven check of pd::isInTemporaryFolder. Each row gives a folder path, a list of temporary
 * folders and whether that folder should count as temporary; rule() runs every row through the
 * function and compares the verdict. The rows cover Windows paths that differ in letter case and
 * separator style, and folders that archive extractors create. They also cover near misses that
 * must not count.
 */
#include "data/TemporaryFolder.h"

#include <QTest>

class TestTemporaryFolder : public QObject
{
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("temporaries");
        QTest::addColumn<bool>("temporary");
        // The same folder written twice: once with backslashes, once with forward slashes and a
        // trailing slash.
        const QStringList windows = {QStringLiteral("C:\\Users\\x\\AppData\\Local\\Temp"),
                                     QStringLiteral("C:/Users/x/AppData/Local/Temp/")};
        // The row that uses this list is not below the folder it names, so that row's true verdict
        // comes from the path alone.
        const QStringList shortForm = {QStringLiteral("C:\\Users\\LONGNA~1\\AppData\\Local\\Temp")};

        QTest::newRow("explorer's zip extraction")
            << "C:\\Users\\x\\AppData\\Local\\Temp\\Temp1_prizedraw-1.0-windows-x64.zip\\prizedraw"
            << windows << true;
        QTest::newRow("the temporary folder itself")
            << "C:\\Users\\x\\AppData\\Local\\Temp" << windows << true;
        QTest::newRow("another extractor's folder inside it")
            << "C:/Users/x/AppData/Local/Temp/7zO4A1B2C3D/prizedraw" << windows << true;
        QTest::newRow("letter case and separators differ")
            << "c:/users/X/appdata/LOCAL/temp/Rar$EXa1.234/prizedraw" << windows << true;
        QTest::newRow("zip below a temp folder the variables do not name")
            << "D:\\Temp\\prizedraw.zip\\prizedraw" << shortForm << true;
        QTest::newRow("explorer's folder where TEMP was moved")
            << "E:\\scratch\\Temp2_prizedraw.ZIP\\prizedraw" << QStringList() << true;
        // The '..' steps out of Temp, so the path is expected to be resolved before it is
        // compared.
        QTest::newRow("climbs out of the temporary folder")
            << "C:\\Users\\x\\AppData\\Local\\Temp\\..\\prizedraw" << windows << false;

        QTest::newRow("desktop") << "C:\\Users\\x\\Desktop\\prizedraw" << windows << false;
        QTest::newRow("a folder beside Temp")
            << "C:\\Temporary\\prizedraw" << QStringList{QStringLiteral("C:\\Temp")} << false;
        // A match must end at a separator: TempFiles is not inside Temp.
        QTest::newRow("a name that starts like Temp")
            << "C:\\Users\\x\\AppData\\Local\\TempFiles\\prizedraw" << windows << false;
        QTest::newRow("another drive")
            << "D:\\Users\\x\\AppData\\Local\\Temp\\prizedraw" << windows << false;
        QTest::newRow("a folder named .zip outside Temp")
            << "C:\\Users\\x\\Desktop\\prizedraw-1.0.zip\\prizedraw" << windows << false;
        // A drive root in the list does not make every folder on that drive temporary.
        QTest::newRow("TEMP at a drive's root")
            << "C:\\prizedraw" << QStringList{QStringLiteral("C:\\")} << false;
        QTest::newRow("linux, where no folder is given")
            << "/tmp/prizedraw-demo" << QStringList() << false;
    }
    void rule()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, temporaries);
        QFETCH(bool, temporary);
        QCOMPARE(pd::isInTemporaryFolder(folder, temporaries), temporary);
    }
};

QTEST_GUILESS_MAIN(TestTemporaryFolder)
#include "test_temporaryfolder.moc"
