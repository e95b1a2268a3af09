/*
 * Checks the demo-data generator: the random participant names, the synthetic photos, the whole
 * demo event folder it writes, and how it reports a target folder it cannot create. Names and
 * photos must come back identical from the same seed. The event folder is read back through the
 * program's own file, text and picture-decoding helpers, and its settings file's line endings,
 * keys and picture paths are compared against fixed values.
 */
#include "tools/photogen/PhotoGenerator.h"

#include "data/FileIo.h"
#include "data/Text.h"
#include "media/PictureDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestPhotoGen : public QObject
{
    Q_OBJECT
private slots:
    void namesAreChineseDistinctAndRepeatable()
    {
        // Seed 42 is fixed so the second call below must return the same 300 names, while seed 43
        // must give a different list.
        const QStringList names = pd::chineseNames(300, 42);
        QCOMPARE(names.size(), 300);
        // A set drops duplicates, so a size still equal to 300 means no name repeats.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 300);
        QCOMPARE(pd::chineseNames(300, 42), names);
        QVERIFY(pd::chineseNames(300, 43) != names);
        for (const QString& name : names) {
            QVERIFY2(name.size() >= 2 && name.size() <= 4, qPrintable(name));
            // Every name survives the trip through the settings and results files' code page.
            QCOMPARE(pd::fromLocal8(pd::toLocal8(name)), name);
            // The first character must lie in the CJK Unified Ideographs block, 0x4E00 to 0x9FFF.
            QVERIFY(name.at(0).unicode() >= 0x4E00 && name.at(0).unicode() <= 0x9FFF);
        }
    }

    void photosAreRepeatableBySeed()
    {
        pd::PhotoOptions options;
        // The same name, seed and options must give byte-identical JPEGs, and changing only the
        // seed from 9 to 10 must change the bytes.
        QCOMPARE(pd::makePhoto(QStringLiteral("张伟"), 9, options),
                 pd::makePhoto(QStringLiteral("张伟"), 9, options));
        QVERIFY(pd::makePhoto(QStringLiteral("张伟"), 9, options) !=
                pd::makePhoto(QStringLiteral("张伟"), 10, options));
    }

    void demoEventFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(pd::makeDemoEvent(dir.path(), 1));

        const QDir photos(dir.filePath(QStringLiteral("photo")));
        const QStringList files = photos.entryList({QStringLiteral("*.jpg")}, QDir::Files);
        // With seed 1, makeDemoEvent writes exactly 60 JPEGs into the photo subfolder.
        QCOMPARE(files.size(), 60);
        int withoutPreview = 0;
        for (const QString& file : files) {
            const QByteArray bytes = pd::readWholeFile(photos.filePath(file));
            QCOMPARE(pd::decodePicture(bytes, QSize(400, 500)).size(), QSize(400, 500));
            // Only some photos get an embedded preview, so the test bounds how many lack one, 2 to
            // 8 of 60, and each preview that is present must decode to 120 x 150.
            if (pd::embeddedPreviewOf(bytes).isEmpty())
                ++withoutPreview;
            else
                QCOMPARE(pd::decodePicture(pd::embeddedPreviewOf(bytes)).size(), QSize(120, 150));
        }
        QVERIFY2(withoutPreview >= 2 && withoutPreview <= 8,
                 qPrintable(QString::number(withoutPreview)));

        const QByteArray settings = pd::readWholeFile(dir.filePath(QStringLiteral("peizhi.a")));
        QVERIFY(settings.endsWith("\r\n"));
        // count('\n') equal to count("\r\n") means every line feed follows a carriage return, so
        // the file is CRLF throughout with no blank lines.
        QVERIFY(!settings.contains("\n\n") && settings.count('\n') == settings.count("\r\n"));
        const QStringList lines =
            pd::fromLocal8(settings).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("[zbt]"));
        QHash<QString, QString> values;
        // Section headers are skipped, so keys from every section land in one map, and a key
        // repeated in a later section replaces the earlier value.
        for (const QString& line : lines.mid(1)) {
            if (line.startsWith(QLatin1Char('[')))
                continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq > 0 demands a non-empty key before the first '='. The value is everything after
            // that '=' and may itself contain '='.
            QVERIFY2(eq > 0, qPrintable(line));
            values.insert(line.left(eq), line.mid(eq + 1));
        }
        const QList<std::pair<QString, QString>> expected{
            {QStringLiteral("特等奖"), QStringLiteral("三等奖")},
            {QStringLiteral("特等奖人数"), QStringLiteral("5")},
            {QStringLiteral("一等奖"), QStringLiteral("二等奖")},
            {QStringLiteral("一等奖人数"), QStringLiteral("3")},
            {QStringLiteral("二等奖"), QStringLiteral("一等奖")},
            {QStringLiteral("二等奖人数"), QStringLiteral("1")},
            {QStringLiteral("三等奖"), QStringLiteral("纪念奖")},
            {QStringLiteral("三等奖人数"), QStringLiteral("20")},
            {QStringLiteral("三等奖每次人数"), QStringLiteral("10")},
            {QStringLiteral("滚动速度"), QStringLiteral("30")},
            {QStringLiteral("照片图片宽"), QStringLiteral("300")},
            {QStringLiteral("照片图片高"), QStringLiteral("380")},
            {QStringLiteral("界面大小"), QStringLiteral("全屏")},
        };
        for (const auto& [key, value] : expected)
            QCOMPARE(values.value(key), value);
        QVERIFY(!values.value(QStringLiteral("zbt")).isEmpty());
        QVERIFY(!values.value(QStringLiteral("fbt")).isEmpty());
        // Exactly three prize rows are expected, so the keys for a fourth row must be absent.
        QVERIFY(!values.contains(QStringLiteral("四等奖")));
        QVERIFY(!values.contains(QStringLiteral("奖项4图片")));
        // The prize picture's place beside the photo frame (683 + 150 + 40), and a background.
        QVERIFY(lines.contains(QStringLiteral("[zweizhi]")));
        QCOMPARE(values.value(QStringLiteral("图片框_奖品左边")), QStringLiteral("873"));
        QCOMPARE(
            pd::decodePicture(pd::readWholeFile(dir.filePath(QStringLiteral("底图.jpg")))).size(),
            QSize(1920, 1080));

        // Each row's prize picture is an absolute path to a picture of that row's tier.
        for (int row = 1; row <= 3; ++row) {
            const QString path = values.value(QStringLiteral("奖项%1图片").arg(row));
            QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
            QVERIFY(!pd::decodePicture(pd::readWholeFile(path)).isNull());
        }
        // Row 1's picture is named after the value stored under the first tier key above, and row
        // 3's after the third, so the rows follow the tiers in order.
        QCOMPARE(QFileInfo(values.value(QStringLiteral("奖项1图片"))).completeBaseName(),
                 QStringLiteral("三等奖"));
        QCOMPARE(QFileInfo(values.value(QStringLiteral("奖项3图片"))).completeBaseName(),
                 QStringLiteral("一等奖"));
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString blocker = dir.filePath(QStringLiteral("file"));
        // A plain file stands where the folder would go, so creating "photo" beneath it must fail.
        QVERIFY(pd::writeWholeFile(blocker, "x"));
        // A folder cannot be made under a plain file, whoever runs the test.
        QVERIFY(pd::writePhotos(blocker + QStringLiteral("/photo"), 3, 1, pd::PhotoOptions{})
                    .isEmpty());
        // writePhotos reports that failure as an empty list, and makeDemoEvent reports it as
        // false.
        QVERIFY(!pd::makeDemoEvent(blocker, 1));
    }
};

QTEST_MAIN(TestPhotoGen)
#include "test_photogen.moc"
