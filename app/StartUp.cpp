#include "app/StartUp.h"

#include "data/CompanyTitleFile.h"
#include "data/FileIo.h"
#include "data/ImportRecord.h"
#include "data/Text.h"
#include "draw/Session.h"
#include "draw/WinnerSelection.h"
#include "media/PictureDecoder.h"
#include "screen/FontFaces.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "screen/PrizeFrame.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace pd {

using namespace keys;

namespace {
QColor colourFromNumber(int number)
{
    return QColor(redOf(number), greenOf(number), blueOf(number));
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}
} // namespace

void StartUp::applyFontGroup(QStringView prefix, QLabel* label)
{
    const SettingsFile& settings = m_session.settings;
    const FontKeys font = fontKeys(prefix);
    if (!isStored(settings, font.colour))
        return;
    const QFont current = label->font();
    setLabelFont(label, read(settings, font.face), readNumber(settings, font.size), current.bold(),
                 current.italic(), current.underline(), current.strikeOut());
    setTextColour(label, colourFromNumber(readNumber(settings, font.colour)));
}

void StartUp::applyStoredPlace(QWidget* element)
{
    const SettingsFile& settings = m_session.settings;
    const PlaceKeys place = placeKeys(element->objectName());
    if (!isStored(settings, place.test))
        return;
    // A label the operator placed centres its text on its own part of the screen.
    if (auto* label = qobject_cast<ScreenLabel*>(element))
        label->setCentredOnWindow(false);
    element->move(readNumber(settings, place.left), element->y());
    element->move(element->x(), readNumber(settings, place.top));
}

void StartUp::refreshTierChooser(MainScreen& screen, Session& session)
{
    QStringList names;
    for (int n = 1; n <= kTierCount; ++n)
        if (!session.store.name(n).isEmpty())
            names << session.store.name(n);
    screen.setChooserItems(names);

    // The chooser was just emptied, so only a tier with an empty name can match here.
    if (const auto tier = findTierByName(session.store, screen.chooserText())) {
        loadPrizePicture(screen, session.prizePictures.locate(session.store.picturePath(*tier)));
        chooseTierLimit(session.state, session.store, screen.chooserText());
    }
}

void StartUp::startUp()
{
    readSettings();
    buildNamePool();
    applyFonts();
    sizePhotoFrame();
    m_session.state.restartOrdinals();
    showBackground();
    refreshPrizeFrame();
    m_session.settings.hideSettingsFile();
    layOutForTheScreen();
    showTitles();
    applyStoredPlaces();
    keepInView();
    chooseDisplayMode();
    sizeTitles();
    showCompanyTitle();
    m_screen.showPeopleHint(m_session.nobodyTakesPart());
}

void StartUp::readSettings()
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    session.poolText.clear();
    s.图片框_照片->hide();
    s.图片框_照片->setBackgroundColour(colourFromNumber(255));
    session.state.rollPeriodMs = rollPeriodOf(session.store.readFrom(session.settings));
    s.setMusicSwitch(readTruth(session.settings, music()));
}

void StartUp::buildNamePool()
{
    Session& session = m_session;
    session.photos.buildPool(session.poolText);
    session.tellAudit();
    session.readPeopleDetails();
    session.previews.prepare(session.photos, session.poolText);
    // The pool was rebuilt from the photo folder: whoever this run (or the run it goes on
    // with) took out of it stays out, or a Save in the middle of an event would let a
    // winner win again.
    keepTakenOutOfPool(session.state, session.poolText, session.store);
}

void StartUp::applyFonts()
{
    MainScreen& s = m_screen;
    applyFontGroup(kMainTitleFont, s.透明标签_主标题);
    applyFontGroup(kSubtitleFont, s.透明标签_副标题);
    applyFontGroup(kWinnerFont, s.透明标签_中奖人);
    applyFontGroup(kAnnouncementFont, s.透明标签_恭喜);
}

void StartUp::sizePhotoFrame()
{
    const TierStore& store = m_session.store;
    m_screen.图片框_照片->resize(wholeNumberOf(store.photoWidth()),
                                 wholeNumberOf(store.photoHeight()));
}

void StartUp::showBackground()
{
    const Desktop& desktop = m_session.desktop;
    m_screen.setBackgroundPicture(
        decodePictureToCover(readWholeFile(desktop.programFolder() + QStringLiteral("/底图.jpg")),
                             desktop.screenSize()));
}

void StartUp::refreshPrizeFrame()
{
    placeFrameBarsOnPicture(m_screen);
    refreshTierChooser(m_screen, m_session);
    showPrizeFrameIfPicture(m_screen);
}

