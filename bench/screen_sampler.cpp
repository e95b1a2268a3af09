// screen_sampler: watches the screen from outside any program, as another X client, and
// counts how many different pictures it shows a second. It copies two bands across the
// whole width of the root window every few milliseconds and counts the copies that differ
// from the one before.
//   screen_sampler SECONDS [TOP1 TOP2 HEIGHT]   (bands of HEIGHT rows at TOP1 and TOP2)
// Prints "sampler <distinct pictures a second> <copies a second> <worst second>": the last is
// the fewest changes seen in any one-second window (slid by a tenth of a second), the pause
// the room notices that a mean hides.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::uint64_t hashOf(const std::uint8_t* data, int length)
{
    std::uint64_t h = 1469598103934665603ull;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < length; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 5) {
        std::fputs("usage: screen_sampler SECONDS [TOP1 TOP2 HEIGHT]\n", stderr);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fputs("screen_sampler: no X display\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    int tops[2] = {height / 4, height / 2};
    int band = height / 14;
    if (argc == 5) {
        tops[0] = std::atoi(argv[2]);
        tops[1] = std::atoi(argv[3]);
        band = std::atoi(argv[4]);
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    std::uint64_t last = 0;
    long copies = 0;
    long distinct = 0;
    std::vector<double> changes; // seconds from the start
    while (Clock::now() < end) {
        std::uint64_t h = 0;
        for (const int top : tops) {
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0,
                              static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(band), ~0u),
                nullptr);
            if (!image) {
                std::fputs("screen_sampler: cannot copy the screen\n", stderr);
                return 1;
            }
            h = h * 31 + hashOf(xcb_get_image_data(image), xcb_get_image_data_length(image));
            std::free(image);
        }
        ++copies;
        if (copies == 1 || h != last) {
            ++distinct;
            if (copies > 1)
                changes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        last = h;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // With SCREEN_SAMPLER_PAUSES set, every pause of more than 50 ms between changes goes to
    // the standard error: when it began (seconds from the start) and how long it was.
    if (std::getenv("SCREEN_SAMPLER_PAUSES")) {
        for (size_t i = 1; i < changes.size(); ++i) {
            if (changes[i] - changes[i - 1] > 0.05)
                std::fprintf(stderr, "pause at %.2f s: %.0f ms\n", changes[i - 1],
                             (changes[i] - changes[i - 1]) * 1000);
        }
    }
    long worst = -1;
    for (double from = 0; from + 1.0 <= elapsed; from += 0.1) {
        const auto first = std::lower_bound(changes.begin(), changes.end(), from);
        const auto past = std::lower_bound(changes.begin(), changes.end(), from + 1.0);
        const long inWindow = long(past - first);
        worst = worst < 0 ? inWindow : std::min(worst, inWindow);
    }
    std::printf("sampler %.1f %.1f %ld\n", double(distinct - 1) / elapsed, double(copies) / elapsed,
                worst < 0 ? 0 : worst);
    xcb_disconnect(connection);
    return 0;
}
