// A tier that draws several winners a press ("每次抽取人数" above 1) on the screen: the photo
// frame gives way to a grid of tiles that roll together, and the winners the round decided at
// the Stop settle on their tiles. A batch winner taken back leaves her tile empty; the next
// press rolls and fills just that tile. Who wins is the round's (draw/DrawRound); the roll's
// faces are only its look.
#pragma once

#include "draw/DrawRound.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace pd {

class FramePictures;
class MainScreen;
struct Session;

class BatchDraw final
{
public:
    BatchDraw(MainScreen& screen, Session& session, FramePictures& pictures);

    // Start: the grid replaces the photo frame and rolls these tiles (a new grid of as many,
    // or, for a redraw, the emptied tiles of the grid that stands).
    void start(const QList<int>& tiles, bool redraw);
    // A picker tick: every rolling tile shows someone of the roll.
    void tick();
    // Stop: the winners settle on their tiles; a press that drew fewer than its tiles (a pool
    // of fewer people) leaves a grid of just the winners.
    void showWinners(const QList<DrawRound::Drawn>& winners);
    // The landing: a tile shows this stand-in (or, when her tile is not made yet, someone's
    // whose is), or lands on its winner; the grid shows the changes at refreshGrid.
    void showOnTile(int tile, const QString& name, bool winner);
    void refreshGrid();
    // Back to the design's one photo frame (a tier drawn one at a time).
    void leave();

private:
    struct Made
    {
        QImage picture;
        // The tile as the roll shows it, ready to copy.
        QImage rolling;
    };
    // The person's tile for the roll, made now when mayMake (from her own preview; madeNow,
    // when given, is then set); none when there is no preview of hers yet or no time left in
    // this tick.
    const Made* made(const QString& name, bool mayMake, bool* madeNow = nullptr);
    void showWinner(int tile, const QString& name);

    MainScreen& m_screen;
    Session& m_session;
    FramePictures& m_pictures;
    bool m_redrawing = false;
    // The tiles of this roll, in the order the winners fill them.
    QList<int> m_tiles;
    // Tiles made during the roll, at the grid's tile size, oldest first: the roll shows whom
    // it has tiles of, so that a tick never waits for a decoder and only copies pixels.
    QHash<QString, Made> m_made;
    QStringList m_madeOrder;
    QSize m_madeSize;
    // The grid's picture size and the names' face the made tiles were drawn for.
    QString m_madeLook;
    // The roll's look only: the winners come from the draw's own generator at the Stop.
    std::minstd_rand m_shuffle{std::random_device{}()};
};

} // namespace pd
