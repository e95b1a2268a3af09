/*
 * Builds one dialog that embeds Qt's font chooser as a plain child widget, with a colour button
 * under it and OK and Cancel below both. The constructor loads the starting face, size and styles
 * into the chooser and keeps the colour in m_colour as a blue-green-red number. The number becomes
 * a QColor only to open the picker and to paint the button. choice() reads face and styles back
 * from the chooser and adds m_colour.
 */
#include "platform/qt/FontColourDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pd {

namespace {
// Red sits in the low byte: 0x0000FF gives red 255, green 0, blue 0, and bgrOf turns QColor(0,
// 128, 255) into 255*65536 + 128*256 + 0 = 16744448.
QColor colourOf(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
int bgrOf(const QColor& c)
{
    return c.blue() * 65536 + c.green() * 256 + c.red();
}
} // namespace

FontColourDialog::FontColourDialog(const std::optional<FontChoice>& initial, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("字体"));
    m_fonts = new QFontDialog(this);
    // As a plain widget the chooser is laid out inside this dialog instead of opening a window of
    // its own, and with NoButtons only this dialog's OK and Cancel close it.
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Esc inside the embedded chooser would hide only the chooser, leaving a dialog whose OK
    // applies the hidden choice: it cancels the whole dialog instead.
    connect(m_fonts, &QDialog::rejected, this, &QDialog::reject);
    if (initial) {
        QFont font(initial->face);
        // A default FontChoice has point size 0, which is not a usable point size, so at least 1
        // is set.
        font.setPointSize(qMax(1, initial->pointSize));
        font.setBold(initial->bold);
        font.setItalic(initial->italic);
        font.setUnderline(initial->underline);
        font.setStrikeOut(initial->strikeOut);
        m_fonts->setCurrentFont(font);
        // Without an initial choice the colour stays 0, which is black.
        m_colour = initial->colour;
    }

    m_colourButton = new QPushButton(this);
    m_colourButton->setMinimumWidth(80);
    connect(m_colourButton, &QPushButton::clicked, this, &FontColourDialog::pickColour);
    showColour();

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("颜色："), this));
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
}

FontChoice FontColourDialog::choice() const
{
    const QFont font = m_fonts->currentFont();
    FontChoice c;
    c.face = font.family();
    c.pointSize = font.pointSize();
    c.bold = font.bold();
    c.italic = font.italic();
    c.underline = font.underline();
    c.strikeOut = font.strikeOut();
    c.colour = m_colour;
    return c;
}

void FontColourDialog::pickColour()
{
    // The picker opens on the current colour; a cancelled picker returns an invalid colour and
    // leaves m_colour and the button as they were.
    const QColor picked = QColorDialog::getColor(colourOf(m_colour), this, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    if (picked.isValid()) {
        m_colour = bgrOf(picked);
        showColour();
    }
}

void FontColourDialog::showColour()
{
    const QColor c = colourOf(m_colour);
    m_colourButton->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
    // The button reads as the #RRGGBB name, "#FF0000" for the number 0x0000FF.
    m_colourButton->setText(c.name().toUpper());
}

} // namespace pd
