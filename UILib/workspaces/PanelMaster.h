#pragma once

#include "DockMaster.h"
#include "DockTypes.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class ControlPanel;
class PanelDock;
class PanelGroup;
class PanelGroupSplitter;
class QAction;
class QTimer;
class WorkspacePresetManager;

// A panel layout: per location (a DockCorner value) the panel identifiers in
// display order.
using PanelLayout = QMap<int, QStringList>;

// The side panels of one window: every panel is registered under its
// identifier with a default location, one of the four dock corners (the top or
// bottom panel group of the left or right panel dock) or DockNone (hidden).
// The stored layout is restored once every panel is registered, brought up to
// date for panels that earlier layouts did not know, and written back when the
// window closes or a whole layout is applied. The object name
// ("PanelMaster-MainWindow") is the settings group.
class PanelMaster : public QObject
{
    Q_OBJECT

public:
    // Fills the left and right docks of the dock master with the panel
    // groups. The action opens the workspace preferences (not owned).
    PanelMaster(DockMaster* dockMaster, QAction* customizeWorkspacesAction, QObject* parent = nullptr);
    ~PanelMaster() override;

    DockMaster* dockMaster() const { return m_dockMaster; }
    QAction* customizeWorkspacesAction() const { return m_customizeWorkspaces; }

    // Registers the panel with its default location, last there or before
    // the panel named. It is placed by deployPanels, or at once when the
    // layout is deployed already. A second panel under a taken identifier is
    // refused (and logged).
    void addPanel(ControlPanel* panel, DockCorner location, const QString& before = QString());
    // The widget a panel of the location is created under; null for DockNone.
    QWidget* panelContainer(int location) const;
    // The registered panel of the identifier, or null.
    ControlPanel* panel(const QString& identifier) const;
    // defaults: the registration order of the location; otherwise its group's
    // present order (DockNone: the registered panels in no group, by
    // identifier, and no default order).
    QStringList panelIdentifiers(int location, bool defaults) const;
    // Applies a whole layout; an empty one brings back the default order.
    // A panel the layout leaves out is hidden; one named twice goes to its
    // first location; unknown identifiers are skipped. Saves, then emits
    // panelOrderChanged.
    void setPanelOrder(const PanelLayout& layout);

    // Restores the stored layout (with the migration of earlier layouts),
    // then gives a left or right dock whose top group holds no available
    // panel wholly to its bottom group. Once, after every panel is added.
    void deployPanels();
    bool isDeployed() const { return m_deployed; }
    // Panels added after the deploy wait out of sight, and the stored layout
    // is left as it is, until placeHeldPanels puts them where that layout
    // (or, for panels it does not know, their default location) says.
    void holdLatePanels();
    // Keeps a place in a location's default order for a panel added later.
    void reserveDefaultPlace(const QString& identifier, DockCorner location);
    // Where each panel, held or still to come, will be placed, from one
    // read of the stored layout and by the rules the restore follows; a
    // panel missing from the map (hidden, or with no default) goes nowhere.
    QHash<QString, int> places() const;
    // moreToCome: the panels added after this are held and placed by the
    // next call, and the stored layout is still left as it is.
    void placeHeldPanels(bool moreToCome = false);
    bool isHoldingLatePanels() const { return m_holdingLate; }
    // Writes the layout and lets every panel store its state; the window
    // calls it when it closes.
    void aboutToClose();
    void savePanelOrder();

    int scrollbarPosition() const { return m_scrollbarPosition; }
    void setScrollbarPosition(int position);

    // The splitter of the left or right panel dock; null for other sides.
    PanelGroupSplitter* groupSplitter(int side) const;
    // The panel group of a location; null for DockNone.
    PanelGroup* group(int location) const { return m_groups.value(location); }
    PanelDock* panelDock(int side) const { return m_docks.value(side); }
    // Lends a side's panel dock to the secondary window: null when the side
    // has none or it is lent already. Given back by returnPanelDock.
    PanelDock* takePanelDock(DockSide side);
    void returnPanelDock(DockSide side);
    bool isPanelDockTaken(DockSide side) const { return m_takenSides.contains(side); }
    // Both splitters start over: all panels shown, no solo mode, no chosen
    // position, the top group fitted to its panels.
    void resetSplitters();
    void refitSplitters();
    // Collapses the panel, animated, when it is registered and expanded.
    void collapsePanel(const QString& identifier);
    // Kept for the panel groups; the first manager handed over stays.
    void setWorkspacePresetManager(WorkspacePresetManager* manager);
    WorkspacePresetManager* workspacePresetManager() const;

    // Flashes the panel's header (seven steps, 350 ms apart) with the others
    // being introduced.
    void introducePanel(const QString& identifier);
    QStringList introducedPanels() const { return m_introduced; }
    QTimer* introductionTimer() const { return m_introductionTimer; }

signals:
    void panelOrderChanged();

private slots:
    void navigationRequested(DockCorner corner, bool dismissOnHover);
    void minimumLayoutWidthChanged(int minimumLayoutWidth);
    void onPanelExpandedChanged(bool expanded, const QString& panelIdentifier);
    void onDockOpen();
    void introductionTimeout();

private:
    static int sideOfLocation(int location);
    // migrate: bring an earlier version's stored lists up to date first.
    void restorePanelOrder(bool migrate);
    // The stored lists by location, uncleaned; hidden gets the hidden list.
    PanelLayout storedLayout(QStringList* hidden) const;
    void applyPanelOrder(const PanelLayout& layout);
    // The first location keeps a panel named twice; unknown names go
    // unless registeredOnly is false.
    PanelLayout cleaned(const PanelLayout& layout, bool registeredOnly = true) const;
    // Where the stored layout puts every panel: its first stored location,
    // none when hidden, else its default location after the stored ones.
    // registeredOnly: leave out panels not registered yet.
    PanelLayout resolvedLayout(const PanelLayout& stored, const QStringList& hidden, bool registeredOnly) const;
    void migrateStoredLists();
    void loadScrollbarPosition();
    void saveScrollbarPosition() const;
    void updateDockVisibility();
    DockSide senderSide() const;

    DockMaster* m_dockMaster;
    QAction* m_customizeWorkspaces;
    QMap<int, PanelDock*> m_docks;        // by dock side
    QMap<int, PanelGroup*> m_groups;      // by location
    QMap<QString, ControlPanel*> m_panels; // by identifier
    PanelLayout m_defaultOrder;
    QSet<DockSide> m_takenSides;
    QMap<int, QString> m_autoLatchedBy;   // by dock side
    int m_scrollbarPosition = 0;
    QTimer* m_introductionTimer;
    int m_introductionStep = -1;
    QStringList m_introduced;
    bool m_deployed = false;
    bool m_holdingLate = false;
    QPointer<WorkspacePresetManager> m_workspaces;
};