void StartUp::layOutForTheScreen()
{
    MainScreen& s = m_screen;
    const QSize screenSize = m_session.desktop.screenSize();
    const int sw = screenSize.width();
    const int sh = screenSize.height();
    s.透明标签_中奖人->setGeometry(0, s.透明标签_中奖人->y(), sw, s.透明标签_中奖人->height());
    s.透明标签_恭喜->move(0, s.透明标签_恭喜->y());
    s.组合框1->move(s.组合框1->x(), sh - s.组合框1->height() - 45);
    s.透明标签_奖项等级->move(s.透明标签_奖项等级->x(), sh - s.透明标签_奖项等级->height() - 45);
    s.透明标签_抽取进度->move(s.透明标签_抽取进度->x(), sh - s.透明标签_抽取进度->height() - 45);
    s.setGeometry(0, 0, sw, sh);
    for (QLabel* label :
         {s.透明标签_主标题, static_cast<QLabel*>(s.透明标签_恭喜), s.透明标签_副标题})
        label->resize(sw, label->height());
    s.超级按钮->move(s.超级按钮->x(), s.组合框1->y() - 70);
    s.图片框_照片->move(s.图片框_照片->x(),
                        s.透明标签_副标题->y() + s.透明标签_副标题->height() + 10);
    s.图片框_照片->move(truncateToInt(sw / 2.0 - s.图片框_照片->width() / 2.0), s.图片框_照片->y());
    s.透明标签_恭喜->move(s.透明标签_恭喜->x(), s.图片框_照片->y() + s.图片框_照片->height() + 10);
    // The prize picture beside the photo frame, level with its middle, and the tier's name
    // right above it: never across the winner's photo (a stored place, applied later, wins).
    s.图片框_奖品->move(s.图片框_照片->x() + s.图片框_照片->width() + 10,
                        s.图片框_照片->y() +
                            (s.图片框_照片->height() - s.图片框_奖品->height()) / 2);
    s.透明标签_奖品名称->move(s.图片框_奖品->x(),
                              s.图片框_奖品->y() - s.透明标签_奖品名称->height());
}

void StartUp::showTitles()
{
    const SettingsFile& settings = m_session.settings;
    m_screen.透明标签_主标题->setText(read(settings, mainTitle()));
    m_screen.透明标签_副标题->setText(read(settings, subtitle()));
}

