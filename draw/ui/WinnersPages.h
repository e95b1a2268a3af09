// The pages of the winners view, laid out without painting anything: where each photo tile,
// name and tier heading goes on which page. The view paints exactly these places, and tests
// read them.
#pragma once

#include "draw/ResultsLog.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pd {

struct PageItem
{
    enum class Kind { Tile, Name, Heading };
    Kind kind = Kind::Name;
    QRect place;
    QString text;
};
using WinnersPage = QList<PageItem>;

QFont pixelFont(const QString& family, int pixels, bool bold);

struct TilePages
{
    QList<WinnersPage> pages;
    // The photo part at the top of each tile; the name goes below it.
    QSize photoSize;
    int namePixels = 0;
};

// The names as photo tiles in area, in order: the largest tiles that hold them all on one
// page, or, where that would make photos too small for the hall, as many tiles a page as stay
// large enough. Names are namePixels tall at least (more on large tiles) and never wider than
// their tile. scale is the screen's height over 1080.
TilePages layOutTiles(const QStringList& names, const QRect& area, double scale,
                      const QString& family, int namePixels);

struct TierWinners
{
    QString tier;
    QStringList names;
};

// Every tier's winners under a heading "<tier>（n名）", their names in columns as wide as the
// widest name, page after page; a tier that runs on to the next page gets its heading again
// there, marked "续".
QList<WinnersPage> layOutTierLists(const QList<TierWinners>& tiers, const QRect& area,
                                   const QString& family, int namePixels, int headingPixels);

// The tiers of the winners in the panel's order (特等奖 first) for those it lists; others, such
// as those of an earlier run's file, in the order they were first drawn.
QList<TierWinners> winnersByTier(const QList<Announcement>& winners, const QStringList& panelTiers);

} // namespace pd
