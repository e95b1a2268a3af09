// The Start/Stop cycle on the screen: the operator's boxes in front of a draw, the roll driven
// by the picker timer, the winners the round decided at the Stop shown and celebrated, and the
// cool-down before the next press. The rules and the phase are the round's (draw/DrawRound);
// the button's caption follows the phase.
#pragma once

#include "draw/DrawRound.h"
#include "draw/Landing.h"
#include "media/FramePictures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QString>

#include <memory>
#include <random>

class QTimer;

namespace pd {

class BatchDraw;
class Celebration;
class MainScreen;
struct Session;

class DrawCycle final : public QObject
{
    Q_OBJECT
public:
    using Phase = DrawRound::Phase;

    // celebration may be null: then no overlay opens and nothing waits.
    DrawCycle(MainScreen& screen, Session& session, Celebration* celebration,
              QObject* parent = nullptr);
    ~DrawCycle() override;

    void setCelebration(Celebration* celebration) { m_celebration = celebration; }

    void startStop();
    void pickerTick();
    void reenableTick();

    // Writes the tier's progress into the progress label; with relayout, also its width and
    // the subtitle's text colour.
    void updateProgress(int count, bool relayout);
    // Any text in the progress label (a note before the first winner), laid out as progress.
    void showProgressLine(const QString& text, bool relayout);

    Phase phase() const;
    // The name the latest Stop fixed (the random pick, before a designated winner).
    QString lastPick() const { return m_lastPick; }

    QTimer* 时钟_取随机 = nullptr;
    QTimer* 时钟_开始 = nullptr;
    // Closes the fireworks four seconds after a Stop opened them (a press closes them sooner).
    QTimer* celebrationTimer = nullptr;
    // Shows the landing's pictures as their times come.
    QTimer* landingTimer = nullptr;

private:
    void start(const QString& tierText);
    void stop(const QString& tierText);
    // The decided winners on the screen: the sound, the announcement and the fireworks.
    void announce(const DrawRound::Decision& decision);
    // The landing of a tier that slows down: the winners were fixed and recorded at the Stop;
    // the roll slows down onto them, and a press lands at once.
    void beginLanding(const DrawRound::Decision& decision);
    void landingTick();
    void finishLanding();
    // The button's caption and state follow the round's phase.
    void followPhase(Phase phase);
    // The winners are on screen and on disk: the sound, the fireworks (around what must stay
    // seen) and the cool-down.
    void celebrate(QRegion keepClear);
    void showPhotoOf(const QString& name);
    void showRollPicture(const QString& name);

    MainScreen& m_screen;
    Session& m_session;
    Celebration* m_celebration = nullptr;
    QString m_lastPick;
    // The tier whose count the progress line shows (empty: none).
    QString m_progressTier;
    FramePictures m_pictures;
    std::unique_ptr<BatchDraw> m_batch;
    // The landing under way: its plan, the step each tile shows, and the decision it ends on.
    QList<LandingTile> m_landing;
    QList<qsizetype> m_landingShown;
    DrawRound::Decision m_landingDecision;
    QElapsedTimer m_landingClock;
    // The landing's stand-ins are only its look.
    std::minstd_rand m_look{std::random_device{}()};
};

} // namespace pd
