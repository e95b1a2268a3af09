/*
 * Generates repeatable demo material for the program from a seed: Chinese participant names,
 * painted badge portraits saved as JPEG files, prize pictures, a festive backdrop and a settings
 * file. SeededRandom drives the choice of names and the look of each portrait, while addGrain,
 * withPhoneExif and festiveBackground each run a small generator of their own, so a given seed
 * always paints the same pictures. makePhoto paints a portrait and encodes it, then either embeds
 * a small preview or, when there is none, may add a phone-style Exif segment. writePhotos repeats
 * this over a list of unique names. makeDemoEvent writes photos, prize pictures, backdrop and
 * settings under one folder and stops at the first failure.
 */
#include "tools/photogen/PhotoGenerator.h"

#include "data/FileIo.h"
#include "data/Text.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>

namespace pd {

namespace {

// A small generator of our own so that a seed gives the same photo on every machine.
class SeededRandom final
{
public:
    // The seed is mixed once before use, so that small neighbouring seeds such as 0, 1 and 2 do
    // not start from neighbouring states.
    explicit SeededRandom(quint64 seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
    {
    }
    quint64 next()
    {
        // Each call advances the state by a fixed odd step and then scrambles a copy with shifts
        // and multiplies. The state itself never repeats within 2^64 calls.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns a value in [0, bound). Any bound of zero or less gives 0 instead of dividing by
    // zero, so below(1) and below(0) both return 0.
    int below(int bound) { return bound <= 0 ? 0 : int(next() % quint64(bound)); }
    // Keeps the top 53 bits, which is all a double's mantissa can hold, and divides by 2^53,
    // giving a value in [0, 1) that never reaches 1.
    double unit() { return double(next() >> 11) / double(1ull << 53); }

private:
    quint64 m_state = 0;
};

// Entries are UTF-16 literals, read through QString::fromUtf16. Two surnames are two characters
// long, so a name can be three or four characters long.
constexpr std::array kSurnames{
    u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周", u"徐", u"孙",   u"马",
    u"朱", u"胡", u"郭", u"何", u"高", u"林", u"罗", u"郑", u"梁", u"谢", u"宋", u"唐",   u"许",
    u"韩", u"冯", u"邓", u"曹", u"彭", u"曾", u"肖", u"田", u"董", u"袁", u"潘", u"于",   u"蒋",
    u"蔡", u"余", u"杜", u"叶", u"程", u"苏", u"魏", u"吕", u"丁", u"任", u"沈", u"欧阳", u"司马"};

constexpr std::array kGivenNames{
    u"伟",   u"芳",   u"娜",   u"秀英", u"敏",   u"静",   u"丽",   u"强",   u"磊",   u"军",
    u"洋",   u"勇",   u"艳",   u"杰",   u"娟",   u"涛",   u"明",   u"超",   u"秀兰", u"霞",
    u"平",   u"刚",   u"桂英", u"建华", u"文",   u"华",   u"红",   u"志强", u"晓东", u"婷",
    u"鹏",   u"辉",   u"玲",   u"宇",   u"浩然", u"欣怡", u"子涵", u"梓轩", u"雨桐", u"俊杰",
    u"思远", u"佳琪", u"嘉怡", u"一鸣", u"晨曦", u"子豪", u"诗涵", u"博文", u"雅琴", u"海燕",
    u"国庆", u"建国", u"丽娟", u"春梅", u"志明", u"晓燕", u"天佑", u"梦瑶", u"慧敏", u"家豪"};

// Lists several CJK families as fallbacks so that Chinese text draws with whichever of them is
// installed. The pixel size is held at 1 or more, because a tiny image would otherwise ask for
// size 0.
QFont cjkFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback")});
    font.setPixelSize(qMax(1, pixelSize));
    font.setBold(bold);
    return font;
}

// Adds grey noise: the same delta goes to all three channels of a pixel. The image must be 32 bits
// per pixel, because each scan line is read as QRgb. The portraits are Format_RGB32.
void addGrain(QImage& image, int grain, quint64 seed)
{
    if (grain <= 0)
        return;
    // Xorshift stays at zero forever once its state is zero, so the low bit is forced on to keep
    // the state nonzero for every seed.
    quint32 state = quint32(seed * 2654435761u) | 1u;
    const int span = 2 * grain + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // With grain 28 the span is 57, so delta runs from -28 to +28. qBound then clips each
            // channel to 0..255.
            const int delta = int(state % quint32(span)) - grain;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + delta, 255), qBound(0, qGreen(p) + delta, 255),
                           qBound(0, qBlue(p) + delta, 255));
        }
    }
}

} // namespace

