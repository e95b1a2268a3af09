/*
 * Builds the program's Shell over an event folder on the fake platform, and makes synthetic camera
 * photos as JPEG bytes, with or without an embedded preview.
 */
#include "bench/BenchShell.h"

#include "media/PictureDecoder.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>

namespace bench {

BenchShell::BenchShell(const QString& eventFolder, QSize screen)
{
    // The desktop's run folder, work folder and zero wait are set before the Shell is built over
    // it.
    desktop.runDir = eventFolder;
    desktop.work = QDir(eventFolder).filePath(QStringLiteral("work"));
    desktop.waitOverrideMs = 0;
    if (screen.isValid())
        desktop.screen = screen;
    shell = std::make_unique<pd::Shell>(dialogs, desktop, sound, random);
}

QByteArray cameraPhoto(QSize size, bool progressive, bool withPreview)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255 / size.width()) ^ (y & 31), (y * 255 / size.height()),
                           ((x ^ y) & 127) + 64);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    // Without a preview, the plain quality-85 JPEG is returned as written.
    if (!withPreview)
        return bytes;
    // The preview keeps the aspect ratio within previewSizeFor's size, is encoded at quality 75,
    // and is embedded in the photo's bytes.
    const QImage preview =
        image.scaled(pd::previewSizeFor(size), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pd::withEmbeddedPreview(bytes, pd::encodeJpeg(preview, 75));
}

} // namespace bench
