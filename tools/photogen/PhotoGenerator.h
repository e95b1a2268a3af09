// Demo photos of participants, drawn by the program itself: a face-like figure with
// shoulders on a coloured background, the participant's name written on it. Everything is
// deterministic by seed so that tests and benchmarks get the same bytes every time.
#pragma once

#include "media/PictureDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pd {

struct PhotoOptions
{
    QSize size{400, 500};
    // Most camera photos carry a small preview in their Exif segment; the roll shows it.
    bool preview = true;
    // Film grain (0 = none): photographs with grain compress and decode like real ones.
    int grain = 6;
    int quality = 85;
    // An Exif segment as a phone writes one without a preview: the orientation and a maker's
    // note of some tens of kilobytes before the picture.
    bool exif = false;
};

// A phone's photo as the roll meets it at a first start: 12 megapixels, sensor noise (4 to
// 5 MB), Exif without an embedded preview.
PhotoOptions phonePhotoOptions();

// A common Chinese name (surname and given name), the same for the same seed.
QString chineseNameFor(quint32 seed);
// Distinct names for count participants, deterministic by seed.
QStringList chineseNames(int count, quint32 seed);

// The portrait picture of a participant.
QImage portraitImage(const QString& name, quint32 seed, QSize size, int grain = 0);
// A picture of a prize (a wrapped gift) labelled with the tier's name.
QImage prizeImage(const QString& tierName, quint32 seed, QSize size);

// The size of the embedded preview of a photo of the given size (about 160 x 120, aspect
// kept).
QSize previewSizeFor(QSize photoSize);
// The JPEG with the size its first frame header (SOF0) at or after byte from declares set to
// width x height, its pixels unchanged: a photo that lies about its size, so that tests see
// the readers look at the claim before allocating. Empty when there is no such header.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height, qsizetype from = 0);

// The bytes of one participant's photo.
QByteArray makePhoto(const QString& name, quint32 seed, const PhotoOptions& options);
// Writes count photos "<name>.jpg" into folder (created when missing). Photos whose index
// is in withoutPreview carry no preview whatever options.preview says. Returns the paths
// written, or an empty list when a file could not be written.
QStringList writePhotos(const QString& folder, int count, quint32 seed, const PhotoOptions& options,
                        const QList<int>& withoutPreview = {});

// A festive background for the demo event: deep red with a warm glow, gold light and confetti.
QImage festiveBackground(QSize size, quint32 seed);

// Prepares a whole demo event folder that looks like a finished event on a screen of the given
// size: photo/ with about 60 participants (a few without preview), prizes/ with three prize
// pictures, the background picture 底图.jpg and the settings file peizhi.a, with a photo
// frame sized for the screen and the prize picture (its name above it) stored beside the
// frame. Returns false when something could not be written.
bool makeDemoEvent(const QString& folder, quint32 seed, QSize screen = QSize(1366, 768));
// The settings file bytes of the demo event (GB18030, CR LF lines).
QByteArray demoSettings(const QString& prizeFolder, QSize screen = QSize(1366, 768));

} // namespace pd
