#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QWindow>

#include <functional>

class DockMaster;
class MetadataEditBar;
class PanelMaster;
class QStackedLayout;
class WindowConfiguration;

// The window of the secondary display. Its centre shows the second preview;
// its side docks borrow the main window's left and right panel docks, and
// its bottom dock the main window's filmstrip, each living in one window at a
// time and going back when its dock is switched off or the display is. The
// main window keeps it for its whole life and hides it rather than
// destroying it.
class SecondaryWindow : public QMainWindow
{
    Q_OBJECT

public:
    SecondaryWindow(WindowConfiguration* configuration, PanelMaster* panels, QWidget* parent = nullptr);
    ~SecondaryWindow() override;

    DockMaster* dockMaster = nullptr;

    // How the main window lends and takes back its filmstrip; without them
    // the bottom dock stays empty (logged).
    void setFilmstripHooks(std::function<QWidget*()> take, std::function<void()> restore);
    // The preview shown in the centre.
    void setPreview(QWidget* preview);
    QWidget* preview() const { return m_preview; }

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

    QPointer<QWindow> m_windowHandle;
    QPointer<WindowConfiguration> m_configuration;
    QPointer<PanelMaster> m_panels;
    QWidget* m_centre = nullptr;
    QStackedLayout* m_centreLayout = nullptr;
    MetadataEditBar* m_metadataEditBar = nullptr;
    QPointer<QWidget> m_preview;
    bool m_defaultPlacement = false;
    QPointer<QWidget> m_filmstrip;
    QMap<int, QWidget*> m_borrowedPanels;
    std::function<QWidget*()> m_takeFilmstrip;
    std::function<void()> m_restoreFilmstrip;
};