void StartUp::applyStoredPlaces()
{
    MainScreen& s = m_screen;
    const int sw = m_session.desktop.screenSize().width();
    const int sh = m_session.desktop.screenSize().height();
    // Until a stored place applies, a label stands at its computed place and centres its text
    // on the screen.
    for (ScreenLabel* label : s.findChildren<ScreenLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->setCentredOnWindow(true);
    for (QWidget* element :
         {static_cast<QWidget*>(s.透明标签_主标题), static_cast<QWidget*>(s.透明标签_副标题),
          static_cast<QWidget*>(s.透明标签_中奖人), static_cast<QWidget*>(s.透明标签_恭喜),
          static_cast<QWidget*>(s.组合框1), static_cast<QWidget*>(s.透明标签_抽取进度),
          static_cast<QWidget*>(s.透明标签_奖项等级)})
        applyStoredPlace(element);
    if (isStored(m_session.settings, placeKeys(s.图片框_奖品->objectName()).test)) {
        applyStoredPlace(s.图片框_奖品);
        // The name label follows the stored place at once; the bars stay where they were.
        s.透明标签_奖品名称->move(s.图片框_奖品->x(),
                                  s.图片框_奖品->y() - s.透明标签_奖品名称->height());
    }
    applyStoredPlace(s.图片框_照片);

    // The Start/Stop button and its handle.
    s.超级按钮->move(truncateToInt((sw - s.超级按钮->width()) / 2.0), s.超级按钮->y());
    applyStoredPlace(s.超级按钮);
    s.透明标签_移动按钮->move(s.超级按钮->x() + s.超级按钮->width(), s.超级按钮->y());
    if (s.组合框1->y() > sh - 5)
        s.组合框1->move(s.组合框1->x(), s.透明标签_奖项等级->y() + 8);
}

void StartUp::keepInView()
{
    MainScreen& s = m_screen;
    const QRect area(QPoint(0, 0), m_session.desktop.screenSize());
    // A photo frame laid out for a taller screen (or the design's 500 x 400 frame on a screen
    // of 1280 x 720 points, a 1920 x 1080 laptop at 150 %) pushes the announcement under it
    // over the Start/Stop button's caption or off the screen: it is made smaller, keeping its
    // shape, so that the announcement fits between it and the button (the screen's foot when
    // the button stands higher). The line may touch the top of the button, as the design
    // lays it out on 1366 x 768.
    PictureBox* frame = s.图片框_照片;
    QLabel* line = s.透明标签_恭喜;
    const int below = 10 + line->height();
    const bool buttonBelow = s.超级按钮->y() > frame->y() + frame->height() / 2;
    const int foot = buttonBelow ? s.超级按钮->y() - 5 : area.height();
    const int limit = buttonBelow ? s.超级按钮->y() + s.超级按钮->height() / 2 : area.height();
    if (frame->y() + frame->height() + below > limit) {
        // The announcement laid out under the frame follows it; one the operator placed stays.
        const bool lineUnderFrame = line->y() == frame->y() + frame->height() + 10;
        const int tallest = foot - frame->y() - below;
        if (tallest >= 100 && tallest < frame->height()) {
            const QSize size =
                frame->size().scaled(QSize(frame->width(), tallest), Qt::KeepAspectRatio);
            frame->setGeometry(frame->x() + (frame->width() - size.width()) / 2, frame->y(),
                               size.width(), size.height());
            if (lineUnderFrame || line->y() + line->height() > area.height())
                line->move(line->x(), frame->y() + frame->height() + 10);
        }
    }
    // Places stored on a larger screen (an event folder copied from another computer, a
    // projector of lower resolution) are brought onto this one. An element may stand a little
    // over an edge, as the operator may drag it (a screen-wide title nudged sideways): only one
    // with more than a quarter of it off the screen is moved, then wholly onto it. A picture
    // larger than the screen is made to fit, keeping its shape.
    const auto onScreen = [](int start, int length, int limit) {
        const int off = std::max(0, -start) + std::max(0, start + length - limit);
        return off * 4 <= length ? start : std::clamp(start, 0, std::max(0, limit - length));
    };
    const auto bringIn = [&area, &onScreen](QWidget* element) {
        QRect r = element->geometry();
        if (qobject_cast<PictureBox*>(element) &&
            (r.width() > area.width() || r.height() > area.height()))
            r.setSize(r.size().scaled(area.size(), Qt::KeepAspectRatio));
        r.moveTo(onScreen(r.left(), r.width(), area.width()),
                 onScreen(r.top(), r.height(), area.height()));
        const QPoint moved = r.topLeft() - element->pos();
        element->setGeometry(r);
        return moved;
    };
    for (QWidget* element :
         {static_cast<QWidget*>(s.透明标签_主标题), static_cast<QWidget*>(s.透明标签_副标题),
          static_cast<QWidget*>(s.透明标签_中奖人), static_cast<QWidget*>(s.透明标签_恭喜),
          static_cast<QWidget*>(s.组合框1), static_cast<QWidget*>(s.透明标签_抽取进度),
          static_cast<QWidget*>(s.透明标签_奖项等级), static_cast<QWidget*>(s.图片框_照片)})
        bringIn(element);
    // The prize picture takes its name and its bars along.
    const QPoint prizeMoved = bringIn(s.图片框_奖品);
    for (QWidget* follower : {static_cast<QWidget*>(s.透明标签_奖品名称), s.分隔条_左, s.分隔条_右,
                              s.分隔条_上, s.分隔条_下})
        follower->move(follower->pos() + prizeMoved);
    // On a portrait screen the progress line, beside the tier chooser, reaches under the
    // centred button: the button stands clear above it.
    if (area.width() < area.height()) {
        const int clear = s.透明标签_抽取进度->y() - 5 - s.超级按钮->height();
        if (s.超级按钮->y() > clear) {
            s.超级按钮->move(s.超级按钮->x(), clear);
            s.透明标签_移动按钮->move(s.超级按钮->x() + s.超级按钮->width(), s.超级按钮->y());
        }
    }
    // The button and its handle stand side by side: they move together.
    const QRect button = s.超级按钮->geometry().united(s.透明标签_移动按钮->geometry());
    const QPoint buttonMoved(onScreen(button.left(), button.width(), area.width()) - button.left(),
                             onScreen(button.top(), button.height(), area.height()) - button.top());
    for (QWidget* part :
         {static_cast<QWidget*>(s.超级按钮), static_cast<QWidget*>(s.透明标签_移动按钮)})
        part->move(part->pos() + buttonMoved);
}

void StartUp::chooseRememberedScreen()
{
    const QString remembered = read(m_session.settings, showScreen());
    if (!remembered.isEmpty())
        m_session.desktop.chooseScreen(showScreenName(remembered));
}

void StartUp::fitToTheScreen()
{
    showBackground();
    layOutForTheScreen();
    applyStoredPlaces();
    keepInView();
    chooseDisplayMode();
}

void StartUp::chooseDisplayMode()
{
    if (read(m_session.settings, displayMode()) == kWindowMode)
        m_screen.setWindowMode();
    else
        m_screen.setFullScreenMode();
}

void StartUp::sizeTitles()
{
    for (QLabel* title : {m_screen.透明标签_主标题, m_screen.透明标签_副标题})
        title->resize(title->width(), int(std::floor(pointSizeOf(title) * 1.8)));
}

void StartUp::showCompanyTitle()
{
    QLabel* mainTitle = m_screen.透明标签_主标题;
    const QString titlePath = QDir::current().filePath(QStringLiteral("cjini.txt"));
    const auto title = readCompanyTitle(titlePath);
    if (!title)
        return;
    if (!title->isEmpty()) {
        mainTitle->setText(companyTitleText(*title));
    } else if (QFileInfo(titlePath).size() > 0) {
        // The title ends at its first byte: the file says there is no title.
        mainTitle->setText(QString());
    } else {
        mainTitle->setText(QStringLiteral("请在这里写入公司名称"));
        m_session.dialogs.message(QStringLiteral("请写入公司名称"), QString(), MessageStyle::Ok);
    }
}

} // namespace pd
