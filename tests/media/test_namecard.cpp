// Name cards as the roll and the Stop see them: a portrait JPEG whose embedded preview the
// roll finds in its first bytes; written beside existing photos without touching them, and
// stopped when the operator cancels or the folder refuses them. A card cut short by a power
// cut, and an empty file, are known as no photo yet and made again; any other photo stays.
#include "media/NameCard.h"

#include "data/FileIo.h"
#include "data/PhotoFolderScan.h"
#include "data/Text.h"
#include "media/PictureDecoder.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;

class TestNameCard : public QObject
{
    Q_OBJECT
private slots:
    void cardIsAPortraitWithAnEmbeddedPreview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::newRow("short name and department") << u"张三"_s << u"销售部"_s;
        QTest::newRow("no department") << u"欧阳娜娜"_s << QString();
        QTest::newRow("a very long name") << QString(80, u'张') << u"研发中心第一事业部"_s;
    }
    void cardIsAPortraitWithAnEmbeddedPreview()
    {
        QFETCH(QString, name);
        QFETCH(QString, department);
        NameCardMaker maker;
        const QByteArray card = maker.jpeg(name, department);
        QVERIFY(!card.isEmpty());
        const QImage picture = decodePicture(card);
        QCOMPARE(picture.size(), QSize(600, 800));
        // The roll reads only the first bytes of a photo and shows the preview found there.
        const QByteArrayView preview = embeddedPreviewOf(
            QByteArrayView(card).first(qMin<qsizetype>(card.size(), kPreviewSearchBytes)));
        QVERIFY(!preview.isEmpty());
        QCOMPARE(decodePicture(preview).size(), QSize(120, 160));
        // The name is drawn: the card differs from one of another name.
        QVERIFY(maker.image(name, department) != maker.image(name + u"乙"_s, department));
    }

    // Existing photos are never replaced; Cancel stops after the card in hand; the
    // counts say what happened.
    void writesBesideExistingPhotosAndStopsOnCancel()
    {
        QTemporaryDir dir;
        QFile kept(dir.filePath(u"张三.jpg"_s));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("the operator's own photo");
        kept.close();
        const QList<PlannedCard> cards = {{u"张三"_s, u"张三"_s, {}, {}},
                                          {u"李四"_s, u"李四"_s, u"研发部"_s, {}},
                                          {u"王五"_s, u"王五"_s, {}, {}},
                                          {u"赵六"_s, u"赵六"_s, {}, {}}};
        QList<int> seen;
        const CardRun run = writeNameCards(cards, dir.path(), [&seen](int done, int total) {
            seen << done;
            return !(done == 3 && total == 4);
        });
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3}));
        QVERIFY(run.cancelled);
        QVERIFY(!run.failed);
        QCOMPARE(run.made, 2);
        QCOMPARE(run.existed, 1);
        QCOMPARE(run.cards.size(), 2);
        QCOMPARE(run.cards[0].fileName, u"李四.jpg"_s);
        QCOMPARE(run.cards[0].size, QFileInfo(dir.filePath(u"李四.jpg"_s)).size());
        QCOMPARE(readWholeFile(dir.filePath(u"张三.jpg"_s)),
                 QByteArray("the operator's own photo"));
        QCOMPARE(decodePicture(readWholeFile(dir.filePath(u"李四.jpg"_s))).size(), QSize(600, 800));
        QVERIFY(QFile::exists(dir.filePath(u"王五.jpg"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"赵六.jpg"_s)));
        // No half-written files stay behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void aFolderThatRefusesCardsStopsTheRun()
    {
        QTemporaryDir dir;
        const CardRun run =
            writeNameCards({{u"李四"_s, u"李四"_s, {}, {}}, {u"王五"_s, u"王五"_s, {}, {}}},
                           dir.filePath(u"no-such-folder"_s));
        QVERIFY(run.failed);
        QCOMPARE(run.made, 0);
    }

    // What the folder holds, as an import sees it: a card cut anywhere short of its end and
    // an empty file hold no photo yet; a whole card, a camera photo however damaged and a
    // card renamed by hand to .jpeg are photos; other pictures are listed as unused.
    void knowsWhatHoldsNoPhotoYet()
    {
        QTemporaryDir dir;
        const QByteArray card = NameCardMaker().jpeg(u"王五"_s, {});
        QVERIFY(card.startsWith(nameCardHead()));
        PhotoOptions options;
        options.size = QSize(120, 150);
        const QByteArray photo = makePhoto(u"赵六"_s, 3, options);
        const QList<std::pair<QString, QByteArray>> files = {
            {u"空.jpg"_s, {}},
            {u"头.jpg"_s, card.first(10)},
            {u"半.JPG"_s, card.first(card.size() / 2)},
            {u"尾.jpeg"_s, card.first(card.size() - 1)},
            {u"全.jpeg"_s, card},
            {u"照片.jpg"_s, photo.first(photo.size() / 2)},
            {u"小.jpg"_s, "x"},
            {u"合影.PNG"_s, "png"},
            {u"a.heic"_s, "heic"},
            {u"b.tiff"_s, "tiff"},
            {u"说明.txt"_s, "text"}};
        for (const auto& [name, bytes] : files)
            QVERIFY(writeWholeFile(dir.filePath(name), bytes));
        const PhotoFolderScan scan = scanPhotoFolder(dir.path());
        QStringList photos = scan.photoNames;
        photos.sort();
        QCOMPARE(photos, (QStringList{u"全"_s, u"小"_s, u"照片"_s}));
        QStringList unfinished = scan.unfinished.values();
        unfinished.sort();
        QCOMPARE(unfinished, (QStringList{u"半.JPG"_s, u"头.jpg"_s, u"尾.jpeg"_s, u"空.jpg"_s}));
        QCOMPARE(scan.unfinished.value(nameKey(u"半"_s)), u"半.JPG"_s);
        QCOMPARE(scan.unusedPictures, (QStringList{u"a.heic"_s, u"b.tiff"_s, u"合影.PNG"_s}));
    }

    // A card planned in the place of a file with no photo replaces it, under its own name
    // or another spelling's, only while the file still holds none.
    void replacesOnlyWhatHoldsNoPhotoYet()
    {
        QTemporaryDir dir;
        const QByteArray card = NameCardMaker().jpeg(u"王五"_s, {});
        QVERIFY(writeWholeFile(dir.filePath(u"王五.jpg"_s), card.first(card.size() / 3)));
        QVERIFY(writeWholeFile(dir.filePath(u"李四.JPG"_s), {}));
        QVERIFY(writeWholeFile(dir.filePath(u"赵六.jpg"_s), "the operator's photo, just put"));
        const CardRun run = writeNameCards({{u"王五"_s, u"王五"_s, {}, u"王五.jpg"_s},
                                            {u"李四"_s, u"李四"_s, {}, u"李四.JPG"_s},
                                            {u"赵六"_s, u"赵六"_s, {}, u"赵六.jpg"_s}},
                                           dir.path());
        QCOMPARE(run.made, 2);
        QCOMPARE(run.existed, 1);
        QCOMPARE(decodePicture(readWholeFile(dir.filePath(u"王五.jpg"_s))).size(), QSize(600, 800));
        QVERIFY(!holdsNoPhotoYet(dir.filePath(u"王五.jpg"_s)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"李四.jpg"_s, u"王五.jpg"_s, u"赵六.jpg"_s}));
        QCOMPARE(readWholeFile(dir.filePath(u"赵六.jpg"_s)),
                 QByteArray("the operator's photo, just put"));
    }
};

QTEST_MAIN(TestNameCard)
#include "test_namecard.moc"
