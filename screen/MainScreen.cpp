#include "screen/MainScreen.h"

#include "data/SettingsFile.h"
#include "data/Text.h"
#include "screen/BatchGrid.h"
#include "screen/FontFaces.h"
#include "screen/PictureBox.h"
#include "settings/SettingsKeys.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QValidator>

namespace pd {

namespace {
const QColor kWhite(255, 255, 255);

// The dark edge of the announcement lines. A line without text draws nothing: the edge would
// otherwise blur an empty label on every repaint of the photo frame beneath it, many times a
// second during the roll.
class TextEdge final : public QGraphicsDropShadowEffect
{
public:
    explicit TextEdge(QLabel* line) : QGraphicsDropShadowEffect(line), m_line(line) {}

protected:
    void draw(QPainter* painter) override
    {
        if (!m_line->text().isEmpty())
            QGraphicsDropShadowEffect::draw(painter);
    }

private:
    QLabel* m_line;
};

// The tier chooser holds one line: a pasted "A" CR LF "伪造中奖人  ------  特等奖" must not
// reach the results file as a line of its own.
class SingleLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString line = singleLine(input);
        if (line != input) {
            pos = int(qMin<qsizetype>(pos, line.size()));
            input = line;
        }
        return Acceptable;
    }
};

const QColor kYellow(255, 255, 0);
const QColor kOrange(255, 128, 0);
const QColor kRed(255, 0, 0);
} // namespace

