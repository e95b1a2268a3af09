// The photo frame of a batch draw: a grid of tiles, one per winner of the press, each a
// picture with the name under it. It rolls like the frame (every tick sets the tiles and
// repaints once) and, after the Stop, holds the batch's winners.
#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace pd {

// Where count tiles go in an area: a grid whose names come out as large as the tiles allow
// (the name's pixel size in namePx), tiles left to right and top to bottom, the last row
// centred. Every tile lies inside the area and none overlaps another.
QList<QRect> batchTileLayout(QSize area, int count, int* namePx = nullptr);

// How a tile shows a name: whole, in one line or two, at this pixel size.
struct NameLines
{
    QStringList lines;
    int pixelSize = 0;
};
// The name laid out in a band of this size with the tile's font (its pixel size the most).
// A name is never cut: the part that tells namesakes apart ("张伟(销售部)") is often its end.
// It keeps the tile's size while it fits, shrinks to three quarters at most on one line, and
// past that breaks into two lines (before a bracket where there is one, else in the middle)
// where that shows it larger.
NameLines nameLinesOf(const QString& name, const QFont& font, QSize band);

class BatchGrid final : public QWidget
{
    Q_OBJECT
public:
    explicit BatchGrid(QWidget* parent = nullptr);

    // Lays the grid out for count tiles, all of them empty.
    void setTileCount(int count);
    int tileCount() const { return int(m_tiles.size()); }
    // Counts every layout: a picture decoded later goes to its tile only while it is the same.
    quint64 layoutSerial() const { return m_serial; }
    // A tile as the grid draws it: the card, the picture fitted in its upper part and the name
    // under it (white while rolling, the announcement's colour once settled). A roll makes
    // each person's tile once and only copies it on later ticks.
    QImage renderTile(const QImage& picture, const QString& name) const;
    // Sets a tile to a rendered one; the grid repaints when refresh is called (a tick sets
    // every tile first).
    void setTile(int index, const QImage& rendered, const QString& name);
    // Renders and sets a tile at once, and repaints it.
    void setTilePicture(int index, const QImage& picture, const QString& name);
    void refresh() { update(); }
    // After the Stop the names take the announcement's colour; while rolling they are white.
    void setSettled(bool settled) { m_settled = settled; }
    void setNameFace(const QString& family, const QColor& settledColour);

    QString tileName(int index) const;
    QRect tileRect(int index) const;
    // The size a tile's picture is shown at (each picture is fitted inside it).
    QSize pictureSize() const { return m_pictureSize; }
    int namePixelSize() const { return m_namePx; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void makeNameFont();
    QRect pictureRect(const QRect& tile) const;
    QRect nameRect(const QRect& tile) const;

    struct Tile
    {
        QRect place;
        QImage image;
        QString name;
    };
    QList<Tile> m_tiles;
    QSize m_pictureSize;
    int m_namePx = 12;
    bool m_settled = false;
    quint64 m_serial = 0;
    QString m_family;
    QFont m_nameFont;
    QColor m_settledColour = QColor(255, 255, 0);
};

} // namespace pd
