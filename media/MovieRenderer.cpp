#include "media/MovieRenderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PD_RENDER_SSE2 1
#endif

namespace pd {

namespace {

// The renderer's own generator: the stars of a shell come from the shell's seed only, so
// they never touch the program's generator and a movie looks the same on every run.
class SparkRandom
{
public:
    explicit SparkRandom(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t next()
    {
        m_state += 0x9E3779B9u;
        std::uint32_t z = m_state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    float between(float low, float high) { return low + (high - low) * unit(); }

private:
    std::uint32_t m_state;
};

std::uint32_t mix(std::uint32_t a, std::uint32_t b)
{
    SparkRandom r(a * 0x27D4EB2Fu ^ b);
    return r.next();
}

struct Look
{
    float drag;         // per second
    float gravityShare; // of the movie's gravity
    int trail;          // trail points behind a star
    float trailSeconds; // how far back in time the trail reaches
    float radius;       // glow radius in movie pixels
    float fadePower;    // higher keeps a star bright longer before it dies
};

const Look& lookOf(BurstType type)
{
    static const Look looks[] = {
        {1.5f, 1.0f, 4, 0.10f, 8.5f, 2.6f},   // peony
        {2.4f, 0.55f, 9, 0.50f, 6.5f, 1.2f},  // willow
        {1.3f, 1.0f, 4, 0.10f, 8.5f, 2.6f},   // ring
        {0.8f, 1.0f, 10, 0.32f, 11.0f, 1.8f}, // palm
        {1.0f, 1.0f, 6, 0.16f, 9.0f, 2.4f},   // crossette
        {1.7f, 1.0f, 7, 0.28f, 7.5f, 2.0f},   // chrysanthemum
        {1.9f, 1.0f, 2, 0.05f, 7.5f, 2.4f},   // crackle
    };
    return looks[static_cast<int>(type)];
}

constexpr float kCrossetteSplit = 0.45f;
// The most trail points any look has behind a star.
constexpr int kMaxTrail = 10;
constexpr float kCracklePhase = 0.6f;
constexpr float kPi = std::numbers::pi_v<float>;
// A star's glow reaches this far beyond its look's radius (light alone has to carry it
// on a red screen); its core is this share of the radius, nearly white.
constexpr float kGlowReach = 1.3f;
constexpr float kCoreShare = 0.42f;
// Frames this busy are drawn in two bands at once.
constexpr std::size_t kSparksForTwoThreads = 2000;
constexpr qint64 kPixelsForTwoThreads = 640 * 360;
constexpr int kBands = 8;
// The side of the squares the area a frame drew is counted in.
constexpr int kTile = 16;

// Closed-form flight with air drag k and downward gravity g from speed (vx, vy) for t
// seconds.
void flight(float vx, float vy, float k, float g, float t, float& dx, float& dy)
{
    const float carried = (1.0f - std::exp(-k * t)) / k;
    dx = vx * carried;
    dy = vy * carried + g / k * (t - carried);
}

void velocityAfter(float vx, float vy, float k, float g, float t, float& outX, float& outY)
{
    const float e = std::exp(-k * t);
    outX = vx * e;
    outY = vy * e + g / k * (1.0f - e);
}

QRgb rgbOf(MovieColour c)
{
    return qRgb(c.red, c.green, c.blue);
}

QRgb blend(QRgb a, QRgb b, float share)
{
    const float keep = 1.0f - share;
    return qRgb(static_cast<int>(qRed(a) * keep + qRed(b) * share),
                static_cast<int>(qGreen(a) * keep + qGreen(b) * share),
                static_cast<int>(qBlue(a) * keep + qBlue(b) * share));
}

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRocket = 0xFFFFDCA0;
constexpr int kMaxKernelQuarters = 4 * 40;

int reachOf(int quarterPixels)
{
    return static_cast<int>(std::ceil(static_cast<float>(quarterPixels) / 4.0f));
}

int quartersOf(float radius)
{
    return std::min(kMaxKernelQuarters, static_cast<int>(radius * 4.0f + 0.5f));
}

} // namespace

MovieRenderer::MovieRenderer(Movie movie)
    : m_movie(std::move(movie)), m_framesPerSecond(static_cast<float>(m_movie.frameRate))
{
    std::size_t total = 0;
    for (const FireworkShell& shell : m_movie.shells)
        total += static_cast<std::size_t>(shell.particles);
    m_stars.reserve(total);
    for (const FireworkShell& shell : m_movie.shells) {
        m_firstStar.push_back(static_cast<int>(m_stars.size()));
        SparkRandom random(shell.seed);
        const float speed = static_cast<float>(shell.speed);
        // A ring lies in a tilted plane; the same tilt for the whole shell.
        const float tilt = random.between(0.3f, 1.0f);
        const float turn = random.between(0.0f, 2.0f * kPi);
        float longest = 0;
        for (int i = 0; i < shell.particles; ++i) {
            Star star;
            star.hash = random.next();
            float dirX = 0;
            float dirY = 0;
            float jitter = 1.0f;
            switch (shell.type) {
            case BurstType::Ring: {
                const float a = 2.0f * kPi * static_cast<float>(i) / shell.particles +
                                random.between(-0.02f, 0.02f);
                const float px = std::cos(a);
                const float py = std::sin(a) * tilt;
                dirX = px * std::cos(turn) - py * std::sin(turn);
                dirY = px * std::sin(turn) + py * std::cos(turn);
                break;
            }
            case BurstType::Palm:
            case BurstType::Crossette: {
                const float a = 2.0f * kPi * static_cast<float>(i) / shell.particles +
                                random.between(-0.15f, 0.15f);
                dirX = std::cos(a);
                dirY = std::sin(a) - (shell.type == BurstType::Palm ? 0.35f : 0.0f);
                jitter = random.between(0.9f, 1.05f);
                break;
            }
            default: {
                // Directions on a sphere seen from the side fill the disc, denser at the rim.
                const float z = random.between(-1.0f, 1.0f);
                const float phi = random.between(0.0f, 2.0f * kPi);
                const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dirX = r * std::cos(phi);
                dirY = r * std::sin(phi);
                jitter = shell.type == BurstType::Chrysanthemum ? random.between(0.97f, 1.03f)
                                                                : random.between(0.88f, 1.08f);
                break;
            }
            }
            star.vx = dirX * speed * jitter;
            star.vy = dirY * speed * jitter;
            star.life = static_cast<float>(shell.lifeFrames) * random.between(0.8f, 1.2f);
            star.crossAngle = random.between(0.0f, 2.0f * kPi);
            star.second =
                shell.type == BurstType::Willow ? (star.hash % 6 == 0) : ((star.hash & 1) != 0);
            longest = std::max(longest, star.life);
            m_stars.push_back(star);
        }
        const Look& look = lookOf(shell.type);
        m_lastAge.push_back(longest + look.trailSeconds * m_framesPerSecond + 1.0f);
    }
}

MovieRenderer::Placement MovieRenderer::placementFor(QSize size) const
{
    Placement at;
    const float sx = static_cast<float>(size.width()) / static_cast<float>(m_movie.width);
    const float sy = static_cast<float>(size.height()) / static_cast<float>(m_movie.height);
    at.scale = std::min(sx, sy);
    at.left = (static_cast<float>(size.width()) - m_movie.width * at.scale) / 2.0f;
    at.top = (static_cast<float>(size.height()) - m_movie.height * at.scale) / 2.0f;
    return at;
}

void MovieRenderer::collectSparks(int frame, const Placement& at, std::vector<Spark>& out) const
{
    out.clear();
    for (std::size_t s = 0; s < m_firstStar.size(); ++s) {
        const FireworkShell& shell = m_movie.shells[static_cast<qsizetype>(s)];
        if (frame < shell.launchFrame)
            continue;
        const int burst = shell.launchFrame + shell.riseFrames;
        if (frame < burst) {
            addRocket(shell, frame, at, out);
        } else {
            const float age = static_cast<float>(frame - burst);
            if (age > m_lastAge[s])
                continue;
            const float glowFrames = 0.17f * m_framesPerSecond;
            if (age < glowFrames) {
                // A small, soft glow where the shell breaks: it covers a tiny share of the
                // screen, so it never becomes a flash.
                const float left = 1.0f - age / glowFrames;
                out.push_back({at.left + shell.x * at.scale, at.top + shell.y * at.scale,
                               30.0f * at.scale * left, 0.35f * left,
                               blend(rgbOf(shell.first), kWhite, 0.5f)});
            }
            // Every star of the shell and every point of its trail flies for the same time:
            // the drag's share of the flight is worked out once per trail point.
            const Look& look = lookOf(shell.type);
            const float gravity = static_cast<float>(m_movie.gravity) * look.gravityShare;
            const float trailStep =
                look.trailSeconds * m_framesPerSecond / static_cast<float>(look.trail);
            std::array<Flight, kMaxTrail + 1> flights{};
            Q_ASSERT(look.trail <= kMaxTrail);
            for (int j = 0; j <= look.trail; ++j) {
                const float t = (age - trailStep * static_cast<float>(j)) / m_framesPerSecond;
                Flight& f = flights[static_cast<std::size_t>(j)];
                f.carried = (1.0f - std::exp(-look.drag * t)) / look.drag;
                f.fall = gravity / look.drag * (t - f.carried);
            }
            const int first = m_firstStar[s];
            for (int i = 0; i < shell.particles; ++i)
                addStar(shell, m_stars[static_cast<std::size_t>(first + i)], age, frame, at,
                        flights.data(), out);
        }
    }
}

void MovieRenderer::addRocket(const FireworkShell& shell, int frame, const Placement& at,
                              std::vector<Spark>& out) const
{
    const float startX =
        static_cast<float>(shell.x) + static_cast<float>(static_cast<int>(shell.seed % 81u) - 40);
    const float startY = static_cast<float>(m_movie.height) + 10.0f;
    const float rise = static_cast<float>(shell.riseFrames);
    // The trail covers the last fifth of a second of the climb, whatever the frame rate.
    const float step = 0.2f * m_framesPerSecond / 8.0f;
    for (int j = 0; j <= 8; ++j) {
        const float u = (static_cast<float>(frame - shell.launchFrame) - step * j) / rise;
        if (u < 0.0f)
            break;
        const float eased = 1.0f - (1.0f - u) * (1.0f - u);
        const float x = startX + (shell.x - startX) * eased;
        const float y = startY + (shell.y - startY) * eased;
        const float fade = 1.0f - static_cast<float>(j) / 9.0f;
        out.push_back({at.left + x * at.scale, at.top + y * at.scale,
                       (j == 0 ? 4.5f : 3.0f * fade) * at.scale, (j == 0 ? 0.95f : 0.6f * fade),
                       kRocket});
    }
}

void MovieRenderer::addStar(const FireworkShell& shell, const Star& star, float age, int frame,
                            const Placement& at, const Flight* flights,
                            std::vector<Spark>& out) const
{
    const Look& look = lookOf(shell.type);
    const float fps = m_framesPerSecond;
    const float gravity = static_cast<float>(m_movie.gravity) * look.gravityShare;
    const QRgb first = rgbOf(shell.first);
    const QRgb second = rgbOf(shell.second);
    const float trailStep = look.trailSeconds * fps / static_cast<float>(look.trail);

    const bool crossette = shell.type == BurstType::Crossette;
    for (int j = 0; j <= look.trail; ++j) {
        const float a = age - trailStep * static_cast<float>(j);
        if (a < 0.0f)
            break;
        const float share = a / star.life;
        if (share >= 1.0f)
            continue;
        // A crossette comet splits into four stars flying off crosswise.
        const bool split = crossette && share >= kCrossetteSplit;
        const float fade = 1.0f - std::pow(share, look.fadePower);
        for (int child = 0; child < (split ? 4 : 1); ++child) {
            float x = static_cast<float>(shell.x);
            float y = static_cast<float>(shell.y);
            float radius = look.radius;
            QRgb colour = star.second ? second : first;
            float intensity = fade;
            if (split) {
                const float splitTime = kCrossetteSplit * star.life / fps;
                float dx = 0;
                float dy = 0;
                flight(star.vx, star.vy, look.drag, gravity, splitTime, dx, dy);
                float vx = 0;
                float vy = 0;
                velocityAfter(star.vx, star.vy, look.drag, gravity, splitTime, vx, vy);
                const float angle = star.crossAngle + static_cast<float>(child) * kPi / 2.0f;
                const float kick = static_cast<float>(shell.speed) * 0.3f;
                float cx = 0;
                float cy = 0;
                flight(vx * 0.5f + std::cos(angle) * kick, vy * 0.5f + std::sin(angle) * kick,
                       look.drag, gravity, a / fps - splitTime, cx, cy);
                x += dx + cx;
                y += dy + cy;
                colour = second;
                radius = look.radius * 0.75f;
            } else {
                // As flight() works it out, with the shell's share for this point.
                const Flight& f = flights[j];
                x += star.vx * f.carried;
                y += star.vy * f.carried + f.fall;
                if (shell.type == BurstType::Chrysanthemum)
                    colour = blend(first, second, std::min(1.0f, share * 1.4f));
            }

            if (shell.type == BurstType::Crackle && share >= kCracklePhase) {
                // Crackling: each star pops on a few scattered moments, a point at a time.
                if (j > 0)
                    continue;
                const auto moment = static_cast<std::uint32_t>(frame * 30 / m_movie.frameRate);
                const std::uint32_t pop = mix(star.hash, moment);
                if (pop % 3 != 0)
                    continue;
                x += static_cast<float>(static_cast<int>(pop >> 8 & 7u) - 3);
                y += static_cast<float>(static_cast<int>(pop >> 12 & 7u) - 3);
                colour = blend(second, kWhite, 0.5f);
                radius = look.radius * 0.75f;
                intensity = 0.9f;
            }

            const float sx = at.left + x * at.scale;
            const float sy = at.top + y * at.scale;
            if (j == 0) {
                const float fresh = 1.0f - a / (0.15f * star.life);
                if (fresh > 0.0f)
                    colour = blend(colour, kWhite, 0.6f * fresh);
                if (intensity <= 0.02f)
                    continue;
                // The glow in the star's colour, and a nearly white core.
                out.push_back({sx, sy, radius * kGlowReach * at.scale, intensity * 0.85f, colour});
                out.push_back({sx, sy, radius * kCoreShare * at.scale, intensity,
                               blend(colour, kWhite, 0.7f)});
            } else {
                const float behind = static_cast<float>(j) / static_cast<float>(look.trail + 1);
                intensity *= 0.75f * (1.0f - behind);
                if (intensity <= 0.02f)
                    continue;
                out.push_back(
                    {sx, sy, radius * 0.6f * (1.0f - 0.5f * behind) * at.scale, intensity, colour});
            }
        }
    }
}

const MovieRenderer::Kernel& MovieRenderer::kernel(int quarterPixels) const
{
    auto& kernels = m_kernels;
    if (kernels.empty())
        kernels.resize(kMaxKernelQuarters + 1);
    Kernel& k = kernels[static_cast<std::size_t>(quarterPixels)];
    if (k.weights.empty()) {
        const float r = static_cast<float>(quarterPixels) / 4.0f;
        k.reach = reachOf(quarterPixels);
        const int side = 2 * k.reach + 1;
        k.weights.resize(static_cast<std::size_t>(side * side));
        k.spans.resize(static_cast<std::size_t>(side), {side, -1});
        for (int dy = -k.reach; dy <= k.reach; ++dy) {
            for (int dx = -k.reach; dx <= k.reach; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                const float near = std::max(0.0f, 1.0f - d / (r + 0.5f));
                // Light falls off quickly from the centre.
                const float v = std::pow(near, 1.5f);
                const auto weight = static_cast<std::uint16_t>(v * 256.0f);
                const int column = dx + k.reach;
                k.weights[static_cast<std::size_t>((dy + k.reach) * side + column)] = weight;
                if (weight != 0) {
                    auto& [first, last] = k.spans[static_cast<std::size_t>(dy + k.reach)];
                    first = std::min(first, column);
                    last = std::max(last, column);
                }
            }
        }
    }
    return k;
}

namespace {

// The part of a kernel row that lies on the target: columns of the kernel, and the pixel
// the first of them falls on.
struct RowSpan
{
    int first = 0;
    int last = -1;
    int x = 0;
};

// Channel bytes of a premultiplied ARGB pixel in memory.
constexpr int kBlue = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 3;
constexpr int kGreen = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 2;
constexpr int kRed = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 2 : 1;
constexpr int kAlpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

#ifdef PD_RENDER_SSE2
// Four kernel weights times the spark's strength, over 256, in the low four 16-bit lanes:
// (weight * strength) >> 8 from the high and low halves of the 32-bit products (at most
// 256 * 256, so the result fits in 9 bits).
inline __m128i scaledWeights(const std::uint16_t* weights, __m128i times)
{
    const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights));
    return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(w, times), 8),
                        _mm_srli_epi16(_mm_mullo_epi16(w, times), 8));
}

