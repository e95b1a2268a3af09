/*
 * Lays out winners for the screen as pages of positioned items (tiles, headings, names) that a
 * painter draws. layOutTiles chooses a grid of portrait photo tiles for the area and spills onto
 * further pages when one page would shrink the photos too far. layOutTierLists sets names in
 * columns under tier headings and breaks pages so that no heading is left alone at a page's foot.
 * winnersByTier groups announcements into the tier order that these lists follow. All sizes come
 * from pixel fonts measured with QFontMetrics.
 */
#include "draw/ui/WinnersPages.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace pd {

namespace {
// Returns 0 for an empty list; callers size tiles and columns by the longest bold name.
int widestText(const QFont& font, const QStringList& texts)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest;
}
} // namespace

QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    // Keeps the pixel size at least 1 when a scaled size rounds to zero or below, since Qt ignores
    // non-positive pixel sizes.
    font.setPixelSize(qMax(1, pixels));
    font.setBold(bold);
    return font;
}

TilePages layOutTiles(const QStringList& names, const QRect& area, double scale,
                      const QString& family, int namePixels)
{
    TilePages result;
    const int count = int(names.size());
    // No names give no pages and leave every size at zero.
    if (count == 0)
        return result;
    // Scale 1 gives a gap of 18 and a smallest photo of 130; scale 0.5 gives 9 and 65, raised to
    // 10 and 96.
    const int gap = qMax(10, int(std::lround(18 * scale)));
    // A photo smaller than this shows no face to the hall: more winners go to more pages.
    const int smallestPhoto = qMax(96, int(std::lround(130 * scale)));
    const int baseNameWidth = widestText(pixelFont(family, namePixels, true), names);

    struct Grid
    {
        int columns = 1;
        int rows = 1;
        int tileWidth = 0;
        int photoHeight = 0;
        int namePixels = 0;
    };
    // The fewest columns that hold every winner on one page give the largest tiles; where
    // none do, the most tiles that stay large enough, over several pages.
    Grid chosen;
    bool found = false;
    for (int columns = 1; columns <= count; ++columns) {
        Grid grid;
        grid.columns = columns;
        grid.tileWidth = (area.width() - (columns - 1) * gap) / columns;
        // A column count too narrow for the widest name stops the search, but only once a grid was
        // found, so one column is always taken however narrow the area.
        if (grid.tileWidth < baseNameWidth + namePixels / 2 && found)
            break;
        // Names grow with the tiles, up to twice their smallest size, while the widest fits
        // (text widths grow in step with the size).
        grid.namePixels = std::clamp(grid.tileWidth / 6, namePixels, namePixels * 2);
        if (baseNameWidth > 0)
            grid.namePixels = qMax(namePixels, qMin(grid.namePixels, namePixels * grid.tileWidth *
                                                                         9 / 10 / baseNameWidth));
        const int nameHeight = grid.namePixels * 3 / 2;
        // Photos are 3:4 portrait, cut down when the area cannot fit them above one name line.
        grid.photoHeight = qMin(grid.tileWidth * 4 / 3, area.height() - nameHeight);
        const int photoWidth = qMin(grid.tileWidth, grid.photoHeight * 3 / 4);
        if (photoWidth < smallestPhoto && found)
            break;
        // Rows that fit with a gap between each pair, at least one; e.g. height 1000, photo 400,
        // name 60 and gap 18 give 1018/478 = 2 rows.
        grid.rows = qMax(1, (area.height() + gap) / (grid.photoHeight + nameHeight + gap));
        chosen = grid;
        found = true;
        // The first column count whose single page holds everyone wins; otherwise the last grid
        // still large enough is kept.
        if (grid.rows * grid.columns >= count)
            break;
    }

    result.namePixels = chosen.namePixels;
    result.photoSize = QSize(chosen.tileWidth, chosen.photoHeight);
    const int tileHeight = chosen.photoHeight + chosen.namePixels * 3 / 2;
    const int perPage = chosen.rows * chosen.columns;
    // Rows and columns are counted for a full first page; e.g. 5 names in 3 columns give 2 rows.
    // Every page shares the resulting centred origin, so a short last page starts at the same
    // corner.
    const int usedRows = qMin(chosen.rows, (count + chosen.columns - 1) / chosen.columns);
    const int usedColumns = qMin(chosen.columns, count);
    const int gridWidth = usedColumns * chosen.tileWidth + (usedColumns - 1) * gap;
    const int gridHeight = usedRows * tileHeight + (usedRows - 1) * gap;
    const QPoint origin(area.left() + (area.width() - gridWidth) / 2,
                        area.top() + (area.height() - gridHeight) / 2);
    for (int i = 0; i < count; ++i) {
        if (i % perPage == 0)
            result.pages.append(WinnersPage());
        const int onPage = i % perPage;
        const int row = onPage / chosen.columns;
        const int column = onPage % chosen.columns;
        const QRect place(origin.x() + column * (chosen.tileWidth + gap),
                          origin.y() + row * (tileHeight + gap), chosen.tileWidth, tileHeight);
        result.pages.last().append({PageItem::Kind::Tile, place, names[i]});
    }
    return result;
}

