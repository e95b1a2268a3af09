// The main window and its elements as designed. The elements keep the form names of the
// design; other objects (start-up, the draw cycle, the operator commands) reach them here.
#pragma once

#include "platform/Platform.h"
#include "screen/ScreenLabel.h"
#include "screen/SkinButton.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace pd {

class BatchGrid;
class PictureBox;
class SettingsFile;

class MainScreen final : public QWidget
{
    Q_OBJECT
public:
    MainScreen(Dialogs& dialogs, Desktop& desktop, const SettingsFile& settings,
               QWidget* parent = nullptr);

    // Elements, by their form names.
    QLabel* 透明标签_主标题 = nullptr;
    QLabel* 透明标签_副标题 = nullptr;
    PictureBox* 图片框_照片 = nullptr;
    // The photo frame of a batch draw, hidden while the tier draws one at a time.
    BatchGrid* 批量网格 = nullptr;
    AnnouncementLine* 透明标签_中奖人 = nullptr;
    AnnouncementLine* 透明标签_恭喜 = nullptr;
    QLabel* 透明标签_奖品名称 = nullptr;
    PictureBox* 图片框_奖品 = nullptr;
    QWidget* 分隔条_左 = nullptr;
    QWidget* 分隔条_右 = nullptr;
    QWidget* 分隔条_上 = nullptr;
    QWidget* 分隔条_下 = nullptr;
    SkinButton* 超级按钮 = nullptr;
    QLabel* 透明标签_移动按钮 = nullptr;
    QLabel* 透明标签_奖项等级 = nullptr;
    QComboBox* 组合框1 = nullptr;
    QLabel* 透明标签_抽取进度 = nullptr;

    // The check marks of the display mode and the music switch, shown by the context menu.
    QAction* 窗口 = nullptr;
    QAction* 全屏 = nullptr;
    QAction* 启用背景音乐 = nullptr;
    QAction* 禁用背景音乐 = nullptr;

    // The whole show's screen's size (in window mode the window is smaller).
    QSize screenSize() const { return m_desktop.screenSize(); }
    // The display modes on the show's screen, as a start-up or a Save applies them.
    void setWindowMode();
    void setFullScreenMode();
    // The operator's choice in the menu: the screen the window is on now becomes the show's
    // (the window moved to the projector goes full screen there) and is remembered.
    void chooseDisplayMode(bool fullScreen);
    // In window mode: the frame's outer corner to the show's screen's corner, the framed window
    // as big as that screen.
    void fitFrameToScreen();
    bool isMusicOn() const { return 启用背景音乐->isChecked(); }
    void setMusicSwitch(bool on);

    // The background picture, drawn stretched over the whole client area (none when null).
    void setBackgroundPicture(const QImage& picture);
    bool hasBackgroundPicture() const { return !m_background.isNull(); }
    const QImage& backgroundPicture() const { return m_background; }

    // Where a batch's grid stands: from the photo frame's top, as wide as the window allows
    // (a hundred names need the room's width, not the frame's), down to the announcement
    // right above the Start/Stop button; down to the frame's foot when the operator placed
    // the announcement.
    QRect batchArea() const;
    // The announcement under the batch's grid, or back under the photo frame; a place the
    // operator stored stays.
    void placeAnnouncement(bool underBatch);

    // A note in the photo frame's band, between the subtitle and the Start/Stop button, while
    // nobody takes part: how to add people (photos in the photo folder, or 导入名单…).
    void showPeopleHint(bool shown);
    bool isPeopleHintShown() const;

    // The tier chooser's text, and filling it without raising its change events.
    QString chooserText() const;
    void setChooserItems(const QStringList& names);

    // Elements that open the context menu with a right press, in the design's list.
    QList<QWidget*> menuElements() const;

    // Asked before the window closes; the exit confirmation answers.
    std::function<bool()> canClose;

signals:
    void contextMenuRequested(const QPoint& globalPos);
    // A left press on an element that the operator may drag (the button handle stands for
    // the Start/Stop button).
    void dragRequested(QWidget* element, const QPoint& globalPos);
    void activated();
    void deactivated();
    // A file dropped on the window (the import tells whether it is a roster).
    void fileDropped(const QString& path);
    // The show moved to a screen of another size: the elements are laid out for it anew.
    void showScreenChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLabel* makeLabel(const char* name, QRect place, const QString& face, int px, bool bold,
                      const QColor& colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    AnnouncementLine* makeLine(const char* name, QRect place, int px);
    void styleLabel(QLabel* label, const char* name, QRect place, const QString& face, int px,
                    bool bold, const QColor& colour, Qt::Alignment align);
    QWidget* makeBar(const char* name, QRect place);
    void applyWindowFlags(Qt::WindowFlags flags);
    // A press (and what follows it) on a line, over a control beneath it, goes to the control.
    bool forwardToControl(QObject* watched, QEvent* event);

    Dialogs& m_dialogs;
    Desktop& m_desktop;
    const SettingsFile& m_settings;
    QImage m_background;
    QImage m_backgroundScaled;
    QList<QWidget*> m_draggable;
    QList<QWidget*> m_controlsUnderLines;
    QPointer<QWidget> m_pressedControl;
    QLabel* m_peopleHint = nullptr;
    void placePeopleHint();
    // The announcement's place is the layout's, not one the operator stored.
    bool announcementFollowsBatch() const;
};

} // namespace pd