#endif

RowSpan clipped(std::pair<int, int> span, int left, int width)
{
    RowSpan out;
    out.first = std::max(span.first, -left);
    out.last = std::min(span.second, width - 1 - left);
    out.x = left + out.first;
    return out;
}

} // namespace

namespace {

// Calls blend(pixel bytes, kernel weights, count) for each row of the kernel centred on
// (x, y) that lies on the target's rows, clipped to its width.
template <typename Target, typename KernelT, typename Blend>
inline void overKernel(Target& target, const KernelT& k, float x, float y, Blend blend)
{
    const int side = 2 * k.reach + 1;
    const int left = static_cast<int>(std::lround(x)) - k.reach;
    const int top = static_cast<int>(std::lround(y)) - k.reach;
    for (int row = std::max(0, target.firstRow - top); row < side && top + row < target.height;
         ++row) {
        const RowSpan span = clipped(k.spans[static_cast<std::size_t>(row)], left, target.width);
        blend(reinterpret_cast<std::uint8_t*>(target.line(top + row) + span.x),
              k.weights.data() + row * side + span.first, span.last - span.first + 1);
    }
}

} // namespace

void MovieRenderer::drawLight(Pixels& target, const Spark& spark) const
{
    float radius = spark.radius;
    float intensity = spark.intensity;
    if (radius < 1.0f) {
        intensity *= std::max(0.3f, radius);
        radius = 1.0f;
    }
    const Kernel& k = kernel(quartersOf(radius));
    const unsigned strength = static_cast<unsigned>(std::clamp(intensity, 0.0f, 1.0f) * 256.0f);
    const unsigned blue = qBlue(spark.colour);
    const unsigned green = qGreen(spark.colour);
    const unsigned red = qRed(spark.colour);
    const unsigned white = std::min({blue, green, red});
    overKernel(
        target, k, spark.x, spark.y,
        [=](std::uint8_t* px, const std::uint16_t* weights, int count) {
            // Light only adds: each channel grows by the colour times the weight, and
            // alpha only by the white part of it (the least of the three channels). Laid
            // over the screen (colour plus the screen times one minus alpha, as a
            // compositor blends a premultiplied window, with saturation), a pixel never
            // ends darker in any channel than the screen beneath it, whatever its colour:
            // a blue star over red adds blue and leaves the red.
            int i = 0;
#ifdef PD_RENDER_SSE2
            // Four pixels at a time, with the same sums as the loop below: the
            // colour times each pixel's weight, added with saturation.
            const __m128i times = _mm_set1_epi16(static_cast<short>(strength));
            const __m128i colour =
                kAlpha == 3 ? _mm_setr_epi16(short(blue), short(green), short(red), short(white),
                                             short(blue), short(green), short(red), short(white))
                            : _mm_setr_epi16(short(white), short(red), short(green), short(blue),
                                             short(white), short(red), short(green), short(blue));
            for (; i + 4 <= count; i += 4, px += 16) {
                const __m128i w = scaledWeights(weights + i, times);
                const __m128i pairs = _mm_unpacklo_epi16(w, w);
                const __m128i low =
                    _mm_srli_epi16(_mm_mullo_epi16(colour, _mm_unpacklo_epi32(pairs, pairs)), 8);
                const __m128i high =
                    _mm_srli_epi16(_mm_mullo_epi16(colour, _mm_unpackhi_epi32(pairs, pairs)), 8);
                const __m128i pixels = _mm_loadu_si128(reinterpret_cast<__m128i*>(px));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(px),
                                 _mm_adds_epu8(pixels, _mm_packus_epi16(low, high)));
            }
#endif
            for (; i < count; ++i, px += 4) {
                const unsigned w = (unsigned(weights[i]) * strength) >> 8;
                px[kBlue] =
                    static_cast<std::uint8_t>(std::min(255u, px[kBlue] + ((blue * w) >> 8)));
                px[kGreen] =
                    static_cast<std::uint8_t>(std::min(255u, px[kGreen] + ((green * w) >> 8)));
                px[kRed] = static_cast<std::uint8_t>(std::min(255u, px[kRed] + ((red * w) >> 8)));
                px[kAlpha] =
                    static_cast<std::uint8_t>(std::min(255u, px[kAlpha] + ((white * w) >> 8)));
            }
        });
}

