// Our own movie player widget: it opens a small page that names a fireworks movie lying
// beside it, its size and its background colour, and plays the movie in a loop, keeping
// pace with the clock rather than with the timer's ticks.
#pragma once

#include "media/MovieRenderer.h"

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <future>
#include <memory>
#include <optional>

namespace pd {

// How the top-level window lets the key colour through to what lies beneath it.
enum class KeyMode {
    None,        // nothing is see-through
    Translucent, // a compositing manager blends the window: key colour is transparent
    Backdrop,    // no compositor: the window shows a copy of what lies beneath, kept up to
                 // date from the window that lies there, with the fireworks blended over it
};

struct MoviePage
{
    QString movieName; // a bare file name in the page's folder
    QSize size;
    QColor background;
};

class MoviePlayer final : public QWidget
{
    Q_OBJECT
public:
    explicit MoviePlayer(QWidget* parent = nullptr);
    ~MoviePlayer() override;

    // The page's contents, or nothing when the bytes are not a movie page.
    static std::optional<MoviePage> readPage(QByteArrayView bytes);
    // Marks a top-level window as keyed with the colour; the player inside it follows.
    static void setWindowKeying(QWidget* window, KeyMode mode, QColor key);
    static KeyMode windowKeying(const QWidget* window);
    // An area of the window, in its own coordinates, where no frame of the movie is drawn.
    static void setKeepClear(QWidget* window, const QRegion& area);
    static QRegion keepClear(const QWidget* window);
    // Screen pixels a side for each pixel of the fireworks layer: on screens of twice 1920 x
    // 1080 and more the stars are drawn at a whole fraction of the size and scaled up, so a
    // large screen costs about what a 1920 x 1080 one does to draw.
    static int layerScaleFor(QSize size);
    // The window whose rendering a Backdrop-keyed window shows beneath the fireworks.
    static void setBackdropSource(QWidget* window, QWidget* source);

    // Opens the page file and plays the movie it names. False when either file is missing
    // or not valid; then nothing changes.
    bool openPage(const QString& pagePath);
    // Plays a movie held in memory at the given size on the given background.
    bool playMovie(QByteArrayView movieBytes, QSize size, QColor background);

    bool isPlaying() const { return m_renderer != nullptr; }
    int currentFrame() const { return m_frame; }
    // Movie frames that reached the screen (painted) since the movie started.
    int framesPainted() const { return m_framesPainted; }
    QString pagePath() const { return m_pagePath; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void start(std::unique_ptr<MovieRenderer> renderer, QSize size);
    void showFrame(int frame);
    // Draws the frame into the spare layer, the stars kept off the keep-clear area; returns
    // the area drawn.
    QRegion drawSpare(int frame, const QRegion& clear);
    void prepareNext();
    // The keep-clear area in the layer's pixels.
    QRegion keepClearOnLayer() const;
    void waitForSpare();
    // Whole frames of the movie since it started, by the clock.
    qint64 clockFrame() const;
    void scheduleNextFrame();
    void takeBackdrop();
    // The copy of the source taken again: whole, or only where the source has repainted.
    void refreshBackdrop(bool whole);

    std::unique_ptr<MovieRenderer> m_renderer;
    QString m_pagePath;
    QImage m_layer;  // the fireworks alone, premultiplied, transparent where no star is
    QRegion m_drawn; // where the layer holds the current frame's stars
    // The frame after the current one is drawn on another thread into the spare layer
    // while this one goes to the screen; the two layers then change places.
    QImage m_spare;
    int m_scale = 1;      // screen pixels a side for each pixel of the layers
    QRegion m_spareDrawn; // where the spare layer holds stars
    int m_spareFrame = -1;
    std::future<QRegion> m_next; // the spare layer's drawing, while it runs
    QImage m_backdrop;           // what lies beneath, in Backdrop mode
    QImage m_beneath;            // the screen beneath when the overlay opened, outside the source
    QPointer<QWidget> m_source;
    QBasicTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceRefresh;
    int m_frame = -1;
    int m_paintedFrame = -1;
    int m_framesPainted = 0;
    bool m_clockStartedShown = false;
    bool m_refreshPending = false;
    QRegion m_sourceChanged; // repainted in the source since the last refresh, in its pixels
    bool m_grabbing = false;
};

} // namespace pd
