// Pictures decoded at the size they are shown. JPEG scaling inside the decoder (1/2, 1/4,
// 1/8) is several times faster than a full decode and keeps a 48-megapixel photo from
// needing more memory than the image allocator allows.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace pd {

// Pictures declaring more pixels than this are refused before any pixel is allocated.
inline constexpr qint64 kMaxDeclaredPixels = 200'000'000;
// The roll reads at most this many bytes of a photo to find its embedded preview.
inline constexpr qsizetype kPreviewSearchBytes = 56000;

// Decodes bytes of any format Qt reads, upright: a phone photo stored sideways with an Exif
// orientation is turned as its orientation says. With a valid shownSize the upright picture is
// decoded to fit within it (aspect ratio kept, never enlarged); without one it is decoded
// whole. orientation 1 to 8 overrides what the bytes say (an embedded preview carries no
// orientation of its own: it takes its photo's). Bytes that do not decode, and pictures of
// absurd declared size, give a null image.
QImage decodePicture(QByteArrayView bytes, QSize shownSize = {}, int orientation = 0);

// Decodes a picture that will be stretched over an area (the background): large enough to
// cover the whole area in both directions (never enlarged), so that it stays sharp there.
QImage decodePictureToCover(QByteArrayView bytes, QSize area);

// The upright size a picture's bytes declare (its first bytes are enough for a JPEG); invalid
// when they declare none.
QSize pictureSizeOf(QByteArrayView bytes);

// Whether a JPEG's first bytes declare a progressive picture, which decodes several times
// slower than a baseline one of the same size.
bool isProgressiveJpeg(QByteArrayView head);

// The Exif orientation (1 to 8) a JPEG's first bytes declare; 1 when they declare none.
int exifOrientationOf(QByteArrayView head);

// The embedded preview of a photo, found in its first bytes (at most kPreviewSearchBytes of
// head are searched): from the first FF D8 at or after the fourth byte up to, not including,
// the first FF D9 after it. Empty when either marker is missing; the caller then shows the
// whole file. The result points into head.
QByteArrayView embeddedPreviewOf(QByteArrayView head);

// The picture enlarged to exactly size with bilinear filtering, all on the calling thread
// (Qt's own smooth scaling hands the rows of a large result to a pool of threads, and waking
// them costs more than enlarging a roll preview), written into the top-left corner of canvas.
// The canvas is made anew only when it is too small, of another format or shared: a picture
// box enlarging a new preview every tick then allocates nothing. Returns false, leaving
// canvas alone, for a null picture or an empty size.
bool enlargePictureInto(const QImage& picture, QSize size, QImage& canvas);

// A picture as JPEG bytes (optimised Huffman tables, so small previews stay small); empty on
// failure.
QByteArray encodeJpeg(const QImage& image, int quality);

// Inserts an APP1 "Exif" segment after the start marker of jpeg: a minimal little-endian
// TIFF whose IFD1 names previewJpeg as its JPEG thumbnail. paddingBefore > 0 first inserts
// a comment segment of that many filler bytes (to push the preview far into the file).
// Returns the input unchanged when it is not a JPEG or the preview does not fit a segment.
// orientation is the Exif orientation written into IFD0 (1: as stored; 6: a phone held
// upright, stored turned a quarter to the left).
QByteArray withEmbeddedPreview(const QByteArray& jpeg, const QByteArray& previewJpeg,
                               int paddingBefore = 0, int orientation = 1);

} // namespace pd
