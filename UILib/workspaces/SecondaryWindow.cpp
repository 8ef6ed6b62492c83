/*
 * Runs the second window of the application, which owns little of what it shows: the preview, the
 * filmstrip and the side panel docks are borrowed from the main window. The checkable actions of
 * the window configuration are the source of truth; init applies their present state once and then
 * follows their signals. Whether the window is displayed is a separate switch, and docks are
 * borrowed when both that switch and their own action are on. Turning either off gives them back.
 * Each loan is recorded in a member, so repeated requests from the two routes have no further
 * effect.
 */
#include "SecondaryWindow.h"

#include "DockLatch.h"
#include "DockMaster.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MetadataEditBar.h"
#include "NativeSettings.h"
#include "PanelDock.h"
#include "PanelMaster.h"
#include "SecondaryWindowHost.h"
#include "ThumbnailGroupView.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

const QSize kDefaultSize(640, 480);
constexpr int kHideAfterFullScreenMs = 2000;

} // namespace

// Works without a host, leaving the configuration and the panel master null; the methods that use
// them check for that. Nothing is borrowed here, and the window remains empty until init.
SecondaryWindow::SecondaryWindow(SecondaryWindowHost* host, QWidget* parent)
    : QMainWindow(parent, Qt::Window)
    , m_host(host)
    , m_configuration(host ? host->secondaryDisplayConfiguration() : nullptr)
    , m_panels(host ? host->secondaryDisplayPanels() : nullptr)
{
    setObjectName(QStringLiteral("SecondaryWindow"));
    PanelMaster* panels = m_panels;
    setWindowTitle(tr("Secondary Display"));
    dockMaster = new DockMaster(QStringLiteral("SecondaryWindow"), tr("Secondary Display"), this);
    m_centre = new QWidget(dockMaster);
    m_centre->setObjectName(QStringLiteral("secondaryCentre"));
    m_centre->setMinimumSize(180, 180);
    m_centreLayout = new QStackedLayout(m_centre);
    m_centreLayout->setContentsMargins(0, 0, 0, 0);
    m_centreLayout->setSpacing(0);
    dockMaster->setCenterWidget(m_centre);
    // All docks start hidden; init shows those whose action is checked.
    for (const DockSide side : allDockSides())
        dockMaster->setDockVisible(side, false);
    // The top dock holds the window's own bar for good: no latch for it.
    m_metadataEditBar = new MetadataEditBar(dockMaster);
    m_metadataEditBar->setObjectName(QStringLiteral("secondaryMetadataEditBar"));
    dockMaster->setDockWidget(DockSide::DockTop, m_metadataEditBar);
    setLatchButtonVisible(int(DockSide::DockTop), false);
    connect(m_metadataEditBar, &MetadataEditBar::rotateSelectedLeft, this, &SecondaryWindow::rotateSelectedLeft);
    connect(m_metadataEditBar, &MetadataEditBar::rotateSelectedRight, this, &SecondaryWindow::rotateSelectedRight);
    // The panel master listens to its own window's corners, so the corners of this window are
    // forwarded to it. The slot is private and is therefore invoked by name. Passing panels as the
    // context ends the connection when it is destroyed, so the captured pointer is not used after
    // that.
    if (panels)
        connect(dockMaster, &DockMaster::cornerTriggered, panels, [panels](DockCorner corner, bool dismissOnHover) {
            QMetaObject::invokeMethod(panels, "navigationRequested", Q_ARG(DockCorner, corner),
                                      Q_ARG(bool, dismissOnHover));
        });
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setTimerType(Qt::CoarseTimer);
    m_hideTimer->setInterval(kHideAfterFullScreenMs);
    connect(m_hideTimer, &QTimer::timeout, this, &SecondaryWindow::hideUnlessShownAgain);
}

SecondaryWindow::~SecondaryWindow() = default;

// Null until takePreview has succeeded for the first time, as that is what fills the centre.
QWidget* SecondaryWindow::preview() const
{
    return m_centreLayout->count() > 0 ? m_centreLayout->widget(0) : nullptr;
}