QRegion MovieRenderer::drawSparks(QImage& target, int frame) const
{
    std::vector<Spark> sparks;
    collectSparks(frame, placementFor(target.size()), sparks);
    // Every kernel the frame needs is made here, before any drawing shares the cache.
    for (const Spark& spark : sparks)
        kernel(quartersOf(std::max(1.0f, spark.radius)));
    // Light only adds, so the result does not depend on the order of the stars.
    const auto drawRows = [&](int firstRow, int endRow) {
        Pixels pixels{reinterpret_cast<QRgb*>(target.bits()), target.bytesPerLine() / 4,
                      target.width(), endRow, firstRow};
        for (const Spark& spark : sparks)
            drawLight(pixels, spark);
    };
    target.bits(); // detached here, not inside the threads
    if (m_oneThread || sparks.size() < kSparksForTwoThreads ||
        qint64(target.width()) * target.height() < kPixelsForTwoThreads) {
        drawRows(0, target.height());
    } else {
        // Bands of rows with about as many sparks each, taken in turn by two threads on two
        // cores: when the machine holds one of them back, the other draws the bands left,
        // so a frame waits for at most one band. Each pixel is drawn by one band, with the
        // sparks in the same order, so the picture is the same.
        std::vector<float> heights;
        heights.reserve(sparks.size());
        for (const Spark& spark : sparks)
            heights.push_back(spark.y);
        std::array<int, kBands + 1> edges{};
        edges[kBands] = target.height();
        auto sortedUpTo = heights.begin();
        for (int band = 1; band < kBands; ++band) {
            // The heights at each band's share, as a full sort would place them.
            const auto at =
                heights.begin() + static_cast<std::ptrdiff_t>(
                                      heights.size() * static_cast<std::size_t>(band) / kBands);
            std::nth_element(sortedUpTo, at, heights.end());
            sortedUpTo = at;
            const float y = *at;
            edges[static_cast<std::size_t>(band)] = std::clamp(
                static_cast<int>(y), edges[static_cast<std::size_t>(band - 1)], target.height());
        }
        std::atomic<int> next{0};
        const auto drawBands = [&] {
            for (int band = next++; band < kBands; band = next++)
                drawRows(edges[static_cast<std::size_t>(band)],
                         edges[static_cast<std::size_t>(band + 1)]);
        };
        std::thread helper(drawBands);
        drawBands();
        helper.join();
    }
    return tilesTouched(sparks, target.size());
}

