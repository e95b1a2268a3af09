// Draws any frame of a fireworks movie at any size. Every frame is computed from the
// movie's bytes alone (closed-form star paths, the renderer's own seeded generator), so
// frame N always looks the same, whichever frames were drawn before it.
//
// A frame is a layer of light over whatever lies beneath: each star has a bright core and a
// glow in its colour, and light only adds, so a star never darkens the screen, the title or
// a photo beneath it. The layer is premultiplied ARGB whose alpha holds only the white part
// of the light: laid over a picture as a compositor lays a window (colour plus the picture
// times one minus alpha, saturating) or added to it (QPainter's Plus), each channel of the
// picture only grows. It is not valid premultiplied where light is coloured, so it is never
// drawn with QPainter's source over, which does not saturate.
#pragma once

#include "media/MovieFormat.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <utility>
#include <vector>

namespace pd {

class MovieRenderer final
{
public:
    explicit MovieRenderer(Movie movie);

    const Movie& movie() const { return m_movie; }

    // Draws the frame into target (Format_ARGB32_Premultiplied), the movie scaled to fit and
    // centred. A transparent background leaves every pixel without a star at alpha 0;
    // otherwise the stars are drawn over the movie's background colour.
    void renderInto(QImage& target, int frame, bool transparent) const;
    // Draws the frame into a transparent layer that holds the previous frame: only the
    // previous frame's area is cleared first. Returns the area this frame drew, to be
    // passed back with the next frame; the screen needs updating in both areas.
    QRegion renderLayer(QImage& layer, int frame, const QRegion& previous) const;
    // Big frames with many stars are drawn on two threads; on one when asked (the same
    // picture either way, slower).
    void setOneThread(bool one) { m_oneThread = one; }
    // The frame as an opaque picture.
    QImage renderFrame(int frame, QSize size) const;

private:
    struct Star
    {
        float vx = 0;
        float vy = 0;
        float life = 0; // frames
        float crossAngle = 0;
        std::uint32_t hash = 0;
        bool second = false;
    };
    struct Spark
    {
        float x = 0;
        float y = 0;
        float radius = 0;
        float intensity = 0;
        QRgb colour = 0;
    };
    // The target's pixels, reached without a call per line.
    struct Pixels
    {
        QRgb* bits = nullptr;
        qsizetype stride = 0; // pixels from one line to the next
        int width = 0;
        int height = 0; // rows from firstRow up to here are drawn
        int firstRow = 0;
        QRgb* line(int y) const { return bits + y * stride; }
    };
    struct Placement
    {
        float scale = 1;
        float left = 0;
        float top = 0;
    };

    Placement placementFor(QSize size) const;
    // The sparks of the frame.
    void collectSparks(int frame, const Placement& at, std::vector<Spark>& out) const;
    // The area the sparks drew in, as whole tiles of the target.
    static QRegion tilesTouched(const std::vector<Spark>& sparks, QSize size);
    void addRocket(const FireworkShell& shell, int frame, const Placement& at,
                   std::vector<Spark>& out) const;
    // For one trail point of a shell, the distance a star flies over the burst's speed
    // (the drag's share) and the fall gravity adds.
    struct Flight
    {
        float carried = 0;
        float fall = 0;
    };
    void addStar(const FireworkShell& shell, const Star& star, float age, int frame,
                 const Placement& at, const Flight* flights, std::vector<Spark>& out) const;
    QRegion drawSparks(QImage& target, int frame) const;
    void drawLight(Pixels& target, const Spark& spark) const;
    // A star's weights over the square its glow reaches, and for each row the columns
    // whose weight is not zero.
    struct Kernel
    {
        int reach = 0;
        std::vector<std::uint16_t> weights;
        std::vector<std::pair<int, int>> spans;
    };
    const Kernel& kernel(int quarterPixels) const;

    Movie m_movie;
    float m_framesPerSecond = 30; // of the movie, as a float for the star paths
    std::vector<Star> m_stars;
    std::vector<int> m_firstStar; // index of each shell's first star in m_stars
    std::vector<float> m_lastAge; // frames after the burst when a shell is gone
    mutable std::vector<Kernel> m_kernels;
    bool m_oneThread = false;
};

} // namespace pd
