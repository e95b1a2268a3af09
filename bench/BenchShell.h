// The program's objects over an event folder, on the scripted platform, and the photos: what
// the benchmarks that drive the draw or the settings through the program build first.
#pragma once

#include "app/Shell.h"
#include "platform/Random.h"
#include "platform/fake/FakePlatform.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

namespace bench {

struct BenchShell
{
    // The event folder's work folder is "work" inside it; nothing waits (the fireworks'
    // four seconds included). An invalid screen keeps the fake desktop's own.
    explicit BenchShell(const QString& eventFolder, QSize screen = {});

    pd::FakeDialogs dialogs;
    pd::FakeDesktop desktop;
    pd::FakeSound sound;
    pd::Random random;
    std::unique_ptr<pd::Shell> shell;
};

// A camera's photo of that size: gradients and detail, so that it compresses and decodes like
// a photograph, baseline or progressive, with the small embedded preview cameras write or
// without one.
QByteArray cameraPhoto(QSize size, bool progressive, bool withPreview);

} // namespace bench