QRegion MovieRenderer::tilesTouched(const std::vector<Spark>& sparks, QSize size)
{
    // The tiles of the target that some spark's square reaches: stars are small and far
    // apart, so these hold a small share of the pixels of the rectangles around each shell,
    // and only they need clearing for the next frame and sending to the screen.
    const int columns = (size.width() + kTile - 1) / kTile;
    const int rows = (size.height() + kTile - 1) / kTile;
    if (columns <= 0 || rows <= 0)
        return {};
    std::vector<std::uint8_t> touched(static_cast<std::size_t>(columns * rows), 0);
    const QRect bounds(QPoint(0, 0), size);
    for (const Spark& spark : sparks) {
        // The square its kernel covers, a pixel wider for rounding.
        const float radius = std::max(1.0f, spark.radius);
        const int reach = reachOf(quartersOf(radius)) + 1;
        const int cx = static_cast<int>(std::lround(spark.x));
        const int cy = static_cast<int>(std::lround(spark.y));
        const QRect square = QRect(cx - reach, cy - reach, 2 * reach + 1, 2 * reach + 1) & bounds;
        if (square.isEmpty())
            continue;
        const int first = square.left() / kTile;
        const int last = square.right() / kTile;
        for (int row = square.top() / kTile; row <= square.bottom() / kTile; ++row)
            std::fill_n(touched.begin() + row * columns + first, last - first + 1, 1);
    }
    // Runs of touched tiles, row by row: rectangles in the order QRegion keeps, none
    // touching another of its row.
    std::vector<QRect> runs;
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* line = touched.data() + row * columns;
        for (int column = 0; column < columns;) {
            if (!line[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && line[column])
                ++column;
            runs.push_back(QRect(first * kTile, row * kTile, (column - first) * kTile, kTile) &
                           bounds);
        }
    }
    QRegion drawn;
    drawn.setRects(runs.data(), static_cast<int>(runs.size()));
    return drawn;
}

void MovieRenderer::renderInto(QImage& target, int frame, bool transparent) const
{
    const MovieColour& b = m_movie.background;
    target.fill(transparent ? QColor(Qt::transparent) : QColor(b.red, b.green, b.blue));
    drawSparks(target, frame);
}

QRegion MovieRenderer::renderLayer(QImage& layer, int frame, const QRegion& previous) const
{
    const QRect bounds = layer.rect();
    for (const QRect& r : previous) {
        const QRect c = r & bounds;
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(layer.scanLine(y)) + c.left(), c.width(), 0u);
    }
    return drawSparks(layer, frame);
}

QImage MovieRenderer::renderFrame(int frame, QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    renderInto(image, frame, false);
    return image;
}

} // namespace pd