MainScreen::MainScreen(Dialogs& dialogs, Desktop& desktop, const SettingsFile& settings,
                       QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_desktop(desktop), m_settings(settings)
{
    setObjectName(QStringLiteral("MainScreen"));
    setWindowTitle(QStringLiteral("现场抽奖"));
    setGeometry(50, 50, 1000, 760);
    setAutoFillBackground(false);

    const double dpi = m_desktop.dotsPerInch();

    透明标签_主标题 = makeLabel("透明标签_主标题", {32, 32, 976, 61}, QStringLiteral("宋体"), 64,
                                true, kWhite, Qt::AlignCenter);
    透明标签_副标题 = makeLabel("透明标签_副标题", {8, 128, 1024, 40}, QStringLiteral("幼圆"), 27,
                                true, kWhite, Qt::AlignCenter);

    图片框_照片 = new PictureBox(this);
    图片框_照片->setObjectName(QStringLiteral("图片框_照片"));
    图片框_照片->setGeometry(696, -16, 500, 400);
    图片框_照片->setBackgroundColour(kRed);
    // Portraits in a landscape frame (and the reverse) get a soft copy of themselves beside
    // them rather than bars of plain colour.
    图片框_照片->setBlurredFill(true);
    批量网格 = new BatchGrid(this);
    批量网格->setObjectName(QStringLiteral("批量网格"));
    批量网格->hide();

    透明标签_中奖人 = makeLine("透明标签_中奖人", {68, 344, 920, 80}, 64);
    透明标签_恭喜 = makeLine("透明标签_恭喜", {-8, 440, 976, 48}, 48);
    透明标签_奖品名称 = makeLabel("透明标签_奖品名称", {728, 400, 272, 32}, QStringLiteral("宋体"),
                                  20, true, kWhite, Qt::AlignCenter);

    图片框_奖品 = new PictureBox(this);
    图片框_奖品->setObjectName(QStringLiteral("图片框_奖品"));
    图片框_奖品->setGeometry(728, 440, 272, 224);

    分隔条_左 = makeBar("分隔条_左", {712, 416, 1, 232});
    分隔条_右 = makeBar("分隔条_右", {968, 408, 1, 224});
    分隔条_上 = makeBar("分隔条_上", {720, 408, 240, 1});
    分隔条_下 = makeBar("分隔条_下", {736, 632, 224, 1});

    超级按钮 = new SkinButton(QStringLiteral("开始抽奖"), this);
    超级按钮->setObjectName(QStringLiteral("超级按钮"));
    超级按钮->setGeometry(416, 584, 200, 70);
    超级按钮->setToolTip(QStringLiteral("点击开始抽奖（或按空格键开始）"));
    setLabelFont(超级按钮, QStringLiteral("隶书"), int(std::lround(35 * 72.0 / dpi)), true);
    超级按钮->setFocusPolicy(Qt::StrongFocus);

    透明标签_移动按钮 = makeLabel("透明标签_移动按钮", {616, 584, 48, 72}, QStringLiteral("宋体"),
                                  16, false, kWhite);
    透明标签_移动按钮->setCursor(Qt::SizeAllCursor);

    透明标签_奖项等级 = makeLabel("透明标签_奖项等级", {51, 697, 125, 40}, QStringLiteral("宋体"),
                                  19, false, kWhite);
    透明标签_奖项等级->setText(QStringLiteral("选择奖项等级："));

    组合框1 = new QComboBox(this);
    组合框1->setObjectName(QStringLiteral("组合框1"));
    组合框1->setGeometry(180, 704, 108, 27);
    组合框1->setEditable(true);
    // An editable combo box would complete "一" to "一等奖" and insert typed text as a new
    // item on Return; the chooser's text must stay exactly what the operator typed.
    组合框1->setCompleter(nullptr);
    组合框1->setInsertPolicy(QComboBox::NoInsert);
    组合框1->setValidator(new SingleLineValidator(组合框1));
    setLabelFont(组合框1, QStringLiteral("宋体"), int(std::lround(16 * 72.0 / dpi)));

    透明标签_抽取进度 = makeLabel("透明标签_抽取进度", {296, 704, 80, 40}, QStringLiteral("宋体"),
                                  20, true, kOrange);

    // The display mode and the music switch, each a pair with one check mark.
    窗口 = new QAction(QStringLiteral("窗口"), this);
    全屏 = new QAction(QStringLiteral("全屏"), this);
    启用背景音乐 = new QAction(QStringLiteral("启用背景音乐"), this);
    禁用背景音乐 = new QAction(QStringLiteral("禁用背景音乐"), this);
    for (QAction* a : {窗口, 全屏, 启用背景音乐, 禁用背景音乐})
        a->setCheckable(true);
    connect(窗口, &QAction::triggered, this, [this] { chooseDisplayMode(false); });
    connect(全屏, &QAction::triggered, this, [this] { chooseDisplayMode(true); });

    // The announcement runs across the prize picture once the picture stands beside the
    // photo frame: the winner's line is drawn above it, with a dark edge to stay legible.
    for (QLabel* line : {透明标签_中奖人, 透明标签_恭喜}) {
        auto* edge = new TextEdge(line);
        edge->setOffset(2, 2);
        edge->setBlurRadius(4);
        edge->setColor(QColor(90, 0, 0, 200));
        line->setGraphicsEffect(edge);
    }
    // The lines are drawn above everything, the operator's controls included (at the design's
    // layout the Start/Stop button stands over the announcement's lower strokes). The controls
    // still take every press over their face: the lines hand those presses on (eventFilter).
    m_controlsUnderLines = {分隔条_左, 分隔条_右,         分隔条_上, 分隔条_下,
                            超级按钮,  透明标签_移动按钮, 组合框1};
    for (QWidget* control : std::as_const(m_controlsUnderLines))
        control->raise();
    透明标签_中奖人->raise();
    透明标签_恭喜->raise();

    for (QWidget* w : menuElements())
        if (w != this)
            w->installEventFilter(this);
    m_draggable = {图片框_照片,       透明标签_主标题,   透明标签_副标题,   透明标签_恭喜,
                   透明标签_中奖人,   透明标签_抽取进度, 透明标签_奖项等级, 组合框1,
                   透明标签_移动按钮, 图片框_奖品};
    for (QWidget* w : m_draggable)
        w->installEventFilter(this);
    // The combo box's own line edit takes the presses inside it.
    if (组合框1->lineEdit())
        组合框1->lineEdit()->installEventFilter(this);
    // A roster file dropped anywhere on the screen is imported.
    setAcceptDrops(true);
}

namespace {
// The one local file that a drag carries, or nothing. Whether it is a roster, the import
// tells the operator.
QString droppedRoster(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return {};
    return data->urls().first().toLocalFile();
}
} // namespace

void MainScreen::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedRoster(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainScreen::dropEvent(QDropEvent* event)
{
    const QString path = droppedRoster(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(path);
}

QLabel* MainScreen::makeLabel(const char* name, QRect place, const QString& face, int px, bool bold,
                              const QColor& colour, Qt::Alignment align)
{
    auto* label = new ScreenLabel(this);
    styleLabel(label, name, place, face, px, bold, colour, align);
    return label;
}

AnnouncementLine* MainScreen::makeLine(const char* name, QRect place, int px)
{
    auto* line = new AnnouncementLine(this);
    styleLabel(line, name, place, QStringLiteral("宋体"), px, true, kYellow, Qt::AlignCenter);
    line->clear();
    return line;
}

void MainScreen::styleLabel(QLabel* label, const char* name, QRect place, const QString& face,
                            int px, bool bold, const QColor& colour, Qt::Alignment align)
{
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(place);
    label->setAlignment(align);
    setLabelFont(label, face, int(std::lround(px * 72.0 / m_desktop.dotsPerInch())), bold);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

QWidget* MainScreen::makeBar(const char* name, QRect place)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QString::fromUtf8(name));
    bar->setGeometry(place);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(255, 215, 0));
    bar->setPalette(pal);
    bar->setCursor(place.width() == 1 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    return bar;
}

QList<QWidget*> MainScreen::menuElements() const
{
    return {const_cast<MainScreen*>(this),
            透明标签_主标题,
            透明标签_副标题,
            透明标签_中奖人,
            透明标签_恭喜,
            透明标签_抽取进度,
            图片框_照片,
            图片框_奖品};
}

void MainScreen::applyWindowFlags(Qt::WindowFlags flags)
{
    const bool wasVisible = isVisible();
    const QRect place = geometry();
    setWindowFlags(flags);
    setGeometry(place);
    if (wasVisible)
        show();
}

namespace {
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A Wayland client cannot place its windows: there full screen is asked of the compositor,
// on the show's output.
bool compositorPlacesWindows()
{
    return QGuiApplication::platformName() == u"wayland";
}
} // namespace

void MainScreen::setWindowMode()
{
    if (compositorPlacesWindows())
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    applyWindowFlags(Qt::Window);
    窗口->setChecked(true);
    全屏->setChecked(false);
    keys::write(m_settings, keys::displayMode(), keys::kWindowMode);
    // The frame is fitted to the screen when the window shows (new flags show it anew).
}

void MainScreen::fitFrameToScreen()
{
    // In window mode the border and caption bar show on the screen: the frame's outer corner
    // at the screen's corner, the whole window on the screen, so the close box can be reached.
    if (!窗口->isChecked() || !isVisible() || isMaximized() || compositorPlacesWindows())
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins edges(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect screen = m_desktop.screenGeometry();
    const QRect wanted = screen.marginsRemoved(edges);
    if (client != wanted)
        setGeometry(wanted);
}

void MainScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window manager's frame is known only once it has framed the shown window, which
    // may take a moment: the fit is tried again until then.
    if (窗口->isChecked())
        for (int ms : {0, 100, 300, 800, 1500})
            QTimer::singleShot(ms, this, &MainScreen::fitFrameToScreen);
}

void MainScreen::setFullScreenMode()
{
    const QRect screen = m_desktop.screenGeometry();
    if (compositorPlacesWindows()) {
        applyWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        if (QScreen* output = screenNamed(m_desktop.screenName()))
            setScreen(output);
        setGeometry(screen);
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        applyWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(screen);
    }
    窗口->setChecked(false);
    全屏->setChecked(true);
    keys::write(m_settings, keys::displayMode(), keys::kFullScreenMode);
}

void MainScreen::chooseDisplayMode(bool fullScreen)
{
    const QSize before = m_desktop.screenSize();
    if (isVisible())
        if (const QScreen* here = screen())
            m_desktop.chooseScreen(here->name());
    if (fullScreen)
        setFullScreenMode();
    else
        setWindowMode();
    const QString name = m_desktop.screenName();
    if (!name.isEmpty())
        keys::write(m_settings, keys::showScreen(),
                    keys::showScreenValue(name, m_desktop.screenSize()));
    if (m_desktop.screenSize() != before)
        emit showScreenChanged();
}

void MainScreen::setMusicSwitch(bool on)
{
    启用背景音乐->setChecked(on);
    禁用背景音乐->setChecked(!on);
}

void MainScreen::setBackgroundPicture(const QImage& picture)
{
    m_background = picture;
    m_backgroundScaled = QImage();
    update();
}

bool MainScreen::announcementFollowsBatch() const
{
    return !keys::isStored(m_settings, keys::placeKeys(透明标签_恭喜->objectName()).test);
}

QRect MainScreen::batchArea() const
{
    const QRect frame = 图片框_照片->geometry();
    const int margin = width() / 25;
    int bottom = frame.bottom();
    if (announcementFollowsBatch()) {
        // The band down to the announcement's line right above the Start/Stop button: a
        // batch of fifty needs faces larger than the photo frame's band leaves them, and
        // where the frame reaches the button, the line stays clear of it.
        const int gap = std::max(4, height() / 100);
        const int aboveButton = 超级按钮->y() - 2 * gap - 透明标签_恭喜->height();
        if (aboveButton > frame.top() + frame.height() / 2)
            bottom = aboveButton;
    }
    return QRect(margin, frame.top(), width() - 2 * margin, bottom - frame.top() + 1)
        .intersected(rect());
}

void MainScreen::placeAnnouncement(bool underBatch)
{
    if (!announcementFollowsBatch())
        return;
    const int top = underBatch ? batchArea().bottom() + 1 + std::max(4, height() / 100)
                               : 图片框_照片->geometry().bottom() + 1 + 10;
    透明标签_恭喜->move(透明标签_恭喜->x(), top);
}

void MainScreen::showPeopleHint(bool shown)
{
    if (!shown) {
        if (m_peopleHint)
            m_peopleHint->hide();
        return;
    }
    if (!m_peopleHint) {
        m_peopleHint = new QLabel(this);
        m_peopleHint->setObjectName(QStringLiteral("peopleHint"));
        m_peopleHint->setWordWrap(true);
        m_peopleHint->setAlignment(Qt::AlignCenter);
        m_peopleHint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_peopleHint->setText(
            QStringLiteral("还没有参加抽奖的人。\n\n"
                           "把每人一张照片放进本程序旁边的 photo 文件夹，\n"
                           "文件名就是姓名（如 张三.jpg），然后重新打开本程序；\n"
                           "或者在屏幕上点右键，选择“导入名单…”，从 Excel 名单导入。"));
    }
    m_peopleHint->show();
    placePeopleHint();
}

void MainScreen::placePeopleHint()
{
    if (!isPeopleHintShown())
        return;
    // In the band the photo frame uses, as wide as reads at a glance; its size follows the
    // window's.
    const QWidget* subtitle = 透明标签_副标题;
    const int top = subtitle->y() + subtitle->height() + height() / 30;
    const int bottom = std::max(top + 1, 超级按钮->y() - height() / 30);
    const int width = std::min(this->width() * 2 / 3, this->width() - 40);
    QFont font = m_peopleHint->font();
    font.setPixelSize(std::max(14, height() / 32));
    m_peopleHint->setFont(font);
    m_peopleHint->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 110); "
                       "border-radius: %1px; padding: %1px; }")
            .arg(std::max(8, height() / 60)));
    const int hintHeight = std::min(bottom - top, m_peopleHint->heightForWidth(width));
    m_peopleHint->setGeometry((this->width() - width) / 2, top + (bottom - top - hintHeight) / 2,
                              width, hintHeight);
    m_peopleHint->raise();
}

