// The celebration the draw cycle opens after a winner and closes on the next press.
#pragma once

#include <QRegion>

namespace pd {

class Celebration
{
public:
    virtual ~Celebration() = default;
    // An area of the screen, in screen coordinates (the announcement's text and the winner's
    // photo), that the next celebration passes around, so that it stays readable in every
    // frame; empty for none.
    virtual void keepClear(const QRegion& screenArea) { (void)screenArea; }
    virtual void OpenOverlay() = 0;
    virtual void CloseOverlay() = 0;
    virtual bool IsOverlayOpen() const = 0;
};

} // namespace pd
