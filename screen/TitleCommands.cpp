/*
 * Operator commands that change the main title, the subtitle or a label's font through a dialog,
 * show the result on the MainScreen labels and write it through the settings keys. The title
 * commands stop at once when the input box is cancelled. The font command writes the label's
 * current face, size and colour afterwards either way. A small lookup ties each font target to its
 * label, its font key stem and whether the label's height follows the point size.
 */
#include "screen/TitleCommands.h"

#include "data/CompanyTitleFile.h"
#include "data/SettingsFile.h"
#include "data/Text.h"
#include "screen/FontFaces.h"
#include "screen/MainScreen.h"
#include "settings/SettingsKeys.h"

#include <QDir>

#include <cmath>

namespace pd {

namespace {
// Each box names the title it changes, in its window title and its prompt alike.
const QString kMainTitlePrompt = QStringLiteral("请输入主标题");
const QString kSubtitlePrompt = QStringLiteral("请输入副标题");

// What changeLabelFont needs for one target: the label, the stem of its three font keys, and
// whether its height is resized from the point size.
struct FontLabel
{
    QLabel* label;
    QStringView keys;
    bool followHeight;
};

FontLabel fontLabelOf(MainScreen& screen, FontTarget target)
{
    switch (target) {
    case FontTarget::MainTitle:
        return {screen.透明标签_主标题, keys::kMainTitleFont, true};
    case FontTarget::Subtitle:
        return {screen.透明标签_副标题, keys::kSubtitleFont, true};
    case FontTarget::Announcement:
        break;
    }
    // Announcement, and any value outside the switch, gets the announcement label, whose height is
    // left as it is.
    return {screen.透明标签_恭喜, keys::kAnnouncementFont, false};
}
} // namespace

void changeMainTitle(MainScreen& screen, const SettingsFile& settings, Dialogs& dialogs)
{
    const QString current = keys::read(settings, keys::mainTitle());
    const std::optional<QString> entered =
        dialogs.input(kMainTitlePrompt, kMainTitlePrompt, current);
    if (!entered)
        return;
    // The settings key is written first. Then the company title file in the working directory gets
    // the same title as local 8-bit bytes, and the label changes last.
    keys::write(settings, keys::mainTitle(), *entered);
    settings.hideSettingsFile();
    // A missing company title file is not created: it exists only where someone put it.
    replaceCompanyTitle(QDir::current().filePath(QStringLiteral("cjini.txt")), toLocal8(*entered));
    screen.透明标签_主标题->setText(*entered);
}

void changeSubtitle(MainScreen& screen, const SettingsFile& settings, Dialogs& dialogs)
{
    const QString current = keys::read(settings, keys::subtitle());
    const std::optional<QString> entered = dialogs.input(kSubtitlePrompt, kSubtitlePrompt, current);
    if (!entered)
        return;
    screen.透明标签_副标题->setText(*entered);
    keys::write(settings, keys::subtitle(), *entered);
    settings.hideSettingsFile();
}

void changeLabelFont(MainScreen& screen, const SettingsFile& settings, Dialogs& dialogs,
                     FontTarget which)
{
    const FontLabel target = fontLabelOf(screen, which);
    QLabel* label = target.label;
    FontChoice current;
    const QFont shown = label->font();
    current.face = shown.family();
    // The font dialog opens on what the label shows now. Its text colour is packed by colourNumber
    // from the red, green and blue components.
    current.pointSize = pointSizeOf(label);
    current.bold = shown.bold();
    current.italic = shown.italic();
    current.underline = shown.underline();
    current.strikeOut = shown.strikeOut();
    const QColor shownColour = label->palette().color(QPalette::WindowText);
    current.colour = colourNumber(shownColour.red(), shownColour.green(), shownColour.blue());
    if (const std::optional<FontChoice> choice = dialogs.chooseFont(current)) {
        setLabelFont(label, choice->face, choice->pointSize, choice->bold, choice->italic,
                     choice->underline, choice->strikeOut);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(redOf(choice->colour), greenOf(choice->colour),
                                                  blueOf(choice->colour)));
        label->setPalette(pal);
    }

    // Written on cancel too: the keys always describe what the label shows.
    const QColor colour = label->palette().color(QPalette::WindowText);
    const int size = pointSizeOf(label);
    const keys::FontKeys stored = keys::fontKeys(target.keys);
    keys::write(settings, stored.face, faceNameOf(label));
    keys::writeNumber(settings, stored.size, size);
    keys::writeNumber(settings, stored.colour,
                      colourNumber(colour.red(), colour.green(), colour.blue()));
    // Titles get a height of 1.8 times the point size, rounded down, with the width kept: 20
    // points gives 36 pixels.
    if (target.followHeight)
        label->resize(label->width(), int(std::floor(size * 1.8)));
}

} // namespace pd
