#include "screen/PictureBox.h"

#include "media/PictureDecoder.h"

#include <QPainter>

namespace pd {

namespace {
// The fill's few pixels across: enough for the colours of a face and a background, few
// enough to read as a soft blur once enlarged.
constexpr int kFillPixelsAcross = 24;
// How much of the fill shows against black: dark enough that the photo stands out.
constexpr int kFillDarkening = 120;
} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setBlurredFill(bool on)
{
    m_blurredFill = on;
    makeFill();
    update();
}

void PictureBox::makeFill()
{
    m_fillHolds = false;
    if (!m_blurredFill || m_picture.isNull() || width() <= 0 || height() <= 0 ||
        fittedSize() == size())
        return;
    // The middle of the picture in the box's proportions, reduced to a few pixels.
    const QSize few = size()
                          .scaled(QSize(kFillPixelsAcross, kFillPixelsAcross), Qt::KeepAspectRatio)
                          .expandedTo(QSize(1, 1));
    const QImage cover =
        m_picture.scaled(few, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage small = cover
                       .copy(QRect(QPoint((cover.width() - few.width()) / 2,
                                          (cover.height() - few.height()) / 2),
                                   few))
                       .convertToFormat(QImage::Format_RGB32);
    {
        QPainter darken(&small);
        darken.fillRect(small.rect(), QColor(0, 0, 0, kFillDarkening));
    }
    m_fillHolds = enlargePictureInto(small, size(), m_fillCanvas);
}

void PictureBox::setPicture(const QImage& picture)
{
    ++m_serial;
    m_picture = picture;
    m_scaled = QImage();
    // A roll preview is enlarged at once, by the tick that sets it, so that the paint that
    // follows only copies pixels.
    const QSize fitted = fittedSize();
    m_canvasHolds = isEnlarged(fitted) && enlargePictureInto(m_picture, fitted, m_canvas);
    makeFill();
    update();
}

QSize PictureBox::fittedSize() const
{
    return m_picture.size().scaled(size(),
                                   m_stretched ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
}

bool PictureBox::isEnlarged(QSize fitted) const
{
    return !m_picture.isNull() && !fitted.isEmpty() && fitted != m_picture.size() &&
           fitted.width() >= m_picture.width() && fitted.height() >= m_picture.height();
}

void PictureBox::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    update();
}

void PictureBox::resizeEvent(QResizeEvent*)
{
    m_scaled = QImage();
    m_canvasHolds = false;
    // The canvas is made (and its memory touched) here rather than on the roll's first tick.
    if (m_canvas.width() < width() || m_canvas.height() < height()) {
        m_canvas = QImage(size(), QImage::Format_RGB32);
        m_canvas.fill(Qt::black);
    }
    makeFill();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSize fitted = fittedSize();
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    if (m_fillHolds && fitted != size())
        painter.drawImage(QPoint(0, 0), m_fillCanvas, rect());
    if (fitted == m_picture.size()) {
        painter.drawImage(target.topLeft(), m_picture);
        return;
    }
    // A smaller picture (a roll preview, a new one every tick) is enlarged on this thread
    // into the box's own canvas, kept from one picture to the next so that the roll
    // allocates nothing; a larger one is reduced with area averaging, which keeps fine detail
    // from shimmering. Either is made once per picture and size: the window repaints the box
    // for other reasons too.
    if (isEnlarged(fitted)) {
        if (!m_canvasHolds)
            m_canvasHolds = enlargePictureInto(m_picture, fitted, m_canvas);
        if (m_canvasHolds)
            painter.drawImage(target.topLeft(), m_canvas, QRect(QPoint(0, 0), fitted));
        return;
    }
    if (m_scaled.isNull())
        m_scaled = m_picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), m_scaled);
}

} // namespace pd
