/*
 * Sorts registered panels into the corner groups of a left and a right dock. It keeps the
 * registered panels, the order wanted for the corners and the order in effect. Adding a panel or
 * setting a new order updates these and then calls placePanels(), which works out the order in
 * effect afresh and refills the groups from it. A wanted order may name panels that are not
 * registered yet; they take their place once added.
 */
#include "PanelMaster.h"

#include "ControlPanel.h"
#include "Dock.h"
#include "LogToConsole.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "WorkspacePresetManager.h"

#include <QSet>

PanelMaster::PanelMaster(DockMaster* dockMaster, QAction* customizeWorkspacesAction, QObject* parent)
    : QObject(parent), m_dockMaster(dockMaster), m_customizeWorkspaces(customizeWorkspacesAction)
{
    const struct
    {
        DockSide side;
        const char* name;
        DockCorner top;
        DockCorner bottom;
        double topShare;
    } sides[] = {{DockSide::DockLeft, "Left", DockTopLeft, DockBottomLeft, 0.25},
                 {DockSide::DockRight, "Right", DockTopRight, DockBottomRight, 0.75}};
    for (const auto& entry : sides) {
        const QString displayName = dockMaster->displayName() + QLatin1Char(' ') +
                                    (entry.side == DockSide::DockLeft ? tr("Left") : tr("Right"));
        // The identifier uses the untranslated side name, so it does not change with the language
        // as the display name does.
        auto* dock = new PanelDock(dockMaster->identifier() + QLatin1String(entry.name), displayName,
                                   dockMaster->dock(entry.side));
        dock->setObjectName(QStringLiteral("Panels"));
        PanelGroupSplitter* splitter = dock->splitter();
        splitter->setRightSide(entry.side == DockSide::DockRight);
        splitter->setTopShare(entry.topShare);
        for (PanelGroup* group : {splitter->topGroup(), splitter->bottomGroup()}) {
            group->setCustomizeAction(customizeWorkspacesAction);
            group->updateScrollbarSide();
        }
        m_groups.insert(entry.top, splitter->topGroup());
        m_groups.insert(entry.bottom, splitter->bottomGroup());
        dockMaster->setDockWidget(entry.side, dock);
        m_docks.insert(int(entry.side), dock);
    }
}

PanelMaster::~PanelMaster() = default;

int PanelMaster::sideOfCorner(int corner)
{
    // Whatever is not a left corner counts as right, DockNone included, so pass a real corner.
    return corner == DockTopLeft || corner == DockBottomLeft ? int(DockSide::DockLeft) : int(DockSide::DockRight);
}

void PanelMaster::addPanel(ControlPanel* panel, DockCorner corner)
{
    if (!panel || m_registered.contains(panel))
        return;
    // Orders refer to panels by identifier alone, so a second panel with the same one could not be
    // told apart.
    if (this->panel(panel->identifier())) {
        LogToConsole(QStringLiteral("PanelMaster: a panel \"%1\" is registered already; the second is refused")
                         .arg(panel->identifier()));
        return;
    }
    m_registered.append(panel);
    // The given corner is a fallback: if the desired order names the panel elsewhere,
    // placePanels() moves it there.
    m_current[corner].append(panel->identifier());
    placePanels();
}

ControlPanel* PanelMaster::panel(const QString& identifier) const
{
    for (ControlPanel* candidate : m_registered)
        if (candidate->identifier() == identifier)
            return candidate;
    return nullptr;
}

QStringList PanelMaster::panelOrder(int corner, bool desired) const
{
    if (desired)
        return corner == DockNone ? QStringList() : m_desired.value(corner);
    return m_current.value(corner);
}

void PanelMaster::setDesiredOrder(const QMap<int, QStringList>& order)
{
    // An empty map keeps the previous wishes but still places the panels and emits. Otherwise
    // corners left out get an empty list, and panels they used to name stay where they are unless
    // named elsewhere.
    if (!order.isEmpty()) {
        QMap<int, QStringList> replaced = order;
        for (auto it = m_desired.cbegin(); it != m_desired.cend(); ++it)
            if (!replaced.contains(it.key()))
                replaced.insert(it.key(), QStringList());
        m_desired = replaced;
    }
    placePanels();
    emit panelOrderChanged();
}

// Takes the desired order first, then the rest. Say a, b, c are at top left; c is desired there,
// and a and an unregistered x at bottom right. The result is c, b at top left and a at bottom
// right.
void PanelMaster::placePanels()
{
    QMap<int, QStringList> placed;
    QSet<QString> taken;
    for (const DockCorner corner : allDockCorners()) {
        for (const QString& identifier : m_desired.value(corner)) {
            // A panel named twice goes to the first place found; one that is not registered is
            // skipped but stays in m_desired.
            if (panel(identifier) && !taken.contains(identifier)) {
                placed[corner].append(identifier);
                taken.insert(identifier);
            }
        }
    }
    // Panels no desired order names stay in their corner, after the others.
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it) {
        // These entries came in through addPanel(), so panel() finds them and its result can be
        // dereferenced below.
        for (const QString& identifier : it.value()) {
            if (!taken.contains(identifier)) {
                placed[it.key()].append(identifier);
                taken.insert(identifier);
            }
        }
    }
    m_current = placed;

    // Out of every group first, so that a panel moving between corners is
    // never in two groups.
    for (PanelGroup* group : qAsConst(m_groups)) {
        for (const QString& identifier : group->panelIdentifiers())
            group->removePanel(identifier);
    }
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        PanelGroup* group = it.value();
        const QStringList identifiers = m_current.value(it.key());
        for (const QString& identifier : identifiers) {
            ControlPanel* shown = panel(identifier);
            shown->setParent(group->contentsWidget());
            group->addPanel(shown);
        }
        group->updateScrollbarSide();
    }
    for (const QString& identifier : m_current.value(DockNone))
        panel(identifier)->hide();
    // A dock shows when one of its corners holds a panel: with panels at bottom right alone, the
    // right dock shows and the left one hides.
    for (auto it = m_docks.cbegin(); it != m_docks.cend(); ++it) {
        bool holdsPanels = false;
        for (const DockCorner corner : allDockCorners())
            if (sideOfCorner(corner) == it.key() && !m_current.value(corner).isEmpty())
                holdsPanels = true;
        m_dockMaster->setDockVisible(DockSide(it.key()), holdsPanels);
    }
}

PanelGroupSplitter* PanelMaster::groupSplitter(int side) const
{
    PanelDock* dock = m_docks.value(side);
    return dock ? dock->splitter() : nullptr;
}

void PanelMaster::resetSplitters()
{
    for (PanelDock* dock : qAsConst(m_docks))
        dock->splitter()->reset();
}

WorkspacePresetManager* PanelMaster::workspacePresetManager() const
{
    return m_workspaces;
}

void PanelMaster::setWorkspacePresetManager(WorkspacePresetManager* manager)
{
    // The first manager stays; null and later ones are ignored. The groups were made in the
    // constructor, so none of them misses it.
    if (m_workspaces || !manager)
        return;
    m_workspaces = manager;
    for (PanelGroup* group : qAsConst(m_groups))
        group->setWorkspaceManager(manager);
}
