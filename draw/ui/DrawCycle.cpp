#include "draw/ui/DrawCycle.h"

#include "data/Text.h"
#include "draw/Session.h"
#include "draw/WinnerSelection.h"
#include "draw/ui/BatchDraw.h"
#include "media/Celebration.h"
#include "media/WinnerSound.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"

#include <QApplication>
#include <QTimer>

namespace pd {

namespace {
const QString kStart = QStringLiteral("开始抽奖");
const QString kStop = QStringLiteral("停止抽奖");
const QString kInfoCaption = QStringLiteral("信息提示");
} // namespace

DrawCycle::DrawCycle(MainScreen& screen, Session& session, Celebration* celebration,
                     QObject* parent)
    : QObject(parent), m_screen(screen), m_session(session), m_celebration(celebration),
      m_pictures(session.photos, session.previews),
      m_batch(std::make_unique<BatchDraw>(screen, session, m_pictures))
{
    时钟_取随机 = new QTimer(this);
    时钟_取随机->setObjectName(QStringLiteral("时钟_取随机"));
    时钟_取随机->setTimerType(Qt::PreciseTimer);
    connect(时钟_取随机, &QTimer::timeout, this, &DrawCycle::pickerTick);
    时钟_开始 = new QTimer(this);
    时钟_开始->setObjectName(QStringLiteral("时钟_开始"));
    connect(时钟_开始, &QTimer::timeout, this, &DrawCycle::reenableTick);
    connect(m_screen.超级按钮, &QPushButton::clicked, this, &DrawCycle::startStop);
}

DrawCycle::~DrawCycle() = default;

DrawCycle::Phase DrawCycle::phase() const
{
    if (m_screen.超级按钮->text() == kStart)
        return Phase::Idle;
    return m_screen.超级按钮->isEnabled() ? Phase::Rolling : Phase::Cooling;
}

void DrawCycle::startStop()
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    const TierStore& store = session.store;
    Dialogs& dialogs = session.dialogs;

    if (m_celebration)
        m_celebration->CloseOverlay();

    const QString tierText = s.chooserText();
    if (isAnyTierNamedClosed(session.state, store, tierText)) {
        dialogs.message(QStringLiteral("没有本奖项或本奖项已经抽取完毕！"), QString());
        return;
    }

    std::array<QString, 3> designated;
    if (const auto tier = findTierByName(store, tierText))
        designated = store.tier(*tier).designated;

    if (tierText.isEmpty()) {
        dialogs.message(QStringLiteral("您没有选择任何奖项，请选择！"), kInfoCaption);
        return;
    }
    if (!isDrawAllowed(session.state)) {
        closeTier(session.state, store, tierText);
        dialogs.message(QStringLiteral("本奖项抽取完毕"), kInfoCaption);
        return;
    }

    session.settings.hideSettingsFile();
    s.透明标签_恭喜->resize(session.desktop.screenSize().width(), s.透明标签_恭喜->height());
    s.透明标签_恭喜->clear();
    s.透明标签_中奖人->hide();

    if (session.poolText.isEmpty()) {
        dialogs.message(QStringLiteral("信息提示：\r\n\r\n1、可能是提供的照片数量已经抽完\r\n\r\n"
                                       "2、可能是PHOTO文件夹下没有照片"),
                        QStringLiteral("提示"), MessageStyle::OkError);
        return;
    }

    if (s.超级按钮->text() == kStart)
        start();
    else if (s.超级按钮->text() == kStop && m_batch->isRolling())
        stopBatch(designated);
    else if (s.超级按钮->text() == kStop)
        stop(designated);
}

