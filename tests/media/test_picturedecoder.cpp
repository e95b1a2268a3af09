/*
 * Tests the picture-decoding helpers against generated photos and hand-built byte strings. It
 * covers decoding to fit a frame, Exif orientation, the search for an embedded preview, truncated
 * and oversized input, and the enlarging routine. Three fixture photos are built once in
 * initTestCase and shared by the data-driven rows, while other cases build their own bytes. Qt's
 * QImageReader with auto-transform and QImage smooth scaling serve as references, and pixels are
 * compared per channel with a tolerance because JPEG encoding is lossy.
 */
#include "media/PictureDecoder.h"

#include "tools/photogen/PhotoGenerator.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

namespace {

// Encodes an image as PNG in memory to give the decoder non-JPEG bytes. The write result is not
// checked, so a failed write yields an empty array.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Builds generator options that differ from the defaults only in pixel size and in whether an
// embedded preview is written.
pd::PhotoOptions options(QSize size, bool preview)
{
    pd::PhotoOptions result;
    result.size = size;
    result.preview = preview;
    return result;
}

} // namespace

class TestPictureDecoder : public QObject
{
    Q_OBJECT
private slots:
    // A photo stored sideways shows upright: the photo itself, decoded to fit a landscape or
    // a portrait frame, and its embedded preview, which takes the photo's orientation. Qt's
    // own reading of the orientation is the reference.
    void photosShowUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("frame");
        // Exif orientations run from 1 to 8, and each is tried against a wide and a tall frame,
        // giving 16 rows.
        for (int o = 1; o <= 8; ++o) {
            QTest::addRow("orientation %d, landscape frame", o) << o << QSize(200, 100);
            QTest::addRow("orientation %d, portrait frame", o) << o << QSize(100, 200);
        }
    }
    void photosShowUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, frame);
        // Stored 400 x 200 with a colour in each quarter, so every turn and mirror shows.
        QImage stored(400, 200, QImage::Format_RGB32);
        const QRgb quarters[4] = {qRgb(230, 20, 20), qRgb(20, 200, 20), qRgb(20, 20, 230),
                                  qRgb(240, 240, 240)};
        // The quarter index is (y >= 100) * 2 + (x >= 200). For example, pixel (250, 150) gives 2
        // + 1 = 3, the light grey bottom-right quarter.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                stored.setPixel(x, y, quarters[(y >= 100) * 2 + (x >= 200)]);
        // The preview is the same picture at 80 x 40, stored unrotated, and the orientation tag is
        // written into the file, so both the photo and the preview decodes must apply it.
        const QByteArray photo = pd::withEmbeddedPreview(
            pd::encodeJpeg(stored, 95), pd::encodeJpeg(stored.scaled(80, 40), 95), 0, orientation);
        QCOMPARE(pd::exifOrientationOf(photo), orientation);

        QBuffer buffer;
        buffer.setData(photo);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reference(&buffer);
        reference.setAutoTransform(true);
        const QImage upright = reference.read();
        QVERIFY(!upright.isNull());
        // For orientations 5 to 8 the upright picture is 200 x 400, so a 200 x 100 frame expects
        // 50 x 100. For orientations 1 to 4 it is 400 x 200 and fits that frame exactly at 200 x
        // 100.
        const QSize expectedSize = upright.size().scaled(frame, Qt::KeepAspectRatio);

        const QImage shown = pd::decodePicture(photo, frame);
        QCOMPARE(shown.size(), expectedSize);
        const QByteArrayView preview = pd::embeddedPreviewOf(photo);
        QVERIFY(!preview.isEmpty());
        // The preview is decoded with the photo's orientation passed in explicitly, so it must
        // come out turned the same way as the photo.
        const QImage rolled = pd::decodePicture(preview, frame, pd::exifOrientationOf(photo));
        for (const QImage& picture : {shown, rolled}) {
            // The middle of each quarter has the reference's colour there.
            for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75),
                                     QPointF(0.75, 0.75)}) {
                // Sampling at fractions of width and height compares the same spot in pictures of
                // different sizes.
                const QRgb want =
                    upright.pixel(int(at.x() * upright.width()), int(at.y() * upright.height()));
                const QRgb got =
                    picture.pixel(int(at.x() * picture.width()), int(at.y() * picture.height()));
                const int delta = qAbs(qRed(want) - qRed(got)) + qAbs(qGreen(want) - qGreen(got)) +
                                  qAbs(qBlue(want) - qBlue(got));
                // A summed RGB difference under 90 allows for JPEG loss and scaling blur. A wrong
                // turn or mirror puts another quarter's colour at the sample and differs by far
                // more.
                QVERIFY2(delta < 90, qPrintable(QStringLiteral("%1x%2 at %3,%4: %5 against %6")
                                                    .arg(picture.width())
                                                    .arg(picture.height())
                                                    .arg(at.x())
                                                    .arg(at.y())
                                                    .arg(QColor(got).name(), QColor(want).name())));
            }
        }
    }

    // Bytes without an Exif orientation, or with a broken one, are taken as stored.
    void orientationDefaultsToAsStored_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("not a JPEG") << QByteArray("GIF89a");
        QTest::newRow("no Exif") << pd::encodeJpeg(QImage(8, 8, QImage::Format_RGB32), 80);
        // Twenty bytes keep the start marker but end inside the Exif segment, before the
        // orientation value.
        QTest::newRow("cut inside the Exif segment")
            << pd::withEmbeddedPreview(pd::encodeJpeg(QImage(8, 8, QImage::Format_RGB32), 80),
                                       pd::encodeJpeg(QImage(4, 4, QImage::Format_RGB32), 80), 0, 6)
                   .left(20);
        // 9 lies outside the valid range 1 to 8, so it must fall back to 1 like the rows above.
        QTest::newRow("orientation 9") << pd::withEmbeddedPreview(
            pd::encodeJpeg(QImage(8, 8, QImage::Format_RGB32), 80),
            pd::encodeJpeg(QImage(4, 4, QImage::Format_RGB32), 80), 0, 9);
    }
    void orientationDefaultsToAsStored()
    {
        QFETCH(QByteArray, head);
        QCOMPARE(pd::exifOrientationOf(head), 1);
    }

    void initTestCase()
    {
        // QtTest runs initTestCase before any test function and its data function, so these
        // members are filled before decodesAtShownSize_data reads them.
        m_photo = pd::makePhoto(QStringLiteral("张伟"), 3, options(QSize(400, 500), true));
        m_plainPhoto = pd::makePhoto(QStringLiteral("李娜"), 4, options(QSize(400, 500), false));
        m_bigPhoto = pd::makePhoto(QStringLiteral("王芳"), 5, options(QSize(4000, 3000), false));
        QVERIFY(!m_photo.isEmpty());
        QVERIFY(!m_plainPhoto.isEmpty());
        QVERIFY(!m_bigPhoto.isEmpty());
    }

    void decodesAtShownSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("expected"); // an invalid size: no picture

        QTest::newRow("jpeg whole") << m_photo << QSize() << QSize(400, 500);
        QTest::newRow("jpeg at half size") << m_photo << QSize(200, 250) << QSize(200, 250);
        // Fitting 400 x 500 into 500 x 400, the height limits the scale to 0.8, giving 320 x 400.
        QTest::newRow("aspect kept inside a wide frame")
            << m_photo << QSize(500, 400) << QSize(320, 400);
        // A frame larger than the photo leaves it at its stored 400 x 500.
        QTest::newRow("never enlarged") << m_plainPhoto << QSize(800, 1000) << QSize(400, 500);
        // Fitting 4000 x 3000 into 500 x 400, the width limits the scale to 0.125, giving 500 x
        // 375.
        QTest::newRow("12 MP into the photo frame")
            << m_bigPhoto << QSize(500, 400) << QSize(500, 375);
        // 64 x 48 fitted into 32 x 32 scales by 0.5 to 32 x 24.
        QTest::newRow("png, whatever its name")
            << pngOf(QImage(64, 48, QImage::Format_RGB32)) << QSize(32, 32) << QSize(32, 24);
        QTest::newRow("no bytes") << QByteArray() << QSize(500, 400) << QSize();
        QTest::newRow("text") << QByteArray("张三\r\n李四\r\n") << QSize() << QSize();
        QTest::newRow("jpeg start marker only")
            << QByteArray("\xFF\xD8\xFF", 3) << QSize() << QSize();
        // The header now claims 60000 x 60000, and the decode must return a null image whether or
        // not a frame is given.
        QTest::newRow("declares 60000 x 60000")
            << pd::withDeclaredSize(m_plainPhoto, 60000, 60000) << QSize(500, 400) << QSize();
        QTest::newRow("declares 60000 x 60000, no shown size")
            << pd::withDeclaredSize(m_plainPhoto, 60000, 60000) << QSize() << QSize();
        // 240 MP would fit in memory at an eighth, yet a claim like that is never a photo.
        // Found by fuzzing: the screen says 69 x 7, the frame inside it is 69 x 26232.
        QTest::newRow("gif whose frame outgrows its declared size")
            << QByteArray::fromBase64("R0lGODlhRQB4ZkkRXSwAAAcALAAAAAAAAAAAAAAAAAAAAAAAAAAA")
            << QSize(500, 400) << QSize(1, 400);
        // At 20000 x 12000 this is the 240 MP claim described above, and it is refused even though
        // an eighth-size decode would fit.
        QTest::newRow("declares 20000 x 12000")
            << pd::withDeclaredSize(m_plainPhoto, 20000, 12000) << QSize(500, 400) << QSize();
    }
    void decodesAtShownSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QFETCH(QSize, expected);
        const QImage image = pd::decodePicture(bytes, shown);
        // A null image must come back exactly when the expected size is invalid, and otherwise the
        // size must match. In the gif row, 69 x 26232 fitted into 500 x 400 scales by about
        // 0.0152, giving 1 x 400.
        QCOMPARE(image.isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(image.size(), expected);
    }

    void decodedPixelsMatchThePhoto()
    {
        // A scaled decode shows the same picture: compare against a full decode scaled down.
        const QImage full = pd::decodePicture(m_bigPhoto);
        QCOMPARE(full.size(), QSize(4000, 3000));
        // Converting both images to RGB32 lets pixel() be compared directly, whatever format the
        // decoder returned.
        const QImage small =
            pd::decodePicture(m_bigPhoto, QSize(500, 375)).convertToFormat(QImage::Format_RGB32);
        const QImage reference =
            full.scaled(500, 375, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        qint64 difference = 0;
        // Sampling every fifth pixel of 500 x 375 gives 100 x 75 points, the count used in the
        // mean below.
        for (int y = 0; y < 375; y += 5) {
            for (int x = 0; x < 500; x += 5) {
                const QRgb a = small.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                              qAbs(qBlue(a) - qBlue(b));
            }
        }
        // The summed difference is divided by 100 x 75 samples x 3 channels. A mean under 12 per
        // channel accepts the differences between the scaled decode and smooth scaling.
        const double meanPerChannel = double(difference) / (100.0 * 75.0 * 3.0);
        QVERIFY2(meanPerChannel < 12.0, qPrintable(QString::number(meanPerChannel)));
    }

    void truncatedJpeg_data()
    {
        QTest::addColumn<int>("cutPermille");
        QTest::addColumn<bool>("showsPart");
        // The cut length is the file size times cutPermille over 1000. So 5 keeps half a percent
        // of the file, ending inside the header, and 999 drops only the tail where the end marker
        // sits.
        QTest::newRow("inside the header") << 5 << false;
        QTest::newRow("a tenth of the data") << 100 << true;
        QTest::newRow("half") << 500 << true;
        QTest::newRow("end marker missing") << 999 << true;
    }
    void truncatedJpeg()
    {
        QFETCH(int, cutPermille);
        QFETCH(bool, showsPart);
        const QByteArray cut = m_plainPhoto.left(m_plainPhoto.size() * cutPermille / 1000);
        for (const QSize shown : {QSize(), QSize(200, 250)}) {
            // What arrived is shown, at the size the whole picture would have had.
            const QImage image = pd::decodePicture(cut, shown);
            // A cut inside the header gives a null image. Longer cuts still give a picture, at the
            // frame size, or at the full 400 x 500 when no frame is given.
            QCOMPARE(!image.isNull(), showsPart);
            if (showsPart)
                QCOMPARE(image.size(), shown.isValid() ? shown : QSize(400, 500));
        }
    }

    void embeddedPreview_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray plain =
            pd::makePhoto(QStringLiteral("陈静"), 8, options(QSize(400, 500), false));
        // A 120 x 150 dark cyan JPEG at quality 75 is the preview embedded in the rows below.
        QImage thumbImage(QSize(120, 150), QImage::Format_RGB32);
        thumbImage.fill(Qt::darkCyan);
        const QByteArray thumb = pd::encodeJpeg(thumbImage, 75);
        const QByteArray withPreview = pd::withEmbeddedPreview(plain, thumb);

        // The preview is returned from its start marker up to, but not including, its closing 0xFF
        // 0xD9, hence chopped(2).
        QTest::newRow("preview found") << withPreview << thumb.chopped(2);
        QTest::newRow("head cut after the preview")
            << withPreview.left(withPreview.indexOf(thumb) + thumb.size()) << thumb.chopped(2);
        QTest::newRow("start marker only at 0") << plain << QByteArray();
        // Cutting halfway through the preview leaves a start marker with no end marker, which
        // yields nothing.
        QTest::newRow("no end marker")
            << withPreview.left(withPreview.indexOf(thumb) + thumb.size() / 2) << QByteArray();
        // In these three rows, a preview that starts past, or ends past, 56000 bytes into the file
        // is not found, while one ending 200 bytes short of that mark is.
        QTest::newRow("preview past 56000 bytes")
            << pd::withEmbeddedPreview(plain, thumb, 60000) << QByteArray();
        QTest::newRow("preview ends past 56000 bytes")
            << pd::withEmbeddedPreview(plain, thumb, 56000 - int(thumb.size()) / 2) << QByteArray();
        QTest::newRow("preview ends just inside 56000 bytes")
            << pd::withEmbeddedPreview(plain, thumb, 56000 - int(thumb.size()) - 200)
            << thumb.chopped(2);
        // The search for a start pair begins at byte 3, so the pair at byte 2 is skipped and
        // nothing is found. In the next row a pair at byte 3 gives FF D8 11, up to the end marker.
        QTest::newRow("pair at the third byte is the file's own")
            << QByteArray("\xFF\xD8\xFF\xD8\x11\xFF\xD9", 7) << QByteArray();
        QTest::newRow("pair at the fourth byte counts")
            << QByteArray("\x00\x00\x00\xFF\xD8\x11\xFF\xD9", 8) << QByteArray("\xFF\xD8\x11", 3);
        // An end marker straight after the start pair gives a two-byte preview holding only FF D8.
        QTest::newRow("end marker right after the start")
            << QByteArray("\xFF\xD8\xE0\xFF\xD8\xFF\xD9", 7) << QByteArray("\xFF\xD8", 2);
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void embeddedPreview()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, expected);
        QCOMPARE(pd::embeddedPreviewOf(head).toByteArray(), expected);
    }

    void generatedPreviewDecodesAsTheRollPicture()
    {
        // Both a small photo and a 12 MP one must carry a preview that decodes at the size
        // previewSizeFor gives.
        for (const QSize size : {QSize(400, 500), QSize(4000, 3000)}) {
            const QByteArray photo = pd::makePhoto(QStringLiteral("周杰"), 11, options(size, true));
            // Only the first kPreviewSearchBytes bytes are searched, so the generator must place
            // the preview within that head.
            const QByteArrayView preview = pd::embeddedPreviewOf(
                QByteArrayView(photo).first(qMin(photo.size(), pd::kPreviewSearchBytes)));
            QVERIFY(!preview.isEmpty());
            QCOMPARE(pd::decodePicture(preview).size(), pd::previewSizeFor(size));
            // The preview is part of the file, not a copy of it: the full photo still decodes.
            QCOMPARE(pd::decodePicture(photo).size(), size);
        }
    }

    // The roll's own enlarging agrees with Qt's smooth scaling, pixel for pixel within rounding.
    void enlargesLikeSmoothScaling_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("roll preview") << QSize(320, 240) << QSize(500, 375) << QImage::Format_RGB32;
        QTest::newRow("odd sizes") << QSize(33, 17) << QSize(301, 97) << QImage::Format_RGB32;
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(9, 5) << QImage::Format_RGB32;
        QTest::newRow("one column") << QSize(1, 40) << QSize(7, 80) << QImage::Format_RGB32;
        QTest::newRow("grey") << QSize(40, 30) << QSize(100, 75) << QImage::Format_Grayscale8;
        QTest::newRow("translucent")
            << QSize(40, 30) << QSize(100, 75) << QImage::Format_ARGB32_Premultiplied;
    }

    void enlargesLikeSmoothScaling()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QImage::Format, format);
        // Pixels are set in ARGB32 and then converted, so every format row starts from the same
        // pattern.
        QImage source(from, QImage::Format_ARGB32);
        quint32 noise = 12345;
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                // A linear congruential step fills the green channel with noise, while red and
                // blue follow x and y.
                noise = noise * 1103515245u + 12345u;
                const int alpha =
                    format == QImage::Format_ARGB32_Premultiplied ? int(noise >> 24) | 0x40 : 255;
                source.setPixel(x, y,
                                qRgba(x * 7 & 255, int(noise >> 16) & 255, y * 5 & 255, alpha));
            }
        }
        source = source.convertToFormat(format);
        QImage mine;
        QVERIFY(pd::enlargePictureInto(source, to, mine));
        QCOMPARE(mine.size(), to);
        // Qt's result is converted to the format enlargePictureInto chose, so pixel() compares
        // like with like.
        const QImage qts = source.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(mine.format());
        int worst = 0;
        for (int y = 0; y < to.height(); ++y) {
            for (int x = 0; x < to.width(); ++x) {
                const QRgb a = mine.pixel(x, y);
                const QRgb b = qts.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        // The worst difference in any single channel, over all pixels, must be at most 3.
        QVERIFY2(worst <= 3, qPrintable(QStringLiteral("channels differ by %1").arg(worst)));
    }

    void enlargeEdgeCases()
    {
        // A canvas large enough is written in place, in its top-left corner.
        QImage source(4, 3, QImage::Format_RGB32);
        source.fill(qRgb(10, 200, 30));
        QImage canvas(50, 40, QImage::Format_RGB32);
        canvas.fill(qRgb(1, 2, 3));
        // The bits pointer is recorded so the next check can show the canvas was written without
        // reallocation.
        const uchar* bits = canvas.constBits();
        QVERIFY(pd::enlargePictureInto(source, QSize(20, 15), canvas));
        QCOMPARE(canvas.constBits(), bits);
        // (19, 14) is the last pixel inside the 20 x 15 target, and (20, 15) lies outside it and
        // keeps the fill colour.
        QCOMPARE(canvas.pixel(19, 14), qRgb(10, 200, 30));
        QCOMPARE(canvas.pixel(20, 15), qRgb(1, 2, 3));
        // A shared canvas is not written through: the other holder keeps its pixels.
        const QImage other = canvas;
        QImage black(10, 8, QImage::Format_RGB32);
        black.fill(Qt::black);
        // other shares canvas's pixels, so this call must detach before writing or other's pixel
        // would turn black.
        QVERIFY(pd::enlargePictureInto(black, QSize(20, 15), canvas));
        QCOMPARE(other.pixel(19, 14), qRgb(10, 200, 30));
        QCOMPARE(canvas.pixel(19, 14), qRgb(0, 0, 0));
        // Nothing to enlarge, or nowhere to: the canvas is left alone.
        QVERIFY(!pd::enlargePictureInto(QImage(), QSize(20, 15), canvas));
        // A zero width counts as nowhere to enlarge into. Both calls return false, and canvas
        // keeps its black pixel.
        QVERIFY(!pd::enlargePictureInto(black, QSize(0, 15), canvas));
        QCOMPARE(canvas.pixel(19, 14), qRgb(0, 0, 0));
    }

private:
    // Built in initTestCase: m_photo is 400 x 500 with an embedded preview, m_plainPhoto is 400 x
    // 500 without one, and m_bigPhoto is 4000 x 3000 without one.
    QByteArray m_photo;
    QByteArray m_plainPhoto;
    QByteArray m_bigPhoto;
};

QTEST_MAIN(TestPictureDecoder)
#include "test_picturedecoder.moc"