// Adding the preview to the layout makes it a child of this window's centre, so it leaves the
// place it had in the main window.
void SecondaryWindow::takePreview()
{
    MainWidget* preview = m_configuration ? m_configuration->mainWidget() : nullptr;
    if (!preview) {
        LogToConsole(QStringLiteral("SecondaryWindow: the main window has no preview to lend; the centre stays empty"));
        return;
    }
    // Start-up shows the display twice: the preview goes in once.
    if (m_centreLayout->indexOf(preview) < 0)
        m_centreLayout->addWidget(preview);
    m_centreLayout->setCurrentWidget(preview);
    preview->show();
    // It follows the current image while it is shown here.
    if (!preview->isActive())
        preview->activate();
}

// The toggled signal reports changes and not the present state, so each handler is called once by
// hand before it is connected. If the display is on already, these calls borrow the docks, and
// setDisplayed then finds them taken and goes on to show the window.
void SecondaryWindow::init()
{
    restoreWindowGeometry();
    if (!m_configuration) {
        LogToConsole(QStringLiteral("SecondaryWindow: no window configuration; the window stays hidden"));
        return;
    }
    if (m_host)
        m_host->setUpSecondaryEditBar(m_metadataEditBar);
    // The bar as it is over a single picture.
    m_metadataEditBar->setMode(1);
    onSecondaryTopDockChanged(m_configuration->topDockAction()->isChecked());
    connect(m_configuration->topDockAction(), &QAction::toggled, this, &SecondaryWindow::onSecondaryTopDockChanged);
    onSecondaryBottomDockChanged(m_configuration->bottomDockAction()->isChecked());
    connect(m_configuration->bottomDockAction(), &QAction::toggled, this,
            &SecondaryWindow::onSecondaryBottomDockChanged);
    onSecondaryLeftDockChanged(m_configuration->leftDockAction()->isChecked());
    connect(m_configuration->leftDockAction(), &QAction::toggled, this, &SecondaryWindow::onSecondaryLeftDockChanged);
    onSecondaryRightDockChanged(m_configuration->rightDockAction()->isChecked());
    connect(m_configuration->rightDockAction(), &QAction::toggled, this,
            &SecondaryWindow::onSecondaryRightDockChanged);
    updateMinimumSize();
    // Computes the layout now, with the docks as they have just been set, before the window may be
    // shown.
    layout()->activate();
    m_configuration->setSecondaryWindow(this);
    setDisplayed(m_configuration->dualWindowsAction()->isChecked());
    connect(m_configuration, &WindowConfiguration::wasReset, this, &SecondaryWindow::onConfigurationWasReset);
}

// Missing bytes, or bytes Qt refuses, lead to the default size and to m_defaultPlacement, which
// lets the first display choose a screen.
void SecondaryWindow::restoreWindowGeometry()
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QByteArray stored = settings.value(QStringLiteral("geometry")).toByteArray();
    if (stored.isEmpty() || !restoreGeometry(stored)) {
        resize(kDefaultSize);
        m_defaultPlacement = true;
    }
}

void SecondaryWindow::saveWindowGeometry()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    // Still set when the window was not displayed since the default was chosen. Storing its
    // geometry would turn an accidental position into a remembered one, so the entry is removed
    // and the next start chooses again.
    if (m_defaultPlacement)
        settings.remove(QStringLiteral("geometry"));
    else
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// Adds up the room the visible docks need. With the left and top docks shown the minimum is 620 by
// 360; with all four it is 940 by 500. Call it after each change of a dock's visibility, since
// nothing updates it by itself.
void SecondaryWindow::updateMinimumSize()
{
    int width = 300;
    int height = 300;
    if (dockMaster->isDockVisible(DockSide::DockLeft))
        width += 320;
    if (dockMaster->isDockVisible(DockSide::DockRight))
        width += 320;
    if (dockMaster->isDockVisible(DockSide::DockTop))
        height += 60;
    if (dockMaster->isDockVisible(DockSide::DockBottom))
        height += 140;
    setMinimumSize(width, height);
}

// The bar belongs to this window, so there is nothing to borrow and the display switch does not
// matter here.
void SecondaryWindow::onSecondaryTopDockChanged(bool secondaryTopDock)
{
    dockMaster->setDockVisible(DockSide::DockTop, secondaryTopDock);
    updateMinimumSize();
}

