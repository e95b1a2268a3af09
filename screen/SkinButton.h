#pragma once

#include <QPushButton>

namespace pd {

// The big Start/Stop button with a picture skin of its own.
class SkinButton final : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pd
