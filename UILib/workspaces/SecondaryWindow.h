#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QWindow>

class DockMaster;
class MetadataEditBar;
class PanelMaster;
class QStackedLayout;
class QTimer;
class SecondaryWindowHost;
class WindowConfiguration;

// The window of the secondary display. Its centre shows the main window's
// own preview area, which moves here while the display is on; its side docks
// borrow the main window's left and right panel docks, and its bottom dock
// the main window's filmstrip, each living in one window at a time and going
// back when its dock is switched off or the display is (the preview goes
// back through the main window). The main window makes it at start-up,
// keeps it for its whole life and hides it rather than destroying it.
class SecondaryWindow : public QMainWindow
{
    Q_OBJECT

public:
    // host: the main window, through what this window needs of it; parent:
    // its Qt owner (the window stays a top-level window of its own).
    explicit SecondaryWindow(SecondaryWindowHost* host, QWidget* parent = nullptr);
    ~SecondaryWindow() override;

    DockMaster* dockMaster = nullptr;

    // The preview area in the centre while the display is on; null while it
    // is back in the main window.
    QWidget* preview() const;

    // Restores the geometry, follows the dock actions, registers with the
    // configuration and shows the window when the secondary display is on.
    void init();
    // Shows the window with what it borrows, or hides it and gives
    // everything back.
    void setDisplayed(bool on);
    // The main window is closing: leave the full-screen preview, keep the
    // geometry, hide.
    void closeForShutdown();
    bool holdsPanels(int side) const { return m_borrowedPanels.contains(side); }
    QWidget* filmstrip() const { return m_filmstrip; }
    // The bar of the top dock; the main window binds it to its preview,
    // grid and selection before init.
    MetadataEditBar* metadataEditBar() const { return m_metadataEditBar; }
    // A dock-latch shortcut while this window is the active one.
    void toggleLatch(int side);
    // The native window, known from the first show on.
    QWindow* shownWindowHandle() const { return m_windowHandle; }
    bool defaultPlacement() const { return m_defaultPlacement; }

signals:
    void rotateSelectedLeft();
    void rotateSelectedRight();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onSecondaryTopDockChanged(bool secondaryTopDock);
    void onSecondaryBottomDockChanged(bool secondaryBottomDock);
    void onSecondaryLeftDockChanged(bool secondaryLeftDock);
    void onSecondaryRightDockChanged(bool secondaryRightDock);
    void onConfigurationWasReset();

private:
    void restoreWindowGeometry();
    void saveWindowGeometry();
    void updateMinimumSize();
    void takeFilmstrip();
    void returnFilmstrip();
    void borrowPanels(int side);
    void returnPanels(int side);
    void sideDockChanged(int side, bool on);
    void placeOnOtherScreen();
    void setLatchButtonVisible(int side, bool visible);
    void filmstripFollowsScreen();
    void takePreview();
    void hideUnlessShownAgain();

    QPointer<QWindow> m_windowHandle;
    SecondaryWindowHost* m_host = nullptr;
    QPointer<WindowConfiguration> m_configuration;
    QPointer<PanelMaster> m_panels;
    QWidget* m_centre = nullptr;
    QStackedLayout* m_centreLayout = nullptr;
    MetadataEditBar* m_metadataEditBar = nullptr;
    bool m_defaultPlacement = false;
    QPointer<QWidget> m_filmstrip;
    QMap<int, QWidget*> m_borrowedPanels;
    // The late hide after leaving full screen; stopped when the display
    // comes back on before it fires, so it never hides what was lent again.
    QTimer* m_hideTimer = nullptr;
};
