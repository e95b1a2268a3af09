// A tier that draws several winners a press ("每次抽取人数" above 1): the photo frame gives way to
// a grid of tiles that roll together, and the Stop fixes the batch's winners at once, each by
// the rules of one draw (the pool, the designated slots by ordinal, the pick file, one results
// line each in draw order). A batch winner taken back leaves her tile empty; the next press
// fills just that tile.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <random>

namespace pd {

class FramePictures;
class MainScreen;
struct Session;

class BatchDraw final
{
public:
    BatchDraw(MainScreen& screen, Session& session, FramePictures& pictures);

    // How many winners a press of the tier of this text draws now: the tiles waiting for a
    // redraw, else the tier's batch cut to what remains of it. Redraws of another tier or an
    // earlier count are dropped here.
    int pressSize(const QString& tierText);
    // Start: the grid replaces the photo frame and rolls count tiles (or the redraw tiles).
    void start(int count);
    bool isRolling() const { return m_rolling; }
    // A picker tick: every rolling tile shows someone of the roll.
    void tick();
    // Stop: fixes, announces and records the winners; returns the announcement line's text.
    QString stop(const std::array<QString, 3>& designated);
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
    bool m_rolling = false;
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
