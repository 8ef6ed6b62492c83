/*
 * Builds a strip of exclusive tool buttons and a Show Mask button, and keeps the checked button in
 * step with the current tool. A click checks its button and emits toolClicked, but the current
 * tool changes only in setTool, which then emits drawingToolChanged. The event filter on the
 * buttons catches right clicks and Shift clicks and opens brush presets or mask actions instead.
 * The Show Mask button mirrors an action that setShowMaskAction links to it.
 */
#include "DrawingTool.h"

#include "BrushManager.h"
#include "BrushPreset.h"
#include "BrushPresetManager.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>

// The table is indexed by the enum value, so its order must follow DrawingToolType from 0 to
// LassoTool. The texts are only marked here and translated at each call; a number outside the
// range gives an empty string.
QString DrawingTool::toolText(int tool)
{
    static const char* const texts[] = { QT_TR_NOOP("Brush"),           QT_TR_NOOP("Eraser"),
                                         QT_TR_NOOP("Radial"),          QT_TR_NOOP("Planar"),
                                         QT_TR_NOOP("Half Planar"),     QT_TR_NOOP("Polygon Include"),
                                         QT_TR_NOOP("Polygon Exclude"), QT_TR_NOOP("Marker Include"),
                                         QT_TR_NOOP("Marker Exclude"),  QT_TR_NOOP("Marker Border"),
                                         QT_TR_NOOP("Difference"),      QT_TR_NOOP("Lasso") };
    return tool >= 0 && tool <= LassoTool ? tr(texts[tool]) : QString();
}

DrawingTool::DrawingTool(BrushPresetManager* brushPresets, QWidget* parent)
    : FloatingTool(parent), presets(brushPresets)
{
    setObjectName(QStringLiteral("DrawingTool"));
    group = new QActionGroup(this);
    group->setExclusive(true);
    // The loop relies on the enum values 0 to 9 being contiguous. The difference brush is
    // optional, so a tool's place in the strip can differ from its number: without it, LassoTool
    // (11) sits at index 10.
    for (int t = BrushTool; t <= MarkerBorderTool; ++t)
        shown << t;
    if (QSettings().value(QStringLiteral("Debug/ShowDifferenceBrush"), false).toBool())
        shown << DifferenceTool;
    shown << LassoTool;
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int t : qAsConst(shown)) {
        auto* action = new QAction(toolIcon(t), toolText(t), group);
        action->setToolTip(toolText(t));
        action->setCheckable(true);
        // The tool number travels with the action; the click handler, setTool and the event filter
        // read it back.
        action->setData(t);
        action->setProperty("isDrawingTool", true);
        // The brush is the tool at start: its button shows it chosen.
        action->setChecked(t == current);
        auto* button = new QToolButton(bar);
        button->setDefaultAction(action);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(28, 28);
        button->setProperty("FilterButton", true);
        button->installEventFilter(this);
        row->addWidget(button);
        buttons << button;
    }
    // The group's triggered signal comes from user activation and not from setChecked, so setTool
    // does not echo back as toolClicked.
    connect(group, &QActionGroup::triggered, this,
            [this](QAction* action) { emit toolClicked(DrawingToolType(action->data().toInt())); });
    row->addSpacing(16);
    maskButton = new QToolButton(bar);
    // This action stays out of the exclusive group, so showing the mask does not uncheck the tool.
    // Its data 0 equals BrushTool, so isDrawingTool is what tells the two apart.
    auto* own = new QAction(tr("Show Mask"), maskButton);
    own->setCheckable(true);
    own->setProperty("isDrawingTool", false);
    own->setData(0);
    own->setToolTip(tr("Show Mask"));
    maskButton->setDefaultAction(own);
    maskButton->setFixedSize(28, 28);
    maskButton->setPopupMode(QToolButton::InstantPopup);
    maskButton->setAutoRaise(true);
    maskButton->setProperty("MenuIndicator", false);
    maskButton->setProperty("FilterButton", true);
    maskButton->installEventFilter(this);
    row->addWidget(maskButton);
    setWidget(bar);
}

QToolButton* DrawingTool::toolButton(int tool) const
{
    // shown and buttons are filled in the same order, so an index into one fits the other. A tool
    // that is not in the strip gives null.
    const int i = shown.indexOf(tool);
    return i >= 0 ? buttons.value(i) : nullptr;
}

void DrawingTool::setTool(DrawingTool::DrawingToolType tool)
{
    // Setting the same tool again emits nothing, which also ends any round trip between host and
    // palette.
    if (tool == current)
        return;
    const DrawingToolType previous = current;
    // Stored before the signal, so a listener that asks tool() gets the new one.
    current = tool;
    for (QAction* action : group->actions())
        if (action->data().toInt() == tool && !action->isChecked())
            action->setChecked(true);
    emit drawingToolChanged(tool, previous);
}

void DrawingTool::setShowMaskAction(QAction* action, const QList<QAction*>& actions, const QSize& iconSize)
{
    if (!action)
        return;
    // Without this, a click after a relink would still trigger the former action as well.
    for (const QMetaObject::Connection& link : std::as_const(showMaskLinks))
        disconnect(link);
    linkedShowMask = action;
    maskActions = actions;
    maskButton->setIconSize(iconSize);
    // The state is copied once by hand, because toggled reports later changes only.
    maskButton->defaultAction()->setChecked(action->isChecked());
    // A click triggers the linked action, and its toggled signal sets the button's own action.
    // setChecked with an unchanged value emits nothing, so this does not loop.
    showMaskLinks = {connect(action, &QAction::toggled, maskButton->defaultAction(), &QAction::setChecked),
                     connect(maskButton, &QToolButton::clicked, action, [action] { action->trigger(); })};
}

void DrawingTool::setShowMaskIcon(const QIcon& icon)
{
    maskButton->defaultAction()->setIcon(icon);
}

void DrawingTool::showPresetMenu(bool erasers, const QPoint& at)
{
    if (!presets)
        return;
    // The manager's presets are gathered in scratch and passed on with the kind wanted. scratch is
    // declared first, so it outlives the popup that may show its actions.
    QMenu scratch;
    presets->addActionsTo(scratch);
    QMenu menu;
    BrushManager::addPresetsOfKind(menu, scratch.actions(), erasers);
    if (!menu.actions().isEmpty())
        menu.exec(at);
}

bool DrawingTool::eventFilter(QObject* object, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(object);
    if (button && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Shift with the left button counts as a right click.
        const bool menuClick = mouse->button() == Qt::RightButton
            || (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier));
        if (menuClick) {
            QAction* action = button->defaultAction();
            if (action && action->property("isDrawingTool").toBool()) {
                const int tool = action->data().toInt();
                // Just these two tools have presets; the flag picks between brushes and erasers.
                if (tool == BrushTool || tool == EraserTool)
                    showPresetMenu(tool == EraserTool, mouse->globalPos());
            } else if (button == maskButton && !maskActions.isEmpty()) {
                QMenu menu;
                menu.addActions(maskActions);
                menu.exec(mouse->globalPos());
            }
            // The release is swallowed even where no menu opens, so such a click does not choose a
            // tool.
            return true;
        }
    }
    return FloatingTool::eventFilter(object, event);
}
