// The fireworks movie reader on any bytes. A movie it accepts writes back to the very same
// bytes, and a few of its frames draw at a small size.
#include "media/MovieFormat.h"
#include "media/MovieRenderer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace pd;
using pd::fuzz::expect;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    const std::optional<Movie> movie = readMovie(bytes);
    if (!movie)
        return 0;
    expect(writeMovie(*movie) == bytes, "an accepted movie writes back to its bytes");
    const MovieRenderer renderer(*movie);
    const QSize small(64, 48);
    QImage layer(small, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QRegion drawn;
    QImage whole(small, QImage::Format_ARGB32_Premultiplied);
    for (const int frame : {0, movie->frameCount / 2, movie->frameCount - 1}) {
        const QImage picture = renderer.renderFrame(frame, small);
        expect(picture.size() == small, "a frame draws at the size asked");
        // Drawn over the previous frame with only its area cleared, a frame is the same as
        // drawn on a clear layer: no star lies outside the area a frame reports.
        drawn = renderer.renderLayer(layer, frame, drawn);
        renderer.renderInto(whole, frame, true);
        expect(layer == whole, "a frame drawn over the last one equals the frame alone");
    }
    return 0;
}
