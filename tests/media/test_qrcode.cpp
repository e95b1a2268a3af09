// The QR code as a picture: its size follows the code's version and the module size, every
// module is a solid square of black or white, the quiet zone is white, the three finder
// patterns sit in their corners, and different texts give different pictures. (Decoding is
// left to the phones in the room: no decoder is built here.)
#include "media/QrCode.h"

#include <QTest>

using namespace pd;

namespace {

// Module (x, y) of the picture, quiet zone included: true for black. Fails the test through
// the caller's checks when the module is not one colour.
bool moduleIsBlack(const QImage& image, int pixels, int x, int y, bool* solid)
{
    const QRgb first = image.pixel(x * pixels, y * pixels);
    for (int dy = 0; dy < pixels; ++dy) {
        for (int dx = 0; dx < pixels; ++dx) {
            if (image.pixel(x * pixels + dx, y * pixels + dy) != first)
                *solid = false;
        }
    }
    if (first != qRgb(0, 0, 0) && first != qRgb(255, 255, 255))
        *solid = false;
    return first == qRgb(0, 0, 0);
}

// The 7 x 7 finder pattern with its top-left module at (left, top): a black ring, a white
// ring, a black 3 x 3 centre.
bool isFinder(const QImage& image, int pixels, int left, int top)
{
    bool solid = true;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const int ring = std::min(std::min(x, y), std::min(6 - x, 6 - y));
            if (moduleIsBlack(image, pixels, left + x, top + y, &solid) != (ring != 1))
                return false;
        }
    }
    return solid;
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT
private slots:
    // Version 1 (21 modules) holds 14 bytes at level M, version 2 (25 modules) 26; version 10
    // (57 modules) 213.
    void picture_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("modules");
        QTest::newRow("version 1") << QByteArray("3F9A-1C0B-77E2") << 1 << 21;
        QTest::newRow("version 2, 6 pixels a module")
            << QByteArray("3F9A-1C0B-77E2-0D41-9B") << 6 << 25;
        QTest::newRow("a zero byte is data too") << QByteArray("a\0b", 3) << 3 << 21;
        QTest::newRow("version 10") << QByteArray(200, 'x') << 2 << 57;
    }
    void picture()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, pixels);
        QFETCH(int, modules);
        const QImage image = qrImage(data, pixels);
        const int side = modules + 2 * kQrQuietModules;
        QCOMPARE(image.size(), QSize(side * pixels, side * pixels));
        bool solid = true;
        int black = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const bool inQuietZone = x < kQrQuietModules || y < kQrQuietModules ||
                                         x >= side - kQrQuietModules || y >= side - kQrQuietModules;
                const bool isBlack = moduleIsBlack(image, pixels, x, y, &solid);
                QVERIFY(!(inQuietZone && isBlack));
                black += isBlack;
            }
        }
        QVERIFY2(solid, "a module is not one solid square of black or white");
        // Masking keeps a code near half black.
        QVERIFY(black > modules * modules * 3 / 10 && black < modules * modules * 7 / 10);
        const int q = kQrQuietModules;
        QVERIFY(isFinder(image, pixels, q, q));
        QVERIFY(isFinder(image, pixels, q + modules - 7, q));
        QVERIFY(isFinder(image, pixels, q, q + modules - 7));
        QVERIFY(!isFinder(image, pixels, q + modules - 7, q + modules - 7));
    }

    void differentTextsDiffer()
    {
        const QImage first = qrImage("3F9A-1C0B-77E2", 2);
        const QImage second = qrImage("3F9A-1C0B-77E3", 2);
        QCOMPARE(first.size(), second.size());
        QVERIFY(first != second);
        QCOMPARE(qrImage("3F9A-1C0B-77E2", 2), first);
    }

    void nothingToDraw()
    {
        QVERIFY(qrImage(QByteArray(), 4).isNull());
        QVERIFY(qrImage("x", 0).isNull());
        // Version 40 at level M holds 2,331 bytes.
        QVERIFY(qrImage(QByteArray(2400, 'x'), 1).isNull());
    }
};

QTEST_GUILESS_MAIN(TestQrCode)
#include "test_qrcode.moc"
