#include "draw/ui/BatchDraw.h"

#include "draw/Session.h"
#include "media/FramePictures.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "screen/PrizeFrame.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace pd {

namespace {
// A tick makes new tiles for this long at most, then shows those it has. Once the roll has
// this many tiles made for each it shows, a tick makes one more: drawing a name now and then
// takes tens of milliseconds (a new glyph's first use), and the roll keeps its pace.
constexpr qint64 kMakeBudgetNs = 4'000'000;
constexpr qsizetype kMadePerTile = 3;
// Tile pictures kept for the roll, by their memory: a hundred small tiles or a few large ones.
constexpr qint64 kMadeBytes = 48ll * 1024 * 1024;
} // namespace

BatchDraw::BatchDraw(MainScreen& screen, Session& session, FramePictures& pictures)
    : m_screen(screen), m_session(session), m_pictures(pictures)
{
}

void BatchDraw::start(const QList<int>& tiles, bool redraw)
{
    MainScreen& s = m_screen;
    BatchGrid* grid = s.批量网格;
    m_redrawing = redraw;
    m_tiles = tiles;
    if (!m_redrawing) {
        grid->setGeometry(s.batchArea());
        grid->setTileCount(int(tiles.size()));
        s.placeAnnouncement(true);
    }
    grid->setSettled(false);
    grid->setNameFace(s.透明标签_恭喜->font().family(),
                      s.透明标签_恭喜->palette().color(QPalette::WindowText));
    // Tiles made for an earlier roll serve again while the grid's size and the names' face
    // are the same.
    const QString look =
        QStringLiteral("%1x%2 %3 %4")
            .arg(grid->pictureSize().width())
            .arg(grid->pictureSize().height())
            .arg(s.透明标签_恭喜->font().family(), QString::number(grid->namePixelSize()));
    if (look != m_madeLook) {
        m_made.clear();
        m_madeOrder.clear();
        m_madeLook = look;
    }
    // Nor does a tile of someone out of this roll (a winner of the press before, a
    // designated winner held out) stand in for anyone.
    const QStringList& pool = m_session.state.pool;
    const QSet<QString> inRoll(pool.cbegin(), pool.cend());
    m_madeOrder.removeIf([this, &inRoll](const QString& name) {
        if (inRoll.contains(name))
            return false;
        m_made.remove(name);
        return true;
    });
    m_madeSize = grid->pictureSize();
    s.图片框_照片->hide();
    grid->show();
    grid->raise();
    showPrizeFrameIfPicture(s);
}

const BatchDraw::Made* BatchDraw::made(const QString& name, bool mayMake, bool* madeNow)
{
    if (const auto found = m_made.constFind(name); found != m_made.cend())
        return &*found;
    if (!mayMake)
        return nullptr;
    const QImage picture = m_pictures.ownPreview(name, m_madeSize);
    if (picture.isNull())
        return nullptr;
    const QImage rolling = m_screen.批量网格->renderTile(picture, name);
    const qint64 each = std::max<qint64>(1, picture.sizeInBytes() + rolling.sizeInBytes());
    while (qint64(m_madeOrder.size() + 1) * each > kMadeBytes && !m_madeOrder.isEmpty())
        m_made.remove(m_madeOrder.takeFirst());
    m_madeOrder.append(name);
    if (madeNow)
        *madeNow = true;
    return &*m_made.insert(name, Made{picture, rolling});
}

void BatchDraw::tick()
{
    const QStringList& pool = m_session.state.pool;
    if (pool.isEmpty())
        return;
    BatchGrid* grid = m_screen.批量网格;
    QElapsedTimer making;
    making.start();
    const bool filling = m_madeOrder.size() < kMadePerTile * m_tiles.size();
    bool madeOne = false;
    std::uniform_int_distribution<qsizetype> anyone(0, pool.size() - 1);
    for (const int tile : std::as_const(m_tiles)) {
        QString name = pool.at(anyone(m_shuffle));
        const bool mayMake = filling ? making.nsecsElapsed() < kMakeBudgetNs : !madeOne;
        const Made* shown = made(name, mayMake, &madeOne);
        // No tile of hers yet: someone of the roll whose tile is made stands in, so that name
        // and face always belong together.
        if (!shown && !m_madeOrder.isEmpty()) {
            std::uniform_int_distribution<qsizetype> any(0, m_madeOrder.size() - 1);
            name = m_madeOrder.at(any(m_shuffle));
            shown = &*m_made.constFind(name);
        }
        // Nobody's tile is made yet (the roll's first tick): the card stays as it is rather
        // than a hundred tiles being drawn in one tick.
        if (shown)
            grid->setTile(tile, shown->rolling, name);
    }
    grid->refresh();
}

void BatchDraw::showWinner(int tile, const QString& name)
{
    BatchGrid* grid = m_screen.批量网格;
    const Made* known = made(name, false);
    const QImage now = known ? known->picture : m_pictures.ownPreview(name, grid->pictureSize());
    grid->setTile(tile, grid->renderTile(now, name), name);
    if (!now.isNull())
        return;
    // No preview yet: the photo follows from a worker, if the grid still shows her there.
    const quint64 serial = grid->layoutSerial();
    m_pictures.decodeWhole(name, grid->pictureSize(), grid,
                           [grid, serial, tile, name](const QImage& photo) {
                               if (grid->layoutSerial() == serial && grid->tileName(tile) == name)
                                   grid->setTilePicture(tile, photo, name);
                           });
}

void BatchDraw::showOnTile(int tile, const QString& name, bool winner)
{
    if (winner) {
        showWinner(tile, name);
        return;
    }
    // Only tiles the roll made already: a landing's tick copies pixels, as the roll's does.
    QString shownName = name;
    const Made* shown = made(name, false);
    if (!shown && !m_madeOrder.isEmpty()) {
        std::uniform_int_distribution<qsizetype> any(0, m_madeOrder.size() - 1);
        shownName = m_madeOrder.at(any(m_shuffle));
        shown = &*m_made.constFind(shownName);
    }
    if (shown)
        m_screen.批量网格->setTile(tile, shown->rolling, shownName);
}

void BatchDraw::refreshGrid()
{
    m_screen.批量网格->refresh();
}

void BatchDraw::showWinners(const QList<DrawRound::Drawn>& winners)
{
    BatchGrid* grid = m_screen.批量网格;
    if (!m_redrawing && winners.size() < m_tiles.size()) {
        grid->setTileCount(int(winners.size()));
        m_tiles = m_tiles.mid(0, winners.size());
    }
    grid->setSettled(true);
    for (const DrawRound::Drawn& w : winners)
        showWinner(w.tile, w.announced);
    grid->refresh();
}

void BatchDraw::leave()
{
    MainScreen& s = m_screen;
    if (s.批量网格->isHidden())
        return;
    s.批量网格->hide();
    s.批量网格->setTileCount(0);
    s.placeAnnouncement(false);
    showPrizeFrameIfPicture(s);
}

} // namespace pd