// Makes two draws from a generator seeded only by the argument, surname first, so a seed always
// gives the same name.
QString chineseNameFor(quint32 seed)
{
    SeededRandom random(seed);
    const auto surname = kSurnames[size_t(random.below(int(kSurnames.size())))];
    const auto given = kGivenNames[size_t(random.below(int(kGivenNames.size())))];
    return QString::fromUtf16(surname) + QString::fromUtf16(given);
}

// An outer generator supplies a new seed for each chineseNameFor call, so the whole list depends
// only on count and seed. A count of zero or less returns an empty list.
QStringList chineseNames(int count, quint32 seed)
{
    QStringList names;
    QSet<QString> seen;
    SeededRandom random(seed);
    int attempts = 0;
    while (names.size() < count) {
        // Only the low 32 bits of the 64-bit draw are kept as the per-name seed.
        QString name = chineseNameFor(quint32(random.next()));
        // The name list has about 3 000 combinations; beyond that, number the duplicates.
        if (seen.contains(name) && ++attempts > 50)
            name += QString::number(names.size() + 1);
        // A duplicate is dropped and the loop draws again. After more than 50 duplicates in a row,
        // the number appended is the list's next position, which makes the name differ from names
        // accepted earlier.
        if (seen.contains(name))
            continue;
        attempts = 0;
        seen.insert(name);
        names.append(name);
    }
    return names;
}