// While the display is off, a checked action is just remembered by the action itself, so the main
// window keeps its filmstrip; setDisplayed takes it when the window appears.
void SecondaryWindow::onSecondaryBottomDockChanged(bool secondaryBottomDock)
{
    if (secondaryBottomDock && m_configuration && m_configuration->dualWindowsAction()->isChecked())
        takeFilmstrip();
    else if (!secondaryBottomDock && m_filmstrip)
        returnFilmstrip();
    updateMinimumSize();
}

void SecondaryWindow::onSecondaryLeftDockChanged(bool secondaryLeftDock)
{
    sideDockChanged(int(DockSide::DockLeft), secondaryLeftDock);
}

void SecondaryWindow::onSecondaryRightDockChanged(bool secondaryRightDock)
{
    sideDockChanged(int(DockSide::DockRight), secondaryRightDock);
}

// Returning needs no check of the display switch: returnPanels ignores a side that is not
// borrowed.
void SecondaryWindow::sideDockChanged(int side, bool on)
{
    if (!on)
        returnPanels(side);
    else if (m_configuration && m_configuration->dualWindowsAction()->isChecked())
        borrowPanels(side);
    updateMinimumSize();
}

void SecondaryWindow::takeFilmstrip()
{
    if (m_filmstrip)
        return;
    m_filmstrip = m_host ? m_host->lendFilmstripDock() : nullptr;
    // None in a plug-in launch: the dock stays as it was.
    if (!m_filmstrip)
        return;
    dockMaster->setDockWidget(DockSide::DockBottom, m_filmstrip);
    setLatchButtonVisible(int(DockSide::DockBottom), true);
    dockMaster->setDockVisible(DockSide::DockBottom, true);
    // Before the first show there is no window handle and so no screen to follow; showEvent makes
    // up for it.
    if (m_windowHandle)
        filmstripFollowsScreen();
}

void SecondaryWindow::filmstripFollowsScreen()
{
    // The strip renders for the screen of the window it now lives in.
    auto* view = qobject_cast<ThumbnailGroupView*>(m_filmstrip.data());
    // The lent widget may be the thumbnail view itself or a container around it, so both are
    // tried.
    if (!view && m_filmstrip)
        view = m_filmstrip->findChild<ThumbnailGroupView*>();
    if (view)
        view->updateWindow();
}

// Does nothing when the side has no latch or the latch has no button.
void SecondaryWindow::setLatchButtonVisible(int side, bool visible)
{
    if (DockLatch* latch = dockMaster->latch(DockSide(side)))
        if (QToolButton* button = latch->latchButton())
            button->setVisible(visible);
}

void SecondaryWindow::toggleLatch(int side)
{
    dockMaster->toggleLatch(DockSide(side));
}

// The dock lets go of the strip before the host is asked to put it back, so it is not claimed by
// two docks at once. The pointer is cleared first too, so that a call coming back from the host
// sees no loan.
void SecondaryWindow::returnFilmstrip()
{
    dockMaster->setDockWidget(DockSide::DockBottom, nullptr);
    dockMaster->setDockVisible(DockSide::DockBottom, false);
    m_filmstrip = nullptr;
    if (m_host)
        m_host->restoreFilmstripDock();
}

// takePanelDock answers null when the side has no dock or is lent already. The loan is recorded
// only after it succeeds, because returnPanels acts on the record alone.
void SecondaryWindow::borrowPanels(int side)
{
    if (m_borrowedPanels.contains(side) || !m_panels)
        return;
    PanelDock* panels = m_panels->takePanelDock(DockSide(side));
    if (!panels)
        return;
    m_borrowedPanels.insert(side, panels);
    dockMaster->setDockWidget(DockSide(side), panels);
    setLatchButtonVisible(side, true);
    dockMaster->setDockVisible(DockSide(side), true);
}

// Undoes borrowPanels in reverse: this window's dock is emptied and hidden before the panel master
// puts the panels back into the main window.
void SecondaryWindow::returnPanels(int side)
{
    if (!m_borrowedPanels.contains(side))
        return;
    dockMaster->setDockWidget(DockSide(side), nullptr);
    dockMaster->setDockVisible(DockSide(side), false);
    m_borrowedPanels.remove(side);
    if (m_panels)
        m_panels->returnPanelDock(DockSide(side));
}

