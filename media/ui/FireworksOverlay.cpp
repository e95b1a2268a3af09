#include "media/ui/FireworksOverlay.h"

#include "media/FireworksMovies.h"
#include "media/ui/MovieHost.h"
#include "media/ui/MoviePlayer.h"
#include "platform/Platform.h"
#include "platform/Random.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace pd {

// Transparent for input shapes only the overlay's own window: with a compositor the window
// manager frames a managed window, and the frame would take every click for the 4 seconds.
// Kept out of the window manager's hands, the overlay has no frame and never the focus.
OverlayWindow::OverlayWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString());
    qApp->installEventFilter(this);
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !m_closing) {
        const auto* shown = qobject_cast<QWidget*>(watched);
        if (shown && shown->isWindow() && shown != this && shown != parentWidget() &&
            shown->windowType() != Qt::ToolTip)
            close();
    }
    return false;
}

void OverlayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayWindow::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    QWidget::closeEvent(event);
}

FireworksOverlay::FireworksOverlay(QWidget* mainWindow, Random& random, Desktop& desktop)
    : m_mainWindow(mainWindow), m_random(random), m_desktop(desktop)
{
}

FireworksOverlay::~FireworksOverlay()
{
    CloseOverlay();
}

void FireworksOverlay::OpenOverlay()
{
    CloseOverlay();
    auto* window = new OverlayWindow(m_mainWindow);
    m_window = window;
    // Over the show's screen, which need not be the first: the area kept clear is given in
    // the coordinates of all screens and kept in the overlay's own.
    const QRect screen = m_desktop.screenGeometry();
    window->setGeometry(screen);
    MoviePlayer::setKeepClear(window, m_keepClear.translated(-screen.topLeft()));
    // Without a compositor the overlay shows the main window's rendering beneath the stars.
    MoviePlayer::setBackdropSource(window, m_mainWindow);

    m_lastMovie = 1 + m_random.next() % kFireworksMovieCount;
    MovieHost host(m_desktop);
    host.PlayMovie(window, fireworksMovie(m_lastMovie), 0);
    host.Release();

    if (m_window) {
        m_window->show();
        // An unmanaged window is stacked by nobody but us: over the main window.
        m_window->raise();
    }
}

void FireworksOverlay::CloseOverlay()
{
    if (!IsOverlayOpen())
        return;
    // Closed at once: hidden now (the movie stops), deleted when control returns.
    QPointer<OverlayWindow> window = m_window;
    m_window = nullptr;
    window->close();
}

bool FireworksOverlay::IsOverlayOpen() const
{
    return m_window && !m_window->isClosing();
}

QWidget* FireworksOverlay::overlayWindow() const
{
    return IsOverlayOpen() ? m_window.data() : nullptr;
}

} // namespace pd
