// A picture box: a background colour with a picture fitted inside, keeping its proportions.
#pragma once

#include <QImage>
#include <QWidget>

namespace pd {

class PictureBox final : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void clearPicture() { setPicture(QImage()); }
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage& picture() const { return m_picture; }
    // Counts every picture set (or cleared): a picture decoded later is shown only while
    // nothing else was put into the box meanwhile.
    quint64 pictureSerial() const { return m_serial; }
    void setBackgroundColour(const QColor& colour);
    // Stretch the picture over the whole box instead of fitting it.
    void setStretched(bool stretched) { m_stretched = stretched; }
    // Fill the space beside a fitted picture with a blurred, darkened copy of it, as photo
    // viewers do, instead of the background colour. The picture itself is never cropped.
    void setBlurredFill(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize fittedSize() const;
    // A picture smaller than the box is enlarged into the canvas; a larger one is reduced.
    bool isEnlarged(QSize fitted) const;

    QImage m_picture;
    QImage m_scaled; // a larger picture reduced to the box's size, made once per size
    QImage m_canvas; // a smaller picture enlarged, in its top-left corner
    bool m_canvasHolds = false;
    // The blurred fill: the picture reduced to a few pixels and enlarged over the box, which
    // blurs it for a fraction of what a blur costs, so the roll can make one every tick.
    void makeFill();

    QColor m_background;
    bool m_stretched = false;
    bool m_blurredFill = false;
    quint64 m_serial = 0;
    QImage m_fillCanvas;
    bool m_fillHolds = false;
};

} // namespace pd