void SecondaryWindow::setDisplayed(bool on)
{
    if (on) {
        // A hide may still be pending from leaving full screen; it is cancelled because the window
        // is wanted again.
        m_hideTimer->stop();
        takePreview();
        if (m_configuration) {
            if (m_configuration->bottomDockAction()->isChecked() && !m_filmstrip)
                takeFilmstrip();
            if (m_configuration->leftDockAction()->isChecked())
                borrowPanels(int(DockSide::DockLeft));
            if (m_configuration->rightDockAction()->isChecked())
                borrowPanels(int(DockSide::DockRight));
        }
        // Comes after the borrowing, so that the window is shown with a minimum size that fits the
        // docks it has just received.
        updateMinimumSize();
        if (m_defaultPlacement) {
            m_defaultPlacement = false;
            placeOnOtherScreen();
        } else {
            show();
        }
        return;
    }
    if (m_filmstrip)
        returnFilmstrip();
    // keys() returns a copy, so returnPanels can remove entries from the map while the loop runs.
    for (const int side : m_borrowedPanels.keys())
        returnPanels(side);
    if (isFullScreen()) {
        // Leaving full screen first lets the window manager give the screen
        // back before the window goes.
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        // The window is hidden 2000 ms later instead of now. Turning the display on in the
        // meantime stops the timer.
        m_hideTimer->start();
    } else {
        m_hideTimer->stop();
        hide();
    }
}

void SecondaryWindow::hideUnlessShownAgain()
{
    // Asks the action again rather than trusting the state at the time the timer was started.
    if (!(m_configuration && m_configuration->dualWindowsAction()->isChecked()))
        hide();
}

// Picks the first screen that does not contain the centre of the main window, and just shows the
// window where it is when there is no such screen.
void SecondaryWindow::placeOnOtherScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QWidget* primary = m_configuration ? static_cast<QWidget*>(m_configuration->primaryWindow()) : nullptr;
    if (screens.size() < 2 || !primary) {
        show();
        return;
    }
    const QRect main = primary->geometry();
    // A main window of 1920 by 1080 at the origin has its edges at 0, 1919 and 0, 1079, so its
    // centre is (959, 539).
    const QPoint centre((main.left() + main.right()) / 2, (main.top() + main.bottom()) / 2);
    for (QScreen* screen : screens) {
        const QRect available = screen->availableGeometry();
        if (available.contains(centre))
            continue;
        // Moved before it is maximised, so that it is maximised on the chosen screen. On a second
        // screen of the same size to the right, the centre is (2879, 539), and a 640 by 480 window
        // goes to (2559, 299).
        move(available.center() - QPoint(width() / 2, height() / 2));
        showMaximized();
        return;
    }
    show();
}

// The full screen preview is switched off before the geometry is saved. The dual windows action is
// not touched, so closing the application does not count as turning the display off.
void SecondaryWindow::closeForShutdown()
{
    if (m_configuration && m_configuration->fullScreenPreviewAction()->isChecked())
        m_configuration->fullScreenPreviewAction()->trigger();
    saveWindowGeometry();
    hide();
}

// Takes effect in two steps: the size changes now, while the flag makes the next
// setDisplayed(true) choose a screen again.
void SecondaryWindow::onConfigurationWasReset()
{
    m_defaultPlacement = true;
    updateMinimumSize();
    resize(kDefaultSize);
}

// Return and the keypad's Enter both emit the signal, and the event still goes to the base class
// like any other key.
void SecondaryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit enterPressed();
    QMainWindow::keyPressEvent(event);
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    // A window of its own for the window manager, not a transient of the
    // main window: it keeps its own place in the stack and the task bar and
    // is not minimised with the main window. The main window still owns it.
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
    // Done on the first show, when the native window exists. A filmstrip borrowed before that
    // could not be told its screen yet.
    if (!m_windowHandle) {
        m_windowHandle = windowHandle();
        if (m_filmstrip)
            filmstripFollowsScreen();
    }
    QMainWindow::showEvent(event);
}

// The close is refused in every case, even without a configuration. This method does not hide the
// window itself; it unchecks the action, so the menu state and the window cannot disagree.
void SecondaryWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window is turning the secondary display off.
    event->ignore();
    if (m_configuration && m_configuration->dualWindowsAction()->isChecked())
        m_configuration->dualWindowsAction()->setChecked(false);
}