void DrawCycle::start()
{
    MainScreen& s = m_screen;
    Session& session = m_session;

    const int count = m_batch->pressSize(s.chooserText());
    if (count == 1 && session.state.redraws.isEmpty()) {
        m_batch->leave();
        s.图片框_照片->show();
    }
    if (s.isMusicOn())
        session.sound.playLooped(session.desktop.programFolder() + QStringLiteral("/wav/bjyy.mp3"));
    removeDesignatedNames(session.poolText, session.store);
    s.超级按钮->setText(kStop);
    session.state.pool = splitPool(session.poolText);
    m_picksThisRoll = 0;

    // Every entry was a designated winner: there is nobody to roll. Answer as for an empty
    // pool and stay ready rather than start a roll that can fix no one.
    if (session.state.pool.isEmpty()) {
        session.sound.stopAll();
        s.超级按钮->setText(kStart);
        session.dialogs.message(
            QStringLiteral("信息提示：\r\n\r\n1、可能是提供的照片数量已经抽完\r\n\r\n"
                           "2、可能是PHOTO文件夹下没有照片"),
            QStringLiteral("提示"), MessageStyle::OkError);
        return;
    }

    if (count > 1 || !session.state.redraws.isEmpty()) {
        m_batch->start(count);
        m_batch->tick();
    }
    if (session.state.rollPeriodMs > 0)
        时钟_取随机->start(session.state.rollPeriodMs);
}

void DrawCycle::stop(const std::array<QString, 3>& designated)
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    DrawState& state = session.state;

    时钟_取随机->stop();
    session.sound.stopAll();

    // A Stop before the first tick of this roll picks once now, so the winner is always a
    // member of this roll's pool.
    if (m_picksThisRoll == 0)
        state.pickIndex = pickRandomIndex(state, session.drawRandom);
    const QString name = takeWinner(state, session.poolText, session.store);
    session.results.recordPick(name);
    m_lastPick = name;
    showPhotoOf(name);
    s.透明标签_中奖人->setText(name);
    s.透明标签_恭喜->show();
    holdButtonForCoolDown();

    if (const auto slot = designatedSlotToApply(state.nextOrdinal, state.tierLimit, designated)) {
        const QString winner = designated[size_t(*slot - 1)];
        // Re-choosing a tier restarts its ordinals; with repeats off a designated winner
        // who already stands announced is not announced again: the random pick is.
        if (session.store.allowRepeats() || !session.results.isStanding(winner)) {
            s.透明标签_中奖人->setText(winner);
            showPhotoOf(winner);
        }
    }

    const QString tierText = s.chooserText();
    const QString announced = s.透明标签_中奖人->text();
    s.透明标签_恭喜->setText(ResultsLog::announcementText(announced, tierText));
    session.sound.playOnce(winnerSoundWav());
    session.results.appendResultLine(announced, tierText);
    state.currentWinner = DrawState::Winner{announced, tierText, state.countsStarted};
    state.batchWinners.clear();
    state.redraws.clear();
    endResumedCount(state, session.store, tierText);
    updateProgress(state.nextOrdinal, true);
    state.nextOrdinal += 1;
    QRegion clear;
    if (const PictureBox* photo = s.图片框_照片; photo->isVisibleTo(&s))
        clear |= QRect(photo->mapToGlobal(QPoint(0, 0)), photo->size()).adjusted(-8, -8, 8, 8);
    celebrate(clear);
}

void DrawCycle::stopBatch(const std::array<QString, 3>& designated)
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    DrawState& state = session.state;

    时钟_取随机->stop();
    session.sound.stopAll();
    holdButtonForCoolDown();

    s.透明标签_中奖人->clear();
    const QString line = m_batch->stop(designated);
    m_lastPick = s.批量网格->tileName(s.批量网格->tileCount() - 1);
    s.透明标签_恭喜->setText(line);
    s.透明标签_恭喜->show();
    session.sound.playOnce(winnerSoundWav());
    endResumedCount(state, session.store, s.chooserText());
    updateProgress(state.nextOrdinal - 1, true);
    const BatchGrid* grid = s.批量网格;
    celebrate(QRegion(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size())));
}

