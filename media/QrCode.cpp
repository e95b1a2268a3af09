#include "media/QrCode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace pd {

namespace {

struct QrCodeDeleter
{
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QImage qrImage(const QByteArray& data, int modulePixels)
{
    if (data.isEmpty() || modulePixels < 1)
        return {};
    // Byte mode takes any bytes as they are, where the string modes would stop at a zero.
    const std::unique_ptr<QRcode, QrCodeDeleter> code(QRcode_encodeData(
        int(data.size()), reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
    if (!code)
        return {};
    const int modules = code->width + 2 * kQrQuietModules;
    const int side = modules * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int row = kQrQuietModules * modulePixels; row < side - kQrQuietModules * modulePixels;
         ++row) {
        const unsigned char* line =
            code->data + (row / modulePixels - kQrQuietModules) * code->width;
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a module's byte is its colour; the others tell its role.
            if (line[x] & 1)
                std::fill_n(pixels + (x + kQrQuietModules) * modulePixels, modulePixels,
                            qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace pd