// The order of the random draws below fixes each photo's look. Adding, removing or reordering a
// draw changes every portrait made from an existing seed. A size the image cannot take gives a
// null image, which is returned without painting.
QImage portraitImage(const QString& name, quint32 seed, QSize size, int grain)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    SeededRandom random(seed);
    const double w = size.width();
    const double h = size.height();
    const double u = qMin(w, h);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Hue 0..359, saturation 60..149 and value 170..239: a mid-bright colour. A gradient from a
    // lighter to a darker shade of it fills the backdrop.
    const QColor backdrop =
        QColor::fromHsv(random.below(360), 60 + random.below(90), 170 + random.below(70));
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, backdrop.lighter(130));
    background.setColorAt(1, backdrop.darker(140));
    painter.fillRect(QRectF(0, 0, w, h), background);

    static const std::array<QColor, 5> skins{QColor(0xF3, 0xD2, 0xB3), QColor(0xE8, 0xC0, 0x9A),
                                             QColor(0xD9, 0xA8, 0x80), QColor(0xF6, 0xDC, 0xC4),
                                             QColor(0xC8, 0x96, 0x6E)};
    static const std::array<QColor, 4> hairs{QColor(0x1E, 0x18, 0x14), QColor(0x3A, 0x28, 0x1E),
                                             QColor(0x55, 0x3A, 0x28), QColor(0x2B, 0x2B, 0x30)};
    const QColor skin = skins[size_t(random.below(int(skins.size())))];
    const QColor hair = hairs[size_t(random.below(int(hairs.size())))];
    const QColor shirt =
        QColor::fromHsv(random.below(360), 80 + random.below(150), 60 + random.below(150));
    const bool longHair = random.below(2) == 1;
    const bool glasses = random.below(4) == 0;

    // u is the shorter side, so features scale with it and stay in proportion on both landscape
    // and portrait sizes. The head sits at 40% of the height and is nudged sideways by at most ±2%
    // of u.
    const QPointF head(w / 2 + (random.unit() - 0.5) * 0.04 * u, h * 0.40);
    const double rx = u * (0.15 + 0.03 * random.unit());
    const double ry = u * (0.20 + 0.03 * random.unit());

    // Long hair is drawn first so that the shoulders, neck and face painted afterwards cover all
    // of it except the parts around the head.
    if (longHair) {
        painter.setBrush(hair);
        painter.drawRoundedRect(
            QRectF(head.x() - rx * 1.25, head.y() - ry * 1.05, rx * 2.5, ry * 2.6), rx * 0.6,
            rx * 0.6);
    }

    // Shoulders, then the neck and the head in front of them.
    QRadialGradient cloth(QPointF(w / 2, h * 1.05), u * 0.6);
    cloth.setColorAt(0, shirt.lighter(120));
    cloth.setColorAt(1, shirt.darker(130));
    painter.setBrush(cloth);
    painter.drawEllipse(QRectF(w / 2 - u * 0.46, head.y() + ry * 1.35, u * 0.92, u * 0.75));
    painter.setBrush(skin.darker(108));
    painter.drawRect(QRectF(head.x() - rx * 0.38, head.y() + ry * 0.6, rx * 0.76, ry * 0.9));
    painter.setBrush(hair);
    painter.drawEllipse(QRectF(head.x() - rx * 1.08, head.y() - ry * 1.12, rx * 2.16, ry * 1.5));
    QRadialGradient face(head - QPointF(rx * 0.3, ry * 0.3), ry * 1.4);
    face.setColorAt(0, skin.lighter(108));
    face.setColorAt(1, skin.darker(115));
    painter.setBrush(face);
    painter.drawEllipse(QRectF(head.x() - rx, head.y() - ry * 0.82, rx * 2, ry * 1.8));
    // Fringe over the forehead.
    painter.setBrush(hair);
    // Qt gives angles in sixteenths of a degree: starting at 0 with a span of 180*16 draws the
    // upper half of the ellipse, a cap of hair over the brow.
    painter.drawChord(QRectF(head.x() - rx * 1.02, head.y() - ry * 0.9, rx * 2.04, ry * 0.9), 0,
                      180 * 16);

    const double eyeY = head.y() + ry * 0.05;
    painter.setBrush(QColor(0x20, 0x18, 0x14));
    for (const double side : {-1.0, 1.0})
        painter.drawEllipse(QPointF(head.x() + side * rx * 0.4, eyeY), rx * 0.09, ry * 0.06);
    QPen line(QColor(0x8A, 0x3B, 0x32), qMax(1.0, u * 0.012), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    const double smile = 0.25 + 0.2 * random.unit();
    // The arc starts at 200° and runs 140° to 340°, which is the lower part of the ellipse, so it
    // curves up like a smile. Its height, 25% to 45% of ry, sets how deep the smile is.
    painter.drawArc(QRectF(head.x() - rx * 0.35, head.y() + ry * 0.25, rx * 0.7, ry * smile),
                    200 * 16, 140 * 16);
    if (glasses) {
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), qMax(1.0, u * 0.01)));
        for (const double side : {-1.0, 1.0})
            painter.drawEllipse(QPointF(head.x() + side * rx * 0.4, eyeY), rx * 0.28, ry * 0.17);
        painter.drawLine(QPointF(head.x() - rx * 0.12, eyeY), QPointF(head.x() + rx * 0.12, eyeY));
    }

    // The name on a dark band at the bottom, as on a staff badge photo.
    const QRectF band(0, h * 0.85, w, h * 0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawRect(band);
    painter.setPen(Qt::white);
    // The text is 9% of the height and sits inside a band that is 15% high.
    painter.setFont(cjkFont(int(h * 0.09), true));
    painter.drawText(band, Qt::AlignCenter, name);
    // Painting must end before addGrain, which writes the pixels directly through scanLine.
    painter.end();

    addGrain(image, grain, seed);
    return image;
}

