/*
 * Turns a selection's polygons and markers into a menu of exclusive, checkable actions under two
 * disabled headings. setSegmentation() rebuilds the menu and stores the chosen index without
 * emitting. Clicks arrive through the action group and hovers through the menu, and both handlers
 * find the entry by the "index" property of its action.
 */
#include "PolygonChooserWidget.h"

#include "CoordinatePolygon.h"
#include "HoverMenu.h"
#include "Picklist.h"
#include "SegmentationRegion.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PolygonChooserWidget::PolygonChooserWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PolygonChooserWidget"));
    actionGroup = new QActionGroup(this);
    actionGroup->setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    layout->addLayout(row);
    row->addWidget(new QLabel(tr("Active:"), this));
    button = new Picklist(this);
    button->setObjectName(QStringLiteral("polygonPicklist"));
    entries = new HoverMenu(button);
    connect(entries, &QMenu::hovered, this, &PolygonChooserWidget::onPolygonHovered);
    connect(entries, &HoverMenu::hoveringChanged, this, &PolygonChooserWidget::onHoveringChanged);
    button->setMenu(entries);
    row->addWidget(button);
    row->addStretch(1);
    connect(actionGroup, &QActionGroup::triggered, this, &PolygonChooserWidget::onPolygonTriggered);
    setSegmentation(SegmentationRegion(), -1);
}

void PolygonChooserWidget::setSegmentation(const SegmentationRegion& region, int selectedIndex)
{
    const QList<CoordinatePolygon*>& list = region.polygons();
    const bool valid = selectedIndex >= 0 && selectedIndex < list.size();
    button->setFixedText(valid ? list.at(selectedIndex)->displayName() : tr("None"));
    button->setEnabled(!list.isEmpty());
    entries->clear();
    // Clearing the menu deletes only actions the menu owns. The entries belong to the action
    // group, so without this each rebuild would add to the old ones.
    for (QAction* action : actionGroup->actions()) {
        actionGroup->removeAction(action);
        delete action;
    }
    QList<QAction*> polygons;
    QList<QAction*> markers;
    for (int i = 0; i < list.size(); ++i) {
        // The group as parent also takes the action in, which makes the check mark exclusive and
        // sends its clicks to onPolygonTriggered().
        auto* action = new QAction(list.at(i)->detailedName(), actionGroup);
        action->setCheckable(true);
        action->setChecked(i == selectedIndex);
        // This is the place in the region's list, not in the menu: a marker, a polygon and a
        // marker appear in the menu as 1, 0, 2.
        action->setProperty("index", i);
        (list.at(i)->type() == CoordinatePolygon::MarkerType ? markers : polygons).append(action);
    }
    if (!polygons.isEmpty()) {
        entries->addAction(tr("Polygons"))->setEnabled(false);
        entries->addActions(polygons);
    }
    if (!polygons.isEmpty() && !markers.isEmpty())
        entries->addSeparator();
    if (!markers.isEmpty()) {
        entries->addAction(tr("Markers"))->setEnabled(false);
        entries->addActions(markers);
    }
    selected = selectedIndex;
}

void PolygonChooserWidget::onPolygonTriggered(QAction* action)
{
    const int i = action ? action->property("index").toInt() : -1;
    if (i == selected)
        return;
    selected = i;
    emit selectedIndexChanged(i);
}

void PolygonChooserWidget::onPolygonHovered(QAction* action)
{
    const QVariant index = action ? action->property("index") : QVariant();
    // An action without the property must stop here, as toInt() would make it entry 0.
    if (!index.isValid())
        return;
    emit overrideIndexChanged(index.toInt());
    emit popupInProgressChanged(true);
}

void PolygonChooserWidget::onHoveringChanged(bool hovering)
{
    emit popupInProgressChanged(hovering);
    // -1 withdraws the highlight asked for while hovering.
    if (!hovering)
        emit overrideIndexChanged(-1);
}
