#include "screen/BatchGrid.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pd {

namespace {
// The name takes this share of a tile's height at most, and three characters of it fit the
// tile's width: the pictures keep the rest. In large tiles (a few winners) the photo comes
// first: the name takes a smaller share, but never less than a size read across a hall.
constexpr double kNameShareOfHeight = 0.36;
constexpr double kNameShareOfLargeTile = 0.22;
constexpr double kNameReadAcrossAHall = 30;
constexpr double kNameCharacters = 3.6;
constexpr int kLargestName = 72;
// The name's band is this many times its pixel size (the tile draws it so).
constexpr double kNameBandShare = 1.25;
// A grid whose names reach this share of the largest any grid gives may be taken for larger
// pictures.
constexpr double kNameShareKept = 0.85;
// Space between tiles, as a share of the smaller side of a tile.
constexpr double kGapShare = 0.05;

int gapOf(int width, int height)
{
    return std::max(2, int(std::min(width, height) * kGapShare));
}

} // namespace

NameLines nameLinesOf(const QString& name, const QFont& font, QSize band)
{
    QFont sized = font;
    const auto widthFits = [&sized, &band](const QStringList& lines, int px) {
        sized.setPixelSize(px);
        const QFontMetrics metrics(sized);
        for (const QString& line : lines) {
            if (metrics.horizontalAdvance(line) > band.width())
                return false;
        }
        return metrics.height() * lines.size() <= std::max(band.height(), metrics.height());
    };
    // The largest size at which the lines fit the band, 1 at the least: text scales with its
    // size, so the size measured at the most gives the answer within a pixel or two (a roll
    // lays out the name of everyone it meets).
    const auto largest = [&sized, &band, &widthFits](const QStringList& lines, int most) {
        sized.setPixelSize(most);
        const QFontMetrics metrics(sized);
        int widest = 1;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        int px = std::min(most, int(double(most) * band.width() / widest) + 1);
        if (lines.size() > 1)
            px = std::min(
                px, int(double(most) * band.height() / (metrics.height() * lines.size())) + 1);
        px = std::max(1, px);
        while (px > 1 && !widthFits(lines, px))
            --px;
        return px;
    };
    const int most = font.pixelSize();
    const int onOneLine = largest({name}, most);
    if (onOneLine * 4 >= most * 3 || name.size() < 2)
        return {{name}, onOneLine};
    qsizetype cut = -1;
    for (const QChar bracket : {u'(', u'（', u'[', u'【', u'·', u' '}) {
        const qsizetype at = name.indexOf(bracket, 1);
        if (at > 0 && (cut < 0 || at < cut))
            cut = at;
    }
    if (cut < 0)
        cut = (name.size() + 1) / 2;
    const QStringList lines{name.left(cut).trimmed(), name.mid(cut).trimmed()};
    const int twoLines = largest(lines, most);
    return twoLines > onOneLine ? NameLines{lines, twoLines} : NameLines{{name}, onOneLine};
}

QList<QRect> batchTileLayout(QSize area, int count, int* namePx)
{
    QList<QRect> tiles;
    if (count <= 0 || area.width() <= 0 || area.height() <= 0)
        return tiles;
    struct Grid
    {
        int columns = 1;
        double name = 0;    // the names' pixel size
        double picture = 0; // the side of the largest square the picture leaves
        int empty = 0;
    };
    std::vector<Grid> grids;
    for (int columns = 1; columns <= count; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const double width = double(area.width()) / columns;
        const double height = double(area.height()) / rows;
        const int gap = gapOf(int(width), int(height));
        const double name =
            std::floor(std::min({height * kNameShareOfHeight,
                                 std::max(height * kNameShareOfLargeTile, kNameReadAcrossAHall),
                                 (width - gap) / kNameCharacters, double(kLargestName)}));
        const double picture =
            std::min(width - gap, height - gap - std::ceil(name * kNameBandShare));
        grids.push_back({columns, name, picture, columns * rows - count});
    }
    // Names nearly as large as any grid gives them, and of those the grid with the largest
    // pictures (faces the room recognises), then the fewest empty places: the grid with the
    // very largest names often leaves the pictures thumbnails.
    double largestName = 0;
    for (const Grid& g : grids)
        largestName = std::max(largestName, g.name);
    const Grid* best = nullptr;
    for (const Grid& g : grids) {
        if (g.name < std::floor(largestName * kNameShareKept))
            continue;
        if (!best || g.picture > best->picture ||
            (g.picture == best->picture && g.empty < best->empty))
            best = &g;
    }
    const int bestColumns = best->columns;
    const double bestName = best->name;
    const int columns = bestColumns;
    const int rows = (count + columns - 1) / columns;
    const int width = area.width() / columns;
    const int height = area.height() / rows;
    const int gap = gapOf(width, height);
    // The grid is centred in the area; so is the last row when it is short.
    const int top = (area.height() - rows * height) / 2;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int left = (area.width() - inRow * width) / 2;
        tiles.append(QRect(left + (i % columns) * width + gap / 2, top + row * height + gap / 2,
                           width - gap, height - gap));
    }
    if (namePx)
        *namePx = std::max(1, int(std::floor(bestName)));
    return tiles;
}

