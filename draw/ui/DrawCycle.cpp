#include "draw/ui/DrawCycle.h"
#include "draw/ui/ResultsNotices.h"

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

QString noneEligibleText(Shut shut, const TierStore& tiers, const QString& tierText)
{
    const auto tier = findTierByName(tiers, tierText);
    const TierLimits limits = tier ? tiers.limits(*tier) : TierLimits{};
    switch (shut) {
    case Shut::NobodyTakesPart:
        return QStringLiteral(
            "本奖项没有可以抽取的人：剩下的人在名单中都不参与抽奖（参与为“否”）。");
    case Shut::NobodyInGroups:
        return QStringLiteral("本奖项没有可以抽取的人：本奖项只在“%1”中抽取，那里没有剩下的人。")
            .arg(limits.only.join(u'、'));
    case Shut::AllLeftOut:
        return QStringLiteral("本奖项没有可以抽取的人：剩下的人都在本奖项排除的“%1”中。")
            .arg(limits.except.join(u'、'));
    case Shut::None:
        break;
    }
    return {};
}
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
    时钟_开始->setSingleShot(true);
    connect(时钟_开始, &QTimer::timeout, this, &DrawCycle::reenableTick);
    celebrationTimer = new QTimer(this);
    celebrationTimer->setSingleShot(true);
    celebrationTimer->setInterval(4000);
    connect(celebrationTimer, &QTimer::timeout, this, [this] {
        if (m_celebration && m_celebration->IsOverlayOpen())
            m_celebration->CloseOverlay();
    });
    landingTimer = new QTimer(this);
    landingTimer->setTimerType(Qt::PreciseTimer);
    landingTimer->setInterval(10);
    connect(landingTimer, &QTimer::timeout, this, &DrawCycle::landingTick);
    connect(m_screen.超级按钮, &QPushButton::clicked, this, &DrawCycle::startStop);
    connect(&m_session.round, &DrawRound::phaseChanged, this, &DrawCycle::followPhase);
}

DrawCycle::~DrawCycle() = default;

DrawCycle::Phase DrawCycle::phase() const
{
    return m_session.round.phase();
}

void DrawCycle::followPhase(Phase phase)
{
    MainScreen& s = m_screen;
    switch (phase) {
    case Phase::Rolling:
        s.超级按钮->setText(kStop);
        break;
    case Phase::Landing:
        // A press during the landing lands at once: the button stays as the roll had it.
        break;
    case Phase::Cooling:
        // A disabled button hands the keyboard on to the next element, the tier chooser,
        // where a key pressed during the cool-down would replace the tier's name: the window
        // itself holds the keyboard until the button is enabled again.
        if (s.超级按钮->hasFocus() || !s.focusWidget() || s.focusWidget() == s.组合框1)
            s.setFocus();
        s.超级按钮->setEnabled(false);
        break;
    case Phase::Idle:
        s.超级按钮->setText(kStart);
        s.超级按钮->setEnabled(true);
        s.超级按钮->setFocus();
        break;
    }
}

void DrawCycle::startStop()
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    Dialogs& dialogs = session.dialogs;

    if (m_celebration)
        m_celebration->CloseOverlay();
    // A second press during the landing lands on the same winners at once; nothing else
    // starts.
    if (session.round.phase() == Phase::Landing) {
        finishLanding();
        return;
    }

    const QString tierText = s.chooserText();
    switch (session.round.check(tierText)) {
    case DrawRound::Refusal::TierClosed:
        dialogs.message(QStringLiteral("没有本奖项或本奖项已经抽取完毕！"), QString());
        return;
    case DrawRound::Refusal::NoTier:
        dialogs.message(QStringLiteral("您没有选择任何奖项，请选择！"), kInfoCaption);
        return;
    case DrawRound::Refusal::DrawnInFull:
        dialogs.message(QStringLiteral("本奖项抽取完毕"), kInfoCaption);
        return;
    case DrawRound::Refusal::EmptyPool:
    case DrawRound::Refusal::NoneEligible:
    case DrawRound::Refusal::None:
        break;
    }

    session.settings.hideSettingsFile();
    s.透明标签_恭喜->resize(session.desktop.screenSize().width(), s.透明标签_恭喜->height());
    s.透明标签_恭喜->clear();
    s.透明标签_中奖人->hide();

    if (session.round.phase() == Phase::Rolling)
        stop(tierText);
    else if (session.round.phase() == Phase::Idle)
        start(tierText);
}

void DrawCycle::start(const QString& tierText)
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    const QString emptyPool =
        QStringLiteral("信息提示：\r\n\r\n1、可能是提供的照片数量已经抽完\r\n\r\n"
                       "2、可能是PHOTO文件夹下没有照片");
    if (session.poolText.isEmpty()) {
        session.dialogs.message(emptyPool, QStringLiteral("提示"), MessageStyle::OkError);
        return;
    }
    if (s.isMusicOn())
        session.sound.playLooped(session.desktop.programFolder() + QStringLiteral("/wav/bjyy.mp3"));
    // Everyone left was a designated winner: there is nobody to roll. Answer as for an empty
    // pool and stay ready rather than start a roll that can fix no one.
    if (const DrawRound::Refusal refusal = session.round.start(tierText);
        refusal != DrawRound::Refusal::None) {
        session.sound.stopAll();
        // A tier whose rules leave nobody says which rule it is.
        const QString text = refusal == DrawRound::Refusal::NoneEligible
                                 ? noneEligibleText(session.round.shut(), session.store, tierText)
                                 : emptyPool;
        session.dialogs.message(text, QStringLiteral("提示"), MessageStyle::OkError);
        return;
    }
    // Another tier's count and grid must not stand beside this tier's roll: the room would
    // read them as this tier's.
    if (m_progressTier != tierText) {
        s.透明标签_抽取进度->clear();
        m_progressTier.clear();
    }
    const DrawRound::Press& press = session.round.press();
    if (press.grid) {
        m_batch->start(press.tiles, press.redraw);
        m_batch->tick();
    } else {
        m_batch->leave();
        s.图片框_照片->show();
    }
    if (session.state.rollPeriodMs > 0)
        时钟_取随机->start(session.state.rollPeriodMs);
}