QList<WinnersPage> layOutTierLists(const QList<TierWinners>& tiers, const QRect& area,
                                   const QString& family, int namePixels, int headingPixels)
{
    QList<WinnersPage> pages;
    const int lineHeight = namePixels * 8 / 5;
    const int headingHeight = headingPixels * 9 / 5;
    QStringList names;
    for (const TierWinners& tier : tiers)
        names += tier.names;
    // Columns as wide as the widest name and two characters of space.
    const int cell = qMax(namePixels * 4,
                          widestText(pixelFont(family, namePixels, true), names) + 2 * namePixels);
    const int columns = qMax(1, area.width() / cell);
    // Leftover width is spread across the columns: 1000 pixels with cells of 150 give 6 columns
    // 166 wide.
    const int columnWidth = area.width() / columns;

    // Starting y past the bottom makes the first tier open the first page.
    int y = area.bottom() + 1; // a new page first
    auto startPage = [&] {
        pages.append(WinnersPage());
        y = area.top();
    };
    for (const TierWinners& tier : tiers) {
        const QString heading = QStringLiteral("%1（%2名）")
                                    .arg(tier.tier.isEmpty() ? QStringLiteral("—") : tier.tier)
                                    .arg(tier.names.size());
        // A heading never stands alone at a page's foot.
        if (y + headingHeight + lineHeight > area.bottom() + 1)
            startPage();
        pages.last().append(
            {PageItem::Kind::Heading, QRect(area.left(), y, area.width(), headingHeight), heading});
        y += headingHeight;
        for (int i = 0; i < tier.names.size(); i += columns) {
            // A tier that runs past the page continues on a new page under its heading marked "续".
            if (y + lineHeight > area.bottom() + 1) {
                startPage();
                pages.last().append({PageItem::Kind::Heading,
                                     QRect(area.left(), y, area.width(), headingHeight),
                                     heading + QStringLiteral(" 续")});
                y += headingHeight;
            }
            for (int column = 0; column < columns && i + column < tier.names.size(); ++column) {
                pages.last().append(
                    {PageItem::Kind::Name,
                     QRect(area.left() + column * columnWidth, y, columnWidth, lineHeight),
                     tier.names[i + column]});
            }
            y += lineHeight;
        }
        // Half a line separates one tier from the next.
        y += lineHeight / 2;
    }
    return pages;
}

// Tiers on the panel come first, in panel order, and only if drawn; other drawn tiers follow in
// the order they were first drawn. Names keep announcement order, and tiers with no winners are
// left out.
QList<TierWinners> winnersByTier(const QList<Announcement>& winners, const QStringList& panelTiers)
{
    QStringList drawn;
    for (const Announcement& winner : winners) {
        if (!drawn.contains(winner.tier))
            drawn << winner.tier;
    }
    QStringList ordered;
    for (const QString& tier : panelTiers) {
        if (drawn.contains(tier) && !ordered.contains(tier))
            ordered << tier;
    }
    for (const QString& tier : std::as_const(drawn)) {
        if (!ordered.contains(tier))
            ordered << tier;
    }
    QList<TierWinners> grouped;
    for (const QString& tier : std::as_const(ordered)) {
        TierWinners group{tier, {}};
        for (const Announcement& winner : winners) {
            if (winner.tier == tier)
                group.names << winner.name;
        }
        grouped << group;
    }
    return grouped;
}

} // namespace pd