BatchGrid::BatchGrid(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BatchGrid::setTileCount(int count)
{
    ++m_serial;
    m_tiles = QList<Tile>(std::max(0, count));
    layOut();
    update();
}

void BatchGrid::layOut()
{
    const QList<QRect> places = batchTileLayout(size(), int(m_tiles.size()), &m_namePx);
    for (qsizetype i = 0; i < m_tiles.size() && i < places.size(); ++i)
        m_tiles[i].place = places[i];
    m_pictureSize = places.isEmpty() ? QSize() : pictureRect(places.first()).size();
    makeNameFont();
}

QRect BatchGrid::nameRect(const QRect& tile) const
{
    const int band = int(std::ceil(m_namePx * kNameBandShare));
    return QRect(tile.left(), tile.bottom() + 1 - band, tile.width(), band);
}

QRect BatchGrid::pictureRect(const QRect& tile) const
{
    const int band = nameRect(tile).height();
    const int inset = std::max(1, tile.width() / 40);
    return QRect(tile.left() + inset, tile.top() + inset, tile.width() - 2 * inset,
                 std::max(1, tile.height() - band - inset));
}

void BatchGrid::setTile(int index, const QImage& rendered, const QString& name)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    m_tiles[index].image = rendered;
    m_tiles[index].name = name;
}

void BatchGrid::setTilePicture(int index, const QImage& picture, const QString& name)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    setTile(index, renderTile(picture, name), name);
    update(m_tiles[index].place);
}

void BatchGrid::setNameFace(const QString& family, const QColor& settledColour)
{
    m_family = family;
    m_settledColour = settledColour;
    makeNameFont();
}

void BatchGrid::makeNameFont()
{
    // Made once per layout: a tile is drawn on every tick that meets someone new.
    m_nameFont = QFont(m_family);
    m_nameFont.setPixelSize(m_namePx);
    m_nameFont.setBold(true);
}

QString BatchGrid::tileName(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles[index].name : QString();
}

QImage BatchGrid::renderTile(const QImage& picture, const QString& name) const
{
    if (m_tiles.isEmpty())
        return {};
    const QRect tile(QPoint(0, 0), m_tiles.first().place.size());
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark card under each tile keeps the name readable on any background picture.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    const qreal radius = std::min(tile.width(), tile.height()) * 0.06;
    painter.drawRoundedRect(tile, radius, radius);
    const QRect pictureArea = pictureRect(tile);
    if (!picture.isNull()) {
        const QSize fitted = picture.size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRect(pictureArea.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted),
            picture);
    }
    painter.setPen(m_settled ? m_settledColour : QColor(Qt::white));
    const QRect band = nameRect(tile);
    const NameLines lines = nameLinesOf(name, m_nameFont, band.size() - QSize(2, 0));
    QFont font = m_nameFont;
    font.setPixelSize(lines.pixelSize);
    painter.setFont(font);
    painter.drawText(band, Qt::AlignCenter, lines.lines.join(u'\n'));
    return image;
}

QRect BatchGrid::tileRect(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles[index].place : QRect();
}

void BatchGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void BatchGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const Tile& tile : std::as_const(m_tiles)) {
        if (!tile.image.isNull() && event->rect().intersects(tile.place))
            painter.drawImage(tile.place.topLeft(), tile.image);
    }
}

} // namespace pd
