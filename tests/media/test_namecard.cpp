// Name cards as the roll and the Stop see them: a portrait JPEG whose embedded preview the
// roll finds in its first bytes; written beside existing photos without touching them, and
// stopped when the operator cancels or the folder refuses them.
#include "media/NameCard.h"

#include "data/FileIo.h"
#include "media/PictureDecoder.h"

#include <QDir>
#include <QFile>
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
        QCOMPARE(readWholeFile(dir.filePath(u"张三.jpg"_s)), QByteArray("the operator's own photo"));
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
};

QTEST_MAIN(TestNameCard)
#include "test_namecard.moc"
