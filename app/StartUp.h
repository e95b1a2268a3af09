// The start-up sequence: turns the designed main screen into the screen of this event from
// the settings file, the photo folder and the screen size. It runs when the main window is
// created and again after every Save of the settings panel, so every step is safe to repeat.
#pragma once

#include <QStringView>

class QLabel;
class QWidget;

namespace pd {

class MainScreen;
struct Session;

class StartUp final
{
public:
    StartUp(MainScreen& screen, Session& session) : m_screen(screen), m_session(session) {}

    // The steps below, in this order: where a later one reads what an earlier one set, the
    // order matters (the layout after the frame's size, the stored places after the layout,
    // the title heights after the fonts and the display mode, the company title after the
    // titles).
    void startUp();

    // Once, before the first start-up: the show opens on the screen the settings file
    // remembers when it is connected (on the primary screen otherwise).
    void chooseRememberedScreen();
    // The show moved to another screen (the operator chose it, or its screen was unplugged):
    // the elements laid out for that screen's size, the window covering it in its mode.
    void fitToTheScreen();

    // Shared with the tier chooser and the settings panel: fills the chooser with the
    // non-empty tier names and loads the prize picture of a tier whose name equals the
    // (now empty) chooser text.
    static void refreshTierChooser(MainScreen& screen, Session& session);

private:
    // The name pool emptied, the photo frame hidden and red, the panel's fields (and the
    // picker's period) and the music switch from the settings file.
    void readSettings();
    // The name pool from the photo folder, its previews started, the run's winners kept out.
    void buildNamePool();
    void applyFonts();
    void sizePhotoFrame();
    void showBackground();
    // The frame bars, the tier chooser refilled, the prize frame shown or hidden.
    void refreshPrizeFrame();
    // The elements placed for the screen's size.
    void layOutForTheScreen();
    void showTitles();
    // The places the operator stored by dragging, over the computed ones.
    void applyStoredPlaces();
    // Every element on the screen, whatever screen the places were stored on.
    void keepInView();
    void chooseDisplayMode();
    void sizeTitles();
    // The main title from the company title file, when there is one.
    void showCompanyTitle();

    void applyFontGroup(QStringView prefix, QLabel* label);
    void applyStoredPlace(QWidget* element);

    MainScreen& m_screen;
    Session& m_session;
};

} // namespace pd