void DrawCycle::holdButtonForCoolDown()
{
    MainScreen& s = m_screen;
    // A disabled button hands the keyboard on to the next element, the tier chooser, where
    // a key pressed during the cool-down would replace the tier's name: the window itself
    // holds the keyboard until the button is enabled again.
    if (s.超级按钮->hasFocus() || !s.focusWidget() || s.focusWidget() == s.组合框1)
        s.setFocus();
    s.超级按钮->setEnabled(false);
}

void DrawCycle::celebrate(QRegion clear)
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    // The cool-down counts from the moment the program takes input again, the winner on
    // screen and on disk and the fireworks open: a slow stick or a busy machine can take
    // longer than the cool-down over the work above, and a press queued behind that work
    // would otherwise find the cool-down over and start the next roll over the winner.
    时钟_开始->setSingleShot(true);
    if (session.store.disableEffects() || !m_celebration) {
        时钟_开始->start(200);
        return;
    }
    // The fireworks pass around the announcement's text and the winners' photos: the room
    // sees who won in every frame.
    AnnouncementLine* line = s.透明标签_恭喜;
    const QRect text = QFontMetrics(line->fittedFont())
                           .boundingRect(line->textArea(), int(line->alignment()), line->text());
    clear |= QRect(line->mapToGlobal(text.topLeft()), text.size()).adjusted(-12, -8, 12, 8);
    m_celebration->keepClear(clear);
    m_celebration->OpenOverlay();
    const int generation = ++m_overlayGeneration;
    时钟_开始->start(200);
    session.desktop.waitProcessingEvents(4000);
    // A press during the wait may have closed this overlay and opened the next winner's:
    // only the overlay this Stop opened is closed here.
    if (generation == m_overlayGeneration && m_celebration->IsOverlayOpen())
        m_celebration->CloseOverlay();
}

void DrawCycle::updateProgress(int count, bool relayout)
{
    MainScreen& s = m_screen;
    const QString text = ResultsLog::progressText(s.chooserText(), count);
    s.透明标签_抽取进度->setText(text);
    if (!relayout)
        return;
    s.透明标签_抽取进度->resize(ResultsLog::progressWidth(text), s.透明标签_抽取进度->height());
    QPalette pal = s.透明标签_抽取进度->palette();
    pal.setColor(QPalette::WindowText, s.透明标签_副标题->palette().color(QPalette::WindowText));
    s.透明标签_抽取进度->setPalette(pal);
}

void DrawCycle::reenableTick()
{
    时钟_开始->stop();
    m_screen.超级按钮->setText(kStart);
    m_screen.超级按钮->setEnabled(true);
    m_screen.超级按钮->setFocus();
}

void DrawCycle::pickerTick()
{
    DrawState& state = m_session.state;
    if (m_batch->isRolling()) {
        ++m_picksThisRoll;
        m_batch->tick();
        return;
    }
    state.pickIndex = pickRandomIndex(state, m_session.drawRandom);
    ++m_picksThisRoll;
    if (state.pickIndex >= 1 && state.pickIndex <= state.pool.size())
        showRollPicture(state.pool.at(state.pickIndex - 1));
}

void DrawCycle::showRollPicture(const QString& name)
{
    PictureBox* frame = m_screen.图片框_照片;
    if (const std::optional<QImage> picture =
            m_pictures.rollPicture(name, m_session.state.pool, frame->size()))
        frame->setPicture(*picture);
}

void DrawCycle::showPhotoOf(const QString& name)
{
    PictureBox* frame = m_screen.图片框_照片;
    const FramePictures::WinnerPicture picture = m_pictures.winnerPicture(name, frame->size());
    frame->setPicture(picture.now);
    if (!picture.wholeLater)
        return;
    const quint64 serial = frame->pictureSerial();
    m_pictures.decodeWhole(name, frame->size(), frame, [frame, serial](const QImage& photo) {
        // Dropped when the frame has moved on: a designated winner's photo, an abandon's
        // empty frame, the next roll.
        if (frame->pictureSerial() == serial)
            frame->setPicture(photo);
    });
}

} // namespace pd
