#include "media/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pd {

namespace {

qsizetype indexOfPair(QByteArrayView bytes, char first, char second, qsizetype from)
{
    const char pair[2] = {first, second};
    return bytes.indexOf(QByteArrayView(pair, 2), from);
}

// The Exif orientations as Qt's transformations: 2 mirrored, 3 turned half round, 4 flipped,
// 5 to 8 turned a quarter (with a mirror or flip for 5 and 7).
QImageIOHandler::Transformations transformationOf(int orientation)
{
    using T = QImageIOHandler::Transformation;
    switch (orientation) {
    case 2:
        return T::TransformationMirror;
    case 3:
        return T::TransformationRotate180;
    case 4:
        return T::TransformationFlip;
    case 5:
        return T::TransformationFlipAndRotate90;
    case 6:
        return T::TransformationRotate90;
    case 7:
        return T::TransformationMirrorAndRotate90;
    case 8:
        return T::TransformationRotate270;
    default:
        return T::TransformationNone;
    }
}

QImage transformed(QImage image, QImageIOHandler::Transformations t)
{
    if (t == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    if (t == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(t.testFlag(QImageIOHandler::TransformationMirror),
                                      t.testFlag(QImageIOHandler::TransformationFlip));
    if (t.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

quint32 readNumber(QByteArrayView b, qsizetype at, int bytes, bool bigEndian)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i) {
        const quint32 byte = quint8(b[at + (bigEndian ? i : bytes - 1 - i)]);
        v = (v << 8) | byte;
    }
    return v;
}

// Walks the segments in front of a JPEG's picture data: visit(marker, at, length) for each, at
// the marker's offset with the segment's length field, until visit answers false, the scan
// starts, the bytes end or something that is not a segment comes.
template <typename Visit> void walkJpegSegments(QByteArrayView head, Visit visit)
{
    if (head.size() < 4 || quint8(head[0]) != 0xFF || quint8(head[1]) != 0xD8)
        return;
    qsizetype at = 2;
    while (at + 4 <= head.size() && quint8(head[at]) == 0xFF) {
        const int marker = quint8(head[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            return;
        const qsizetype length = readNumber(head, at + 2, 2, true);
        if (length < 2 || !visit(marker, at, length))
            return;
        at += 2 + length;
    }
}

// The orientation an "Exif" segment (at the offset at, with its length field) declares: 1 to
// 8, or 0 when the segment is not Exif data.
int orientationInExif(QByteArrayView head, qsizetype at, qsizetype length)
{
    const qsizetype body = at + 4;
    if (body + 14 > head.size() || head.sliced(body, 6) != QByteArrayView("Exif\0\0", 6))
        return 0;
    const qsizetype tiff = body + 6;
    const qsizetype end = qMin(head.size(), at + 2 + length);
    const bool big = head[tiff] == 'M';
    if (!big && head[tiff] != 'I')
        return 1;
    const qsizetype ifd = tiff + readNumber(head, tiff + 4, 4, big);
    if (ifd < tiff || ifd + 2 > end)
        return 1;
    const int entries = int(readNumber(head, ifd, 2, big));
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = ifd + 2 + 12 * qsizetype(i);
        if (entry + 12 > end)
            return 1;
        if (readNumber(head, entry, 2, big) == 0x0112) {
            const int value = int(readNumber(head, entry + 8, 2, big));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// A reader over bytes that it borrows without copying them (QBuffer needs a QByteArray).
class BorrowedReader final
{
public:
    explicit BorrowedReader(QByteArrayView bytes)
        : m_data(QByteArray::fromRawData(bytes.data(), bytes.size()))
    {
        m_buffer.setData(m_data);
        if (!bytes.isEmpty() && m_buffer.open(QIODevice::ReadOnly))
            m_reader.setDevice(&m_buffer);
    }
    // Null when there is nothing to read.
    QImageReader* reader() { return m_reader.device() ? &m_reader : nullptr; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QImageReader m_reader;
};

void appendLe16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendLe32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendIfdEntry(QByteArray& out, quint16 tag, quint16 type, quint32 value)
{
    appendLe16(out, tag);
    appendLe16(out, type);
    appendLe32(out, 1);
    if (type == 3) { // SHORT: the value sits left-aligned in the four value bytes
        appendLe16(out, quint16(value));
        appendLe16(out, 0);
    } else {
        appendLe32(out, value);
    }
}

void appendSegment(QByteArray& out, char marker, const QByteArray& payload)
{
    const int length = int(payload.size()) + 2;
    out.append(char(0xFF));
    out.append(marker);
    out.append(char((length >> 8) & 0xFF));
    out.append(char(length & 0xFF));
    out.append(payload);
}

} // namespace

int exifOrientationOf(QByteArrayView head)
{
    int orientation = 1;
    walkJpegSegments(head, [&](int marker, qsizetype at, qsizetype length) {
        if (marker != 0xE1)
            return true;
        const int found = orientationInExif(head, at, length);
        if (found == 0)
            return true;
        orientation = found;
        return false;
    });
    return orientation;
}

bool isProgressiveJpeg(QByteArrayView head)
{
    bool progressive = false;
    walkJpegSegments(head, [&](int marker, qsizetype, qsizetype) {
        // The first frame header tells: SOF2, 6, 10 and 14 are progressive; the others, and
        // the huffman and arithmetic tables between them (C4, C8, CC), are not.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        progressive =
            frame && (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE);
        return !frame;
    });
    return progressive;
}

QImage decodePicture(QByteArrayView bytes, QSize shownSize, int orientation)
{
    BorrowedReader borrowed(bytes);
    if (!borrowed.reader())
        return {};
    QImageReader& reader = *borrowed.reader();
    // The turn is applied here rather than by the reader, so that the embedded preview and
    // the photo itself are turned by the same code.
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations turn = transformationOf(
        orientation >= 1 && orientation <= 8 ? orientation : exifOrientationOf(bytes));
    const bool quarter = turn.testFlag(QImageIOHandler::TransformationRotate90);

    // The reader's sizes are those stored, before the turn.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return {};
    if (qint64(declared.width()) * declared.height() > kMaxDeclaredPixels)
        return {};
    const QSize upright = quarter ? declared.transposed() : declared;

    if (shownSize.isValid() && !shownSize.isEmpty() &&
        (upright.width() > shownSize.width() || upright.height() > shownSize.height())) {
        const QSize fitted = upright.scaled(shownSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(quarter ? fitted.transposed() : fitted);
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    image = transformed(std::move(image), turn);
    // A file may declare one size and hold a larger picture (a GIF whose frame outgrows its
    // screen); what it holds is fitted all the same.
    if (shownSize.isValid() && !shownSize.isEmpty() &&
        (image.width() > shownSize.width() || image.height() > shownSize.height()))
        image = image.scaled(shownSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QSize pictureSizeOf(QByteArrayView bytes)
{
    BorrowedReader borrowed(bytes);
    if (!borrowed.reader())
        return {};
    QSize declared = borrowed.reader()->size();
    if (!declared.isValid() || declared.isEmpty())
        return {};
    if (transformationOf(exifOrientationOf(bytes))
            .testFlag(QImageIOHandler::TransformationRotate90))
        declared.transpose();
    return declared;
}

QImage decodePictureToCover(QByteArrayView bytes, QSize area)
{
    if (bytes.isEmpty() || area.isEmpty())
        return decodePicture(bytes);
    const QSize declared = pictureSizeOf(bytes);
    if (!declared.isValid())
        return {};
    // Fitting within the covering size decodes exactly to it.
    return decodePicture(bytes, declared.scaled(area, Qt::KeepAspectRatioByExpanding));
}

QByteArrayView embeddedPreviewOf(QByteArrayView head)
{
    head = head.first(qMin(head.size(), kPreviewSearchBytes));
    const qsizetype start = indexOfPair(head, char(0xFF), char(0xD8), 3);
    if (start < 0)
        return {};
    const qsizetype end = indexOfPair(head, char(0xFF), char(0xD9), start);
    if (end < 0)
        return {};
    return head.sliced(start, end - start);
}

} // namespace pd

namespace pd {

namespace {

// Blends two pixels of four 8-bit channels, w/256 of b.
inline quint32 blend(quint32 a, quint32 b, quint32 w)
{
    const quint32 v = 256 - w;
    const quint32 rb = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const quint32 ag = (((a >> 8) & 0xFF00FF) * v + ((b >> 8) & 0xFF00FF) * w) & 0xFF00FF00;
    return rb | ag;
}

#if defined(__SSE2__)
// Four pixels of a blended with b: each channel a*(256-w) + b*w over 256, in 16-bit lanes
// (below 65536). wLow and wHigh hold the weight of b for pixels 0-1 and 2-3, four lanes each.
inline __m128i blend4(__m128i a, __m128i b, __m128i wLow, __m128i wHigh)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(full, wLow)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wLow)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(full, wHigh)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wHigh)),
        8);
    return _mm_packus_epi16(lo, hi);
}
#endif

// Most of an enlargement's time is spent in the two loops below, so on x86 four pixels are
// blended at once (SSE2 is part of every x86-64); the results are the same to the bit.

// out = top blended with w/256 of bottom, for count pixels.
void blendRows(const quint32* top, const quint32* bottom, quint32 w, quint32* out, int count)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i weight = _mm_set1_epi16(short(w));
    for (; x + 4 <= count; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), blend4(a, b, weight, weight));
    }
#endif
    for (; x < count; ++x)
        out[x] = blend(top[x], bottom[x], w);
}

// One source row widened: out[x] blends in[first[x]] with weight[x]/256 of the pixel after it
// (the row's last pixel has none after it and stands for itself).
void widenRow(const quint32* in, int last, const int* first, const quint32* weight, quint32* out,
              int count)
{
    const auto next = [&](int x) { return in[std::min(first[x] + 1, last)]; };
    int x = 0;
#if defined(__SSE2__)
    const auto lanes = [&](int i) {
        return _mm_set_epi16(short(weight[i + 1]), short(weight[i + 1]), short(weight[i + 1]),
                             short(weight[i + 1]), short(weight[i]), short(weight[i]),
                             short(weight[i]), short(weight[i]));
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i a = _mm_set_epi32(int(in[first[x + 3]]), int(in[first[x + 2]]),
                                        int(in[first[x + 1]]), int(in[first[x]]));
        const __m128i b =
            _mm_set_epi32(int(next(x + 3)), int(next(x + 2)), int(next(x + 1)), int(next(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), blend4(a, b, lanes(x), lanes(x + 2)));
    }
#endif
    for (; x < count; ++x)
        out[x] = blend(in[first[x]], next(x), weight[x]);
}

// For each of count destination positions over a source of length from: the first source
// position and the weight (of 256) of the next, sampling at pixel centres.
void samplePositions(int from, int count, std::vector<int>& first, std::vector<quint32>& weight)
{
    first.resize(size_t(count));
    weight.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qint64 centre = ((2 * qint64(i) + 1) * from * 256) / (2 * qint64(count)) - 128;
        if (centre <= 0) {
            first[size_t(i)] = 0;
            weight[size_t(i)] = 0;
        } else if (centre >= qint64(from - 1) * 256) {
            first[size_t(i)] = from - 1;
            weight[size_t(i)] = 0;
        } else {
            first[size_t(i)] = int(centre >> 8);
            weight[size_t(i)] = quint32(centre & 255);
        }
    }
}

} // namespace

bool enlargePictureInto(const QImage& picture, QSize size, QImage& canvas)
{
    if (picture.isNull() || size.isEmpty())
        return false;
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage source = picture.convertToFormat(format);
    if (canvas.format() != format || canvas.width() < size.width() ||
        canvas.height() < size.height() || !canvas.isDetached()) {
        canvas = QImage(size, format);
        if (canvas.isNull())
            return false;
    }
    std::vector<int> x0;
    std::vector<quint32> xw;
    std::vector<int> y0;
    std::vector<quint32> yw;
    samplePositions(source.width(), size.width(), x0, xw);
    samplePositions(source.height(), size.height(), y0, yw);
    // Each source row is widened once into one of two row buffers; each result row is then a
    // blend of two widened rows.
    const int width = size.width();
    const int lastX = source.width() - 1;
    const int lastY = source.height() - 1;
    std::vector<quint32> rows[2] = {std::vector<quint32>(size_t(width)),
                                    std::vector<quint32>(size_t(width))};
    int rowHeld[2] = {-1, -1};
    const auto widened = [&](int sourceRow) -> const quint32* {
        for (int i = 0; i < 2; ++i)
            if (rowHeld[i] == sourceRow)
                return rows[i].data();
        // Replace the buffer not holding the row just below: rows are asked for in order.
        const int slot = rowHeld[0] == sourceRow - 1 ? 1 : 0;
        quint32* out = rows[slot].data();
        widenRow(reinterpret_cast<const quint32*>(source.constScanLine(sourceRow)), lastX,
                 x0.data(), xw.data(), out, width);
        rowHeld[slot] = sourceRow;
        return out;
    };
    for (int y = 0; y < size.height(); ++y) {
        const int first = y0[size_t(y)];
        const quint32* top = widened(first);
        const quint32* bottom = widened(std::min(first + 1, lastY));
        const quint32 wy = yw[size_t(y)];
        blendRows(top, bottom, wy, reinterpret_cast<quint32*>(canvas.scanLine(y)), width);
    }
    return true;
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray withEmbeddedPreview(const QByteArray& jpeg, const QByteArray& previewJpeg,
                               int paddingBefore, int orientation)
{
    if (jpeg.size() < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return jpeg;

    // TIFF header (little endian), IFD0 with one entry, IFD1 naming the thumbnail. With the
    // preview's length below 0xD800 no pair FF D8 can occur in this block, so the first start
    // marker after the file's own is the preview's.
    if (previewJpeg.size() >= 0xD800)
        return jpeg;
    constexpr quint32 ifd0Offset = 8;
    constexpr quint32 ifd1Offset = ifd0Offset + 2 + 12 * 1 + 4;
    constexpr quint32 thumbnailOffset = ifd1Offset + 2 + 12 * 3 + 4;
    QByteArray tiff("II\x2A\x00", 4);
    appendLe32(tiff, ifd0Offset);
    appendLe16(tiff, 1);
    appendIfdEntry(tiff, 0x0112, 3, quint32(orientation));
    appendLe32(tiff, ifd1Offset);
    appendLe16(tiff, 3);
    appendIfdEntry(tiff, 0x0103, 3, 6); // compression: JPEG
    appendIfdEntry(tiff, 0x0201, 4, thumbnailOffset);
    appendIfdEntry(tiff, 0x0202, 4, quint32(previewJpeg.size()));
    appendLe32(tiff, 0);
    Q_ASSERT(quint32(tiff.size()) == thumbnailOffset);
    tiff.append(previewJpeg);

    QByteArray exif("Exif\0\0", 6);
    exif.append(tiff);
    if (exif.size() + 2 > 0xFFFF)
        return jpeg;

    QByteArray out = jpeg.left(2);
    while (paddingBefore > 0) {
        const int chunk = qMin(paddingBefore, 0xFFFD);
        appendSegment(out, char(0xFE), QByteArray(chunk, ' '));
        paddingBefore -= chunk;
    }
    appendSegment(out, char(0xE1), exif);
    out.append(jpeg.mid(2));
    return out;
}

} // namespace pd
