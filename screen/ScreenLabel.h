#pragma once

#include <QLabel>

namespace pd {

// A text of the screen, shown as it is (names and titles are never read as markup). A centred
// text stands in the middle of the screen while the label is at its computed place, and in the
// middle of its part on the screen once the operator placed it; a text wider than that is drawn
// smaller until it fits, never cut at both ends.
class ScreenLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ScreenLabel(QWidget* parent = nullptr);
    void setCentredOnWindow(bool onWindow);
    bool isCentredOnWindow() const { return m_centredOnWindow; }
    // The part of the label, in its own coordinates, whose middle the text is centred on.
    QRect textArea() const;
    // The font the text is drawn with: the label's own, or smaller where the text would not fit.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_centredOnWindow = true;
};

// The winner's line and the announcement line, raised above the other elements. An empty line
// shows nothing, so it takes no press either: the press reaches what shows beneath it.
class AnnouncementLine final : public ScreenLabel
{
    Q_OBJECT
public:
    using ScreenLabel::ScreenLabel;
    void setText(const QString& text);
    void clear();
};

} // namespace pd