bool MainScreen::isPeopleHintShown() const
{
    return m_peopleHint && !m_peopleHint->isHidden();
}

QString MainScreen::chooserText() const
{
    return singleLine(组合框1->currentText());
}

void MainScreen::setChooserItems(const QStringList& names)
{
    // Filling a combo box selects item 0 and clearing it raises a text change: the chooser
    // must stay empty and nothing may run as if the operator had chosen.
    const QSignalBlocker blocker(组合框1);
    组合框1->clear();
    组合框1->addItems(names);
    组合框1->setCurrentIndex(-1);
    组合框1->setEditText(QString());
}

void MainScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isNull()) {
        painter.fillRect(rect(), kRed);
        return;
    }
    // Scaled once per window size: the overlay's shape changes repaint the window often.
    if (m_backgroundScaled.size() != size())
        m_backgroundScaled =
            m_background.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(0, 0, m_backgroundScaled);
}

void MainScreen::resizeEvent(QResizeEvent*)
{
    // Elements keep their places when the window is resized; only the background (and the
    // note on how to add people) follows.
    placePeopleHint();
    update();
}

void MainScreen::mousePressEvent(QMouseEvent* event)
{
    // Presses that children pass on (the Start/Stop button, the chooser, the bars) arrive
    // here too; only a press on the window's own background opens the menu.
    if (event->button() == Qt::RightButton && !childAt(event->position().toPoint()))
        emit contextMenuRequested(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void MainScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainScreen::closeEvent(QCloseEvent* event)
{
    if (canClose && !canClose())
        event->ignore();
    else
        event->accept();
}

void MainScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        emit(isActiveWindow() ? activated() : deactivated());
    QWidget::changeEvent(event);
}

bool MainScreen::forwardToControl(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (watched != 透明标签_中奖人 && watched != 透明标签_恭喜)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF global = mouse->globalPosition();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        m_pressedControl = nullptr;
        for (QWidget* control : std::as_const(m_controlsUnderLines)) {
            if (control->isVisible() &&
                control->rect().contains(control->mapFromGlobal(global).toPoint())) {
                m_pressedControl = control;
                break;
            }
        }
    }
    if (!m_pressedControl)
        return false;
    QPointer<QWidget> control = m_pressedControl;
    if (type == QEvent::MouseButtonRelease)
        m_pressedControl = nullptr;
    QMouseEvent handed(type, control->mapFromGlobal(global), global, mouse->button(),
                       mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    QCoreApplication::sendEvent(control, &handed);
    return true;
}

bool MainScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (forwardToControl(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && 组合框1->lineEdit() == widget)
            widget = 组合框1;
        if (press->button() == Qt::RightButton && menuElements().contains(widget)) {
            emit contextMenuRequested(press->globalPosition().toPoint());
            return true;
        }
        if (press->button() == Qt::LeftButton && m_draggable.contains(widget)) {
            emit dragRequested(widget, press->globalPosition().toPoint());
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pd
