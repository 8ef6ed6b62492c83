#include "PanelMaster.h"

#include "ControlPanel.h"
#include "PanelGroupSplitter.h"
#include "WorkspacePresetManager.h"

#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

PanelMaster::PanelMaster(DockMaster* dockMaster, QAction* customizeWorkspacesAction, QObject* parent)
    : QObject(parent), m_dockMaster(dockMaster), m_customizeWorkspaces(customizeWorkspacesAction)
{
    for (const DockMaster::DockSide side : {DockMaster::DockLeft, DockMaster::DockRight}) {
        auto* splitter = new PanelGroupSplitter(dockMaster->dock(side));
        splitter->setObjectName(QStringLiteral("PanelGroupSplitter-%1").arg(DockMaster::dockSideName(side)));
        const QList<DockMaster::DockCorner> corners =
            side == DockMaster::DockLeft
                ? QList<DockMaster::DockCorner>{DockMaster::DockTopLeft, DockMaster::DockBottomLeft}
                : QList<DockMaster::DockCorner>{DockMaster::DockTopRight, DockMaster::DockBottomRight};
        for (const DockMaster::DockCorner corner : corners) {
            auto* group = new QWidget;
            group->setObjectName(QStringLiteral("PanelGroup-%1").arg(DockMaster::dockCornerName(corner)));
            auto* layout = new QVBoxLayout(group);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addStretch(1);
            auto* scroll = new QScrollArea(splitter);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(group);
            splitter->addWidget(scroll);
            m_groupLayouts.insert(corner, layout);
        }
        dockMaster->setDockWidget(side, splitter);
        m_splitters.insert(side, splitter);
    }
}

PanelMaster::~PanelMaster() = default;

int PanelMaster::sideOfCorner(int corner)
{
    return corner == DockMaster::DockTopLeft || corner == DockMaster::DockBottomLeft ? DockMaster::DockLeft
                                                                                     : DockMaster::DockRight;
}

void PanelMaster::addPanel(ControlPanel* panel, DockMaster::DockCorner corner)
{
    if (!panel || m_registered.contains(panel))
        return;
    m_registered.append(panel);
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
        return corner == DockMaster::DockNone ? QStringList() : m_desired.value(corner);
    return m_current.value(corner);
}

void PanelMaster::setDesiredOrder(const QMap<int, QStringList>& order)
{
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

void PanelMaster::placePanels()
{
    QMap<int, QStringList> placed;
    QSet<QString> taken;
    for (const DockMaster::DockCorner corner : DockMaster::dockCorners()) {
        for (const QString& identifier : m_desired.value(corner)) {
            if (panel(identifier) && !taken.contains(identifier)) {
                placed[corner].append(identifier);
                taken.insert(identifier);
            }
        }
    }
    // Panels no desired order names stay in their corner, after the others.
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it) {
        for (const QString& identifier : it.value()) {
            if (!taken.contains(identifier)) {
                placed[it.key()].append(identifier);
                taken.insert(identifier);
            }
        }
    }
    m_current = placed;

    for (QVBoxLayout* layout : qAsConst(m_groupLayouts))
        for (ControlPanel* registered : qAsConst(m_registered))
            layout->removeWidget(registered);
    for (auto it = m_groupLayouts.cbegin(); it != m_groupLayouts.cend(); ++it) {
        QVBoxLayout* layout = it.value();
        const QStringList identifiers = m_current.value(it.key());
        for (int index = 0; index < identifiers.size(); ++index) {
            ControlPanel* shown = panel(identifiers.at(index));
            layout->insertWidget(index, shown);
            shown->show();
        }
    }
    for (const QString& identifier : m_current.value(DockMaster::DockNone)) {
        ControlPanel* unplaced = panel(identifier);
        unplaced->hide();
    }
    for (auto it = m_splitters.cbegin(); it != m_splitters.cend(); ++it) {
        bool holdsPanels = false;
        for (const DockMaster::DockCorner corner : DockMaster::dockCorners())
            if (sideOfCorner(corner) == it.key() && !m_current.value(corner).isEmpty())
                holdsPanels = true;
        m_dockMaster->setDockVisible(static_cast<DockMaster::DockSide>(it.key()), holdsPanels);
    }
}

PanelGroupSplitter* PanelMaster::groupSplitter(int side) const
{
    return m_splitters.value(side);
}

void PanelMaster::resetSplitters()
{
    for (PanelGroupSplitter* splitter : qAsConst(m_splitters)) {
        splitter->setSizes({1, 1});
        splitter->preferredPosition = -1;
    }
}

WorkspacePresetManager* PanelMaster::workspacePresetManager() const
{
    return m_workspaces;
}

void PanelMaster::setWorkspacePresetManager(WorkspacePresetManager* manager)
{
    if (!m_workspaces && manager)
        m_workspaces = manager;
}
