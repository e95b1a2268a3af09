#include "platform/qt/QtPlatform.h"

#include "platform/Process.h"
#include "platform/qt/FontColourDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

namespace pd {

namespace {
// The window manager's icon and its minimise, maximise and close buttons, with some air.
constexpr int kTitleBarButtonsRoom = 160;
} // namespace

MessageAnswer QtDialogs::message(const QString& text, const QString& caption, MessageStyle style,
                                 DefaultButton defaultButton)
{
    QMessageBox box(m_parent);
    const QString title = caption.isEmpty() ? QStringLiteral("信息：") : caption;
    box.setWindowTitle(title);
    // Messages carry paths and names: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(style == MessageStyle::OkError ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (style == MessageStyle::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(defaultButton == DefaultButton::Cancel ? QMessageBox::Cancel
                                                                    : QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setWindowModality(Qt::ApplicationModal);
    // A short message makes a narrow box whose title bar would cut the caption: the box is
    // kept wide enough for the caption beside the title bar's buttons. Added last, since
    // setting the buttons lays the box out anew.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int room = box.fontMetrics().horizontalAdvance(title) + kTitleBarButtonsRoom;
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt,
                                        const QString& initial)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setInputMode(QInputDialog::TextInput);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<int> QtDialogs::chooseItem(const QString& caption, const QString& prompt,
                                         const QStringList& items)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // A list, not a drop-down: the operator sees the batch's names at once.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const qsizetype index = items.indexOf(dialog.textValue());
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

QString QtDialogs::qtFilterOf(const QString& filter)
{
    const QString label = filter.section(QLatin1Char('|'), 0, 0);
    QString pattern = filter.section(QLatin1Char('|'), 1);
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A label that already ends in its pattern, as "图形文件(*.jpg)" does, is shown alone.
    if (label.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
        return label;
    return QStringLiteral("%1 (%2)").arg(label.isEmpty() ? pattern : label, pattern);
}

void QtDialogs::prepareOpenDialog(QFileDialog& dialog, const QString& filter)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(qtFilterOf(filter));
    // The pattern shows once and matches "1.JPG" and "2.Jpg" too.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

std::optional<QString> QtDialogs::openFile(const QString& filter)
{
    QFileDialog dialog(m_parent);
    prepareOpenDialog(dialog, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

std::optional<FontChoice> QtDialogs::chooseFont(const FontChoice& current)
{
    // Opened on the label's own look until a choice was confirmed: the first family at size 6
    // would otherwise make OK straight away a tiny title.
    FontColourDialog dialog(m_lastFont ? m_lastFont : std::optional<FontChoice>(current), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_lastFont = dialog.choice();
    return m_lastFont;
}

bool installChineseTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/qtbase_zh_CN.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QtDesktop::QtDesktop()
{
    // The chosen screen may be unplugged during the event: the show then moves to another
    // one, and the screen is laid out anew (the window itself is moved by the system). A screen
    // plugged in changes nothing until the operator moves the window there.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_removedWatch = QObject::connect(app, &QGuiApplication::screenRemoved, app,
                                          [this](QScreen* screen) { screenRemoved(screen); });
}

QtDesktop::~QtDesktop()
{
    // The application outlives this object and removes its screens as it ends.
    QObject::disconnect(m_removedWatch);
    QObject::disconnect(m_geometryWatch);
}

QScreen* QtDesktop::showScreen() const
{
    return m_screen ? m_screen.data() : QGuiApplication::primaryScreen();
}

QSize QtDesktop::screenSize() const
{
    return screenGeometry().size();
}

QRect QtDesktop::screenGeometry() const
{
    const QScreen* screen = showScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1366, 768);
}

QString QtDesktop::screenName() const
{
    const QScreen* screen = showScreen();
    return screen ? screen->name() : QString();
}

bool QtDesktop::chooseScreen(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) {
            follow(screen);
            return true;
        }
    return false;
}

void QtDesktop::follow(QScreen* screen)
{
    if (m_screen == screen && m_geometryWatch)
        return;
    QObject::disconnect(m_geometryWatch);
    m_screen = screen;
    if (!screen)
        return;
    // A projector switched to another resolution lays the screen out anew.
    m_geometryWatch = QObject::connect(screen, &QScreen::geometryChanged, screen, [this] {
        if (m_changed)
            m_changed();
    });
}

void QtDesktop::screenRemoved(QScreen* screen)
{
    if (screen != showScreen())
        return;
    QScreen* next = nullptr;
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && primary != screen)
        next = primary;
    for (QScreen* other : QGuiApplication::screens())
        if (!next && other != screen)
            next = other;
    follow(next);
    // After the system has moved the windows off the screen that went.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        if (m_changed)
            m_changed();
    });
}

void QtDesktop::setScreenChanged(std::function<void()> changed)
{
    m_changed = std::move(changed);
}

double QtDesktop::dotsPerInch() const
{
    const QScreen* screen = showScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void QtDesktop::openPath(const QString& path, std::function<void()> failed)
{
#ifdef Q_OS_WIN
    // The shell says at once whether a program opens the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)) && failed)
        QTimer::singleShot(0, QCoreApplication::instance(), failed);
#else
    // xdg-open says whether it found a program only by its exit status, which the desktop
    // services never look at. It may run that program in the foreground and wait for it: a
    // status that has not come after a while is taken for success.
    auto* opener = new QProcess(QCoreApplication::instance());
    QTimer::singleShot(15000, opener, [opener] { opener->setProperty("waited", true); });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if ((code != 0 || status != QProcess::NormalExit) &&
                             !opener->property("waited").toBool() && failed)
                             failed();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         opener->deleteLater();
                         if (failed)
                             failed();
                     });
    opener->start(QStringLiteral("xdg-open"), {path});
#endif
}

QString QtDesktop::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

QString QtDesktop::workFolder() const
{
#ifdef Q_OS_WIN
    // %LOCALAPPDATA%\prizedraw
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
#endif
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/prizedraw");
    return folder;
}

QStringList QtDesktop::temporaryFolders() const
{
#ifdef Q_OS_WIN
    // The variables may name a folder in its short 8.3 form while the program folder comes
    // in its long form: both forms are given.
    QStringList folders;
    const QStringList named = {qEnvironmentVariable("TEMP"), qEnvironmentVariable("TMP"),
                               QDir::tempPath()}; // the last is GetTempPath's answer
    for (const QString& folder : named) {
        if (folder.isEmpty())
            continue;
        folders << QDir::fromNativeSeparators(folder);
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            folders << canonical;
    }
    folders.removeDuplicates();
    return folders;
#else
    return {};
#endif
}

qint64 QtDesktop::clockMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void QtDesktop::waitProcessingEvents(int ms)
{
    QEventLoop loop;
    // A precise timer: a coarse one may end a 4-second celebration anywhere from 3.8 to 4.2 s.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtDesktop::exitProcess(int code)
{
    endProcessNow(code);
}

} // namespace pd