void DrawCycle::stop(const QString& tierText)
{
    时钟_取随机->stop();
    const DrawRound::Decision decision = m_session.round.stop(tierText);
    if (decision.landingMs > 0) {
        beginLanding(decision);
        return;
    }
    announce(decision);
}

void DrawCycle::announce(const DrawRound::Decision& decision)
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    const QString& tierText = decision.tierText;
    session.sound.stopAll();

    QRegion clear;
    if (decision.grid) {
        s.透明标签_中奖人->clear();
        m_batch->showWinners(decision.winners);
        if (!decision.winners.isEmpty())
            m_lastPick = decision.winners.last().announced;
        s.透明标签_恭喜->setText(
            decision.winners.size() == 1
                ? announcementText(m_lastPick, tierText)
                : batchAnnouncementText(int(decision.winners.size()), tierText));
        const BatchGrid* grid = s.批量网格;
        clear = QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size());
    } else if (!decision.winners.isEmpty()) {
        const DrawRound::Drawn& winner = decision.winners.first();
        m_lastPick = winner.pick;
        showPhotoOf(winner.announced);
        s.透明标签_中奖人->setText(winner.announced);
        s.透明标签_恭喜->setText(announcementText(winner.announced, tierText));
        if (const PictureBox* photo = s.图片框_照片; photo->isVisibleTo(&s))
            clear = QRect(photo->mapToGlobal(QPoint(0, 0)), photo->size()).adjusted(-8, -8, 8, 8);
    }
    s.透明标签_恭喜->show();
    session.sound.playOnce(winnerSoundWav());
    updateProgress(session.state.nextOrdinal - 1, true);
    celebrate(clear);
}

void DrawCycle::beginLanding(const DrawRound::Decision& decision)
{
    QList<LandingWinner> winners;
    for (const DrawRound::Drawn& d : decision.winners)
        winners.append({d.tile, d.announced});
    m_landing = planLanding(decision.landingMs, m_session.state.rollPeriodMs, winners,
                            m_session.state.pool, m_look);
    m_landingShown = QList<qsizetype>(m_landing.size(), -1);
    m_landingDecision = decision;
    m_landingClock.start();
    landingTimer->start();
}

void DrawCycle::landingTick()
{
    const qint64 now = m_landingClock.elapsed();
    bool landed = true;
    for (qsizetype i = 0; i < m_landing.size(); ++i) {
        const LandingTile& tile = m_landing.at(i);
        // Only the latest picture due is shown: a late tick skips, it never lags behind.
        qsizetype due = m_landingShown.at(i);
        while (due + 1 < tile.atMs.size() && tile.atMs.at(due + 1) <= now)
            ++due;
        const bool last = due == tile.atMs.size() - 1;
        landed = landed && last;
        if (due == m_landingShown.at(i))
            continue;
        m_landingShown[i] = due;
        if (m_landingDecision.grid)
            m_batch->showOnTile(tile.tile, tile.names.at(due), last);
        else if (!last)
            showRollPicture(tile.names.at(due));
    }
    if (m_landingDecision.grid)
        m_batch->refreshGrid();
    if (landed)
        finishLanding();
}

void DrawCycle::finishLanding()
{
    landingTimer->stop();
    m_landing.clear();
    m_landingShown.clear();
    m_session.round.endLanding();
    announce(m_landingDecision);
}

void DrawCycle::celebrate(QRegion clear)
{
    MainScreen& s = m_screen;
    Session& session = m_session;
    // The Stop returns at once: the cool-down and the fireworks' four seconds are timers, and
    // the next press (after the cool-down) closes the fireworks sooner. The cool-down counts
    // from the moment the program takes input again, the winner on screen and on disk and the
    // fireworks open: a slow machine can take longer than the cool-down over the work above,
    // and a press queued behind that work would otherwise start the next roll over the winner.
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
    celebrationTimer->start();
    时钟_开始->start(200);
}

void DrawCycle::updateProgress(int count, bool relayout)
{
    m_progressTier = m_screen.chooserText();
    showProgressLine(progressText(m_progressTier, count), relayout);
}

void DrawCycle::showProgressLine(const QString& text, bool relayout)
{
    MainScreen& s = m_screen;
    s.透明标签_抽取进度->setText(text);
    if (!relayout)
        return;
    s.透明标签_抽取进度->resize(progressWidth(text), s.透明标签_抽取进度->height());
    QPalette pal = s.透明标签_抽取进度->palette();
    pal.setColor(QPalette::WindowText, s.透明标签_副标题->palette().color(QPalette::WindowText));
    s.透明标签_抽取进度->setPalette(pal);
}

void DrawCycle::reenableTick()
{
    时钟_开始->stop();
    m_session.round.endCoolDown();
}

void DrawCycle::pickerTick()
{
    DrawRound& round = m_session.round;
    if (round.phase() == Phase::Rolling && round.press().grid) {
        m_batch->tick();
        return;
    }
    const QString name = round.tickPick();
    if (!name.isNull())
        showRollPicture(name);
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