QImage prizeImage(const QString& tierName, quint32 seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    SeededRandom random(seed);
    const double w = size.width();
    const double h = size.height();
    const double u = qMin(w, h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QRadialGradient glow(QPointF(w / 2, h / 2), u * 0.8);
    glow.setColorAt(0, QColor(0xFF, 0xF1, 0xB8));
    glow.setColorAt(1, QColor(0xD8, 0x9A, 0x2A));
    painter.fillRect(QRectF(0, 0, w, h), glow);

    // Only the hue is random. Saturation and value are fixed, so every wrap colour has the same
    // strength.
    const QColor wrap = QColor::fromHsv(random.below(360), 170, 210);
    const QRectF box(w / 2 - u * 0.3, h * 0.42, u * 0.6, u * 0.45);
    const QRectF lid(box.left() - u * 0.03, box.top() - u * 0.1, box.width() + u * 0.06, u * 0.12);
    painter.setBrush(wrap);
    painter.drawRect(box);
    painter.setBrush(wrap.lighter(115));
    painter.drawRect(lid);
    painter.setBrush(QColor(0xFF, 0xD7, 0x00));
    painter.drawRect(QRectF(w / 2 - u * 0.04, lid.top(), u * 0.08, box.bottom() - lid.top()));
    for (const double side : {-1.0, 1.0}) {
        QPainterPath bow;
        bow.moveTo(w / 2, lid.top());
        // Each loop draws one bow loop: a closed cubic that leaves the centre of the lid top and
        // returns to it, bulging up and out on one side, with side = -1 on the left and side = 1
        // on the right.
        bow.cubicTo(w / 2 + side * u * 0.2, lid.top() - u * 0.2, w / 2 + side * u * 0.22,
                    lid.top() + u * 0.02, w / 2, lid.top());
        painter.drawPath(bow);
    }
    painter.setPen(QColor(0xA0, 0x10, 0x10));
    painter.setFont(cjkFont(int(u * 0.16), true));
    painter.drawText(QRectF(0, h * 0.04, w, h * 0.22), Qt::AlignCenter, tierName);
    return image;
}

// For example, 4000x3000 fits the 160x120 box exactly, and 3000x4000 gives 120x160. A very flat
// 2000x1 scales to 160x0, which expandedTo raises to 160x1.
QSize previewSizeFor(QSize photoSize)
{
    const QSize box = photoSize.width() >= photoSize.height() ? QSize(160, 120) : QSize(120, 160);
    return photoSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The search for the first FF C0 marker starts at from. After the marker come a two-byte length
// and a precision byte, so bytes 5..8 hold the height and then the width, each high byte first.
// The data is returned empty when no marker is found or the frame header is cut short.
QByteArray withDeclaredSize(QByteArray jpeg, int width, int height, qsizetype from)
{
    const qsizetype sof = jpeg.indexOf(QByteArrayView("\xFF\xC0", 2), from);
    if (sof < 0 || sof + 8 >= jpeg.size())
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

namespace {
// Writes the low bytes of value, least significant first, as TIFF requires after the "II" byte
// order mark.
void appendLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The Exif segment of a phone's photo without a preview: IFD0 with the orientation and a
// maker's note (bytes without 0xFF, so that no marker appears inside), and no IFD1.
QByteArray withPhoneExif(const QByteArray& jpeg, quint32 seed)
{
    // The segment goes just after the two-byte start marker, so anything shorter than 4 bytes is
    // passed back unchanged.
    if (jpeg.size() < 4)
        return jpeg;
    constexpr int noteBytes = 40 * 1024;
    constexpr quint32 ifd0Offset = 8;
    // Offsets count from the start of the TIFF header: 8 header bytes, a 2-byte entry count, two
    // 12-byte entries and a 4-byte next-IFD pointer make 38, where the note begins.
    constexpr quint32 noteOffset = ifd0Offset + 2 + 12 * 2 + 4;
    QByteArray tiff("II\x2A\x00", 4);
    appendLittleEndian(tiff, ifd0Offset, 4);
    appendLittleEndian(tiff, 2, 2);
    // Orientation: upright.
    appendLittleEndian(tiff, 0x0112, 2);
    // Type 3 is SHORT and the count is 1, so the value 1 fits in the entry itself.
    appendLittleEndian(tiff, 3, 2);
    appendLittleEndian(tiff, 1, 4);
    appendLittleEndian(tiff, 1, 4);
    // The maker's note, undefined bytes.
    appendLittleEndian(tiff, 0x927C, 2);
    // Type 7 is UNDEFINED. The count of 40 KiB is larger than the 4 bytes an entry can hold, so
    // the entry points to offset 38 instead.
    appendLittleEndian(tiff, 7, 2);
    appendLittleEndian(tiff, noteBytes, 4);
    appendLittleEndian(tiff, noteOffset, 4);
    appendLittleEndian(tiff, 0, 4); // no IFD1: no preview
    quint32 state = seed * 2654435761u + 1;
    for (int i = 0; i < noteBytes; ++i) {
        state = state * 1664525u + 1013904223u;
        // Dividing the top byte, 0..255, by 0xFF leaves 0..254, so 255 becomes 0 and no 0xFF byte
        // can appear.
        tiff.append(char((state >> 24) % 0xFF));
    }
    QByteArray segment("Exif\0\0", 6);
    segment.append(tiff);
    QByteArray out = jpeg.left(2);
    out.append(char(0xFF));
    out.append(char(0xE1));
    // The JPEG length field counts its own two bytes: 6 + 38 + 40960 = 41004 bytes of segment give
    // 41006. This is under the 65535 that the two-byte field can hold.
    const int length = int(segment.size()) + 2;
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(segment);
    out.append(jpeg.mid(2));
    return out;
}
} // namespace

// Settings close to a phone camera's output: a large 4000x3000 frame, heavy grain, Exif with a
// large maker's note, and no embedded preview.
PhotoOptions phonePhotoOptions()
{
    PhotoOptions options;
    options.size = QSize(4000, 3000);
    options.preview = false;
    options.grain = 28;
    options.exif = true;
    return options;
}

QByteArray makePhoto(const QString& name, quint32 seed, const PhotoOptions& options)
{
    // A photo's seed drives the look of the portrait, its grain and its maker's note, so these are
    // repeatable too.
    const QImage portrait = portraitImage(name, seed, options.size, options.grain);
    const QByteArray jpeg = encodeJpeg(portrait, options.quality);
    if (jpeg.isEmpty())
        return jpeg;
    // Exif is added only on this path: a photo with a preview never gets the phone Exif segment.
    if (!options.preview)
        return options.exif ? withPhoneExif(jpeg, seed) : jpeg;
    // The preview size already keeps the photo's aspect ratio, so ignoring the ratio here does not
    // distort the picture.
    const QImage small = portrait.scaled(previewSizeFor(options.size), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    return withEmbeddedPreview(jpeg, encodeJpeg(small, 75));
}

// The per-photo seed, seed + i*7919, keeps each portrait different while the whole set still
// depends only on seed. Indices in withoutPreview switch the preview off for those photos alone.
// The first write that fails returns an empty list, and files written before it stay on disk.
QStringList writePhotos(const QString& folder, int count, quint32 seed, const PhotoOptions& options,
                        const QList<int>& withoutPreview)
{
    if (!QDir().mkpath(folder))
        return {};
    const QDir dir(folder);
    const QStringList names = chineseNames(count, seed);
    QStringList paths;
    for (int i = 0; i < names.size(); ++i) {
        PhotoOptions photo = options;
        photo.preview = options.preview && !withoutPreview.contains(i);
        // File names are the participant names, and chineseNames keeps them unique, so no photo
        // overwrites another.
        const QString path = dir.absoluteFilePath(names[i] + QStringLiteral(".jpg"));
        if (!writeWholeFile(path, makePhoto(names[i], seed + quint32(i) * 7919u, photo)))
            return {};
        paths.append(path);
    }
    return paths;
}

QImage festiveBackground(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() * 0.42);
    // The reach is 62% of the diagonal, so the glow and the rays run past every corner.
    const qreal reach = std::hypot(size.width(), size.height()) * 0.62;
    QRadialGradient glow(centre, reach);
    glow.setColorAt(0, QColor(196, 24, 32));
    glow.setColorAt(0.55, QColor(150, 10, 22));
    glow.setColorAt(1, QColor(70, 0, 10));
    p.fillRect(image.rect(), glow);

    // Soft gold rays from behind the photo frame.
    p.setPen(Qt::NoPen);
    for (int ray = 0; ray < 24; ++ray) {
        // Twenty-four rays at steps of pi/12, or 15°, cover the full circle. Each wedge spans
        // ±0.05 rad, about ±3°, around its angle.
        const qreal a = ray * M_PI / 12;
        QPainterPath wedge(centre);
        wedge.lineTo(centre + QPointF(std::cos(a - 0.05), std::sin(a - 0.05)) * reach);
        wedge.lineTo(centre + QPointF(std::cos(a + 0.05), std::sin(a + 0.05)) * reach);
        wedge.closeSubpath();
        QRadialGradient fade(centre, reach);
        fade.setColorAt(0, QColor(255, 210, 120, 46));
        fade.setColorAt(1, QColor(255, 210, 120, 0));
        p.setBrush(fade);
        p.drawPath(wedge);
    }

    // Confetti and sparkles, away from the middle where the photo and the names stand.
    quint32 state = seed * 2654435761u + 1;
    // Each call advances a linear congruential state and returns its top 24 bits, whose bits
    // repeat less regularly than the low ones.
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const QColor confetti[] = {QColor(255, 215, 0), QColor(255, 240, 180), QColor(255, 150, 60)};
    // Sizes are scaled against a 768-pixel height. At 1080 the unit is about 1.41, so a piece's
    // half-length of 2..6 units comes to about 3..8 pixels.
    const qreal unit = size.height() / 768.0;
    for (int i = 0; i < 260; ++i) {
        const QPointF at(next() % quint32(size.width()), next() % quint32(size.height()));
        const qreal fromMiddle = std::abs(at.x() - centre.x()) / size.width();
        // Pieces within 22% of the width on either side of the centre are skipped unless they lie
        // in the top fifth. The photo column stays clear, and fewer than 260 pieces may be drawn.
        if (fromMiddle < 0.22 && at.y() > size.height() * 0.2)
            continue;
        QColor c = confetti[next() % 3];
        c.setAlpha(90 + int(next() % 120));
        p.setBrush(c);
        p.save();
        p.translate(at);
        p.rotate(next() % 180);
        const qreal w = (2 + next() % 5) * unit;
        p.drawRoundedRect(QRectF(-w, -w / 3, 2 * w, w * 2 / 3), w / 4, w / 4);
        p.restore();
    }
    // A gold band along the foot of the screen.
    QLinearGradient band(0, size.height() * 0.9, 0, size.height());
    band.setColorAt(0, QColor(255, 200, 80, 0));
    band.setColorAt(1, QColor(255, 200, 80, 90));
    p.fillRect(QRectF(0, size.height() * 0.9, size.width(), size.height() * 0.1), band);
    return image;
}

// Frame size worked for 1920x1080: the limits are 1080-388 = 692, 1080*0.62 = 669 and
// (1920-644)/0.79 = 1615, so the height is 669 and the width int(669*0.79) = 528. The prize then
// sits at x = 960+264+40 = 1264 and y = 178+(669-224)/2 = 400. On a 1080x1920 portrait screen the
// width limit wins: 436/0.79 gives 551 high and 435 wide.
QByteArray demoSettings(const QString& prizeFolder, QSize screen)
{
    const QDir prizes(prizeFolder);
    // The screen's layout: the photo frame starts below the subtitle (at 178) and ends, with
    // the announcement under it (58 with its gap), above the Start/Stop button (142 above the
    // foot), with a few pixels to spare.
    constexpr int frameTop = 178;
    constexpr int prizeHeight = 224;
    // On a portrait screen the frame is as narrow as leaves the prize picture (272 wide) room
    // beside it.
    const int widest = screen.width() - 2 * (40 + 272 + 10);
    const int frameHeight =
        std::min({screen.height() - 388, int(screen.height() * 0.62), int(widest / 0.79)});
    const QSize frame(int(frameHeight * 0.79), frameHeight);
    const QPoint prize(screen.width() / 2 + frame.width() / 2 + 40,
                       frameTop + (frameHeight - prizeHeight) / 2);
    // Row keys carry the design names of the rows; the values are the tiers drawn in order.
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("特等奖"), QStringLiteral("三等奖")},
        {QStringLiteral("特等奖人数"), QStringLiteral("5")},
        {QStringLiteral("一等奖"), QStringLiteral("二等奖")},
        {QStringLiteral("一等奖人数"), QStringLiteral("3")},
        {QStringLiteral("二等奖"), QStringLiteral("一等奖")},
        {QStringLiteral("二等奖人数"), QStringLiteral("1")},
        // A tier of twenty drawn ten a press, without a prize picture.
        {QStringLiteral("三等奖"), QStringLiteral("纪念奖")},
        {QStringLiteral("三等奖人数"), QStringLiteral("20")},
        {QStringLiteral("三等奖每次人数"), QStringLiteral("10")},
        {QStringLiteral("奖项1图片"), prizes.absoluteFilePath(QStringLiteral("三等奖.jpg"))},
        {QStringLiteral("奖项2图片"), prizes.absoluteFilePath(QStringLiteral("二等奖.jpg"))},
        {QStringLiteral("奖项3图片"), prizes.absoluteFilePath(QStringLiteral("一等奖.jpg"))},
        {QStringLiteral("zbt"), QStringLiteral("启明星科技年度盛典抽奖")},
        {QStringLiteral("fbt"), QStringLiteral("感谢每一位同事一年的付出")},
        {QStringLiteral("滚动速度"), QStringLiteral("30")},
        {QStringLiteral("照片图片宽"), QString::number(frame.width())},
        {QStringLiteral("照片图片高"), QString::number(frame.height())},
        {QStringLiteral("界面大小"), QStringLiteral("全屏")},
    };
    // Lines end in CR LF, and keys and values pass through toLocal8, so the file is written in the
    // local 8-bit encoding and not as UTF-8.
    QByteArray bytes("[zbt]\r\n");
    for (const auto& [key, value] : lines)
        bytes += toLocal8(key) + '=' + toLocal8(value) + "\r\n";
    // The prize picture beside the photo frame, level with its middle; its name goes above it.
    bytes += "[zweizhi]\r\n";
    // The second section holds only the prize picture's position, worked out above from the screen
    // size.
    bytes += toLocal8(QStringLiteral("图片框_奖品顶边=%1\r\n").arg(prize.y()));
    bytes += toLocal8(QStringLiteral("图片框_奖品左边=%1\r\n").arg(prize.x()));
    return bytes;
}

// Writes every file of the demo under folder: sixty portraits in photo, of which four have no
// preview, three prize pictures in prizes, a 1920x1080 backdrop and the settings. It returns false
// at the first step that fails.
bool makeDemoEvent(const QString& folder, quint32 seed, QSize screen)
{
    const QDir dir(folder);
    constexpr int participants = 60;
    const QList<int> withoutPreview{7, 23, 41, 55};
    if (writePhotos(dir.absoluteFilePath(QStringLiteral("photo")), participants, seed,
                    PhotoOptions{}, withoutPreview)
            .size() != participants)
        return false;

    const QString prizeFolder = dir.absoluteFilePath(QStringLiteral("prizes"));
    if (!QDir().mkpath(prizeFolder))
        return false;
    const QStringList tiers{QStringLiteral("一等奖"), QStringLiteral("二等奖"),
                            QStringLiteral("三等奖")};
    for (int i = 0; i < tiers.size(); ++i) {
        // Each tier takes seed + i, so the three wrap colours are drawn independently but stay
        // repeatable.
        const QByteArray jpeg =
            encodeJpeg(prizeImage(tiers[i], seed + quint32(i), QSize(480, 360)), 88);
        if (!writeWholeFile(QDir(prizeFolder).absoluteFilePath(tiers[i] + QStringLiteral(".jpg")),
                            jpeg))
            return false;
    }
    // The backdrop is always 1920x1080 whatever the screen size passed in. Only the settings
    // depend on the screen.
    if (!writeWholeFile(dir.absoluteFilePath(QStringLiteral("底图.jpg")),
                        encodeJpeg(festiveBackground(QSize(1920, 1080), seed), 88)))
        return false;
    return writeWholeFile(dir.absoluteFilePath(QStringLiteral("peizhi.a")),
                          demoSettings(prizeFolder, screen));
}

} // namespace pd
