// The celebration the draw cycle opens after a winner and closes on the next press.
#pragma once

#include <QRect>

namespace pd {

class Celebration
{
public:
    virtual ~Celebration() = default;
    // An area of the screen (the announcement's text) that the next celebration passes around,
    // so that it stays readable in every frame; empty for none.
    virtual void keepClear(const QRect& screenArea) { (void)screenArea; }
    virtual void OpenOverlay() = 0;
    virtual void CloseOverlay() = 0;
    virtual bool IsOverlayOpen() const = 0;
};

} // namespace pd
