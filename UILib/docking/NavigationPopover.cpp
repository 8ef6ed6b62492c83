/*
 * Builds a two-column popup of panel and workspace rows and records which panel was picked. Rows
 * carry their identifier or uuid as a property, which the click handlers read back. Keys and wheel
 * change one rotation value, from which the panel rows are laid out again; a deferred pass then
 * works out which row lies under the pointer. A choice ends in hiding the popup, after which the
 * caller reads the selected identifier.
 */
#include "NavigationPopover.h"

#include "ClickableLabel.h"
#include "ControlPanel.h"
#include "NavigationWorkspaces.h"
#include "PanelGroup.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Wheel steps that add up to one row; smaller amounts wait in the accumulator.
constexpr int kStepsPerRow = 20;
// For this long after showing, leaving the popover does not close it.
constexpr int kGraceMs = 250;

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    return line;
}

QVBoxLayout* flatColumn()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("Padding", true);
    label->setEnabled(false);
    return label;
}

// Style sheet rules that select on a dynamic property are not evaluated again when it changes;
// unpolishing and polishing forces that.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

NavigationPopover::NavigationPopover(PanelGroup* group, const QList<ControlPanel*>& panels)
    : Popover(group), group_(group), panels_(panels), wheelTimer_(new QTimer(this)), graceTimer_(new QTimer(this))
{
    setProperty("NavigationPopover", true);
    setMouseTracking(true);
    wheelTimer_->setSingleShot(true);
    // Fires on the next turn of the event loop, so wheel events that arrive together cause one new
    // layout.
    wheelTimer_->setInterval(0);
    connect(wheelTimer_, &QTimer::timeout, this, &NavigationPopover::applyWheel);
    graceTimer_->setSingleShot(true);
    graceTimer_->setInterval(kGraceMs);

    int left = 0, top = 0, right = 0, bottom = 0;
    // The side margins are taken off the popover, letting the rows reach its edges, and given to
    // the button row below instead.
    popoverLayout()->getContentsMargins(&left, &top, &right, &bottom);
    popoverLayout()->setContentsMargins(0, top, 0, bottom);

    auto* content = new QWidget(this);
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(4);
    setWidget(content);

    QVBoxLayout* panelsColumn = flatColumn();
    panelsColumn->addWidget(title(tr("Panels"), content));
    panelsColumn->addSpacing(4);
    panelsColumn->addWidget(divider(content));
    panelsColumn->addSpacing(4);
    rowsHolder_ = new QWidget(content);
    auto* rows = new QVBoxLayout(rowsHolder_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    panelsColumn->addWidget(rowsHolder_);
    for (ControlPanel* panel : panels_) {
        panelsById_.insert(panel->identifier(), panel);
        ClickableLabel* row = makeRow(panel->displayName());
        // The identifier property is what a click or Return reports; the displayed text is never
        // used to find the panel.
        row->setObjectName(panel->identifier());
        row->setProperty("identifier", panel->identifier());
        panelLabels_.append(row);
        connect(row, &ClickableLabel::clicked, this, &NavigationPopover::onPanelClicked);
    }
    layoutPanelRows();
    panelsColumn->addStretch();
    panelsColumn->addSpacing(4);
    panelsColumn->addWidget(divider(content));
    panelsColumn->addSpacing(4);

    QVBoxLayout* workspacesColumn = flatColumn();
    workspacesColumn->addWidget(title(tr("Workspaces"), content));
    workspacesColumn->addSpacing(4);
    workspacesColumn->addWidget(divider(content));
    workspacesColumn->addSpacing(4);
    // Without a group or a workspace manager the column keeps its title and dividers but has no
    // rows.
    if (NavigationWorkspaces* workspaces = group ? group->workspaceManager() : nullptr) {
        for (const NavigationWorkspaces::Workspace& workspace : workspaces->navigationWorkspaces()) {
            ClickableLabel* row = makeRow(workspace.name);
            row->setObjectName(workspace.name);
            row->setProperty("uuid", workspace.uuid);
            row->setProperty("Link", workspace.current);
            workspaceLabels_.append(row);
            connect(row, &ClickableLabel::clicked, this, &NavigationPopover::onWorkspaceClicked);
            workspacesColumn->addWidget(row);
        }
    }
    workspacesColumn->addStretch();
    workspacesColumn->addSpacing(4);
    workspacesColumn->addWidget(divider(content));
    workspacesColumn->addSpacing(4);

    // The columns are mirrored for a group on the right, so the panel rows lie at the popover's
    // right edge there; offsets() mirrors its x value to match.
    const bool onRight = group && group->isOnRightSide();
    if (onRight) {
        columns->addLayout(workspacesColumn);
        columns->addLayout(panelsColumn);
    } else {
        columns->addLayout(panelsColumn);
        columns->addLayout(workspacesColumn);
    }

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(left, 0, right, 0);
    buttonRow->setSpacing(0);
    buttonRow->addStretch();
    actionButton_ = new QToolButton(content);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setFixedSize(22, 22);
    actionButton_->setIconSize(QSize(20, 20));
    actionButton_->setPopupMode(QToolButton::InstantPopup);
    actionButton_->setAutoRaise(true);
    actionButton_->setProperty("MenuIndicator", false);
    actionButton_->setFocusPolicy(Qt::ClickFocus);
    QIcon gear;
    gear.addFile(QStringLiteral("res:gear_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    gear.addFile(QStringLiteral("res:gear_active.png"), QSize(), QIcon::Active, QIcon::Off);
    actionButton_->setIcon(gear);
    auto* menu = new QMenu(actionButton_);
    menu->setObjectName(QStringLiteral("actionMenu"));
    menu->setToolTipsVisible(true);
    if (group)
        group->populateMenu(menu);
    // Picking a menu entry also ends the popover, with no panel selected.
    connect(menu, &QMenu::triggered, this, [this] { hide(); });
    actionButton_->setMenu(menu);
    buttonRow->addWidget(actionButton_);

    auto* spacerRow = new QHBoxLayout;
    spacerRow->setContentsMargins(0, 0, 0, 0);
    spacerRow->setSpacing(0);
    // As tall as the fixed button in the other column, so that the lower dividers of both columns
    // line up.
    spacerRow->addSpacerItem(new QSpacerItem(0, 22));

    if (onRight) {
        panelsColumn->addLayout(buttonRow);
        workspacesColumn->addLayout(spacerRow);
    } else {
        panelsColumn->addLayout(spacerRow);
        workspacesColumn->addLayout(buttonRow);
    }
}

ClickableLabel* NavigationPopover::makeRow(const QString& text)
{
    // The popover is only the first parent; adding the row to a column moves it into the content.
    // The event filter is what notices the pointer entering and leaving.
    auto* row = new ClickableLabel(text, this);
    row->setProperty("Padding", true);
    row->setProperty("Hover", false);
    row->setMouseTracking(true);
    row->installEventFilter(this);
    return row;
}

QPoint NavigationPopover::offsets(int popoverWidth, int index, bool onRightSide)
{
    // With a width of 300 and index 2, x is 110 on the left side and -110 on the right, and y is
    // -90: each further row lifts the popover by 20.
    const int half = popoverWidth / 2;
    return QPoint(onRightSide ? 40 - half : half - 40, -20 * index - 50);
}

int NavigationPopover::wheelSteps(int delta, int scrollLines)
{
    // A delta of 120 with three lines gives 360 / 18 = 20 steps. A delta that is no multiple of
    // 40, such as 15, gives 5 whatever the line setting. Division drops the remainder, so a delta
    // of 2 adds nothing.
    return delta % 40 == 0 ? delta * scrollLines / 18 : delta / 3;
}

void NavigationPopover::execAt(const QRect& anchor, int index, bool dismissOnHover)
{
    dismissOnHover_ = dismissOnHover;
    // The size must be settled first, as the offsets are worked out from the width.
    updateSize();
    const QPoint offset = offsets(width(), index, group_ && group_->isOnRightSide());
    exec(anchor, offset.x(), offset.y());
}

void NavigationPopover::layoutPanelRows()
{
    // Takes the rows out and adds them again in rotated order; panelLabels_ itself keeps the
    // panels' order.
    auto* rows = static_cast<QVBoxLayout*>(rowsHolder_->layout());
    for (ClickableLabel* row : qAsConst(panelLabels_))
        rows->removeWidget(row);
    const int count = panelLabels_.size();
    for (int j = 0; j < count; ++j) {
        // The second modulo keeps the index from going negative. With five rows and rotation 1,
        // place 0 gets (-1 + 5) % 5 = row 4, so the last row comes first and the others move down
        // one.
        const int index = ((j - rotation_) % count + count) % count;
        ClickableLabel* row = panelLabels_.at(index);
        row->setParent(rowsHolder_);
        rows->addWidget(row);
        // A change of parent hides a widget, so the row has to be shown again.
        row->show();
    }
}

void NavigationPopover::scrollRows(int rows)
{
    const int count = panelLabels_.size();
    if (count < 1)
        return;
    // Kept within 0 to count - 1: with five rows, one step back from 0 gives 4. The check above
    // keeps the modulo from dividing by zero.
    rotation_ = ((rotation_ + rows) % count + count) % count;
    layoutPanelRows();
    // Deferred, so that the rows have their new geometry before they are compared with the
    // pointer.
    QTimer::singleShot(0, this, &NavigationPopover::updateActive);
}

void NavigationPopover::updateActive()
{
    const QPoint pointer = QCursor::pos();
    QList<ClickableLabel*> rows = panelLabels_;
    rows += workspaceLabels_;
    for (ClickableLabel* row : qAsConst(rows)) {
        // Compares geometry instead of relying on enter events, because a rotation moves rows
        // under a pointer that rests. Only rows whose state changed are polished again.
        const bool over = QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(pointer);
        if (over != row->property("Hover").toBool()) {
            row->setProperty("Hover", over);
            repolish(row);
        }
    }
}

void NavigationPopover::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Asks for the pointer's place directly rather than trusting the Hover property, which is
        // updated late. With no panel row there, the popover still hides, without a new selection.
        for (ClickableLabel* row : qAsConst(panelLabels_)) {
            if (QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(QCursor::pos())) {
                selectedIdentifier_ = row->property("identifier").toString();
                break;
            }
        }
        hide();
        break;
    case Qt::Key_Up:
        // A positive rotation moves the rows down, which brings the row above under the pointer.
        scrollRows(1);
        break;
    case Qt::Key_Down:
        scrollRows(-1);
        break;
    default:
        break;
    }
    Popover::keyPressEvent(event);
}

void NavigationPopover::wheelEvent(QWheelEvent* event)
{
    // Accepted even when nothing scrolls, so the wheel does not go on to a widget behind.
    event->accept();
    if (event->modifiers() != Qt::NoModifier)
        return;
    bool overPanels = false;
    for (const ClickableLabel* row : qAsConst(panelLabels_))
        overPanels = overPanels || row->property("Hover").toBool();
    if (!overPanels)
        return;
    const QPoint angle = event->angleDelta();
    // The larger axis counts, so a sideways wheel rotates the rows too.
    const int delta = std::abs(angle.y()) > std::abs(angle.x()) ? angle.y() : angle.x();
    const int steps = wheelSteps(delta, QApplication::wheelScrollLines());
    // Natural scrolling reaches us as already inverted deltas.
    wheelAccumulator_ += event->inverted() ? -steps : steps;
    if (!wheelTimer_->isActive())
        wheelTimer_->start();
}

void NavigationPopover::applyWheel()
{
    if (wheelAccumulator_ > -kStepsPerRow && wheelAccumulator_ < kStepsPerRow)
        return;
    // Whole rows are used up and the rest is kept with its sign: 50 steps scroll two rows and
    // leave 10, -50 scroll two back and leave -10.
    scrollRows(wheelAccumulator_ / kStepsPerRow);
    wheelAccumulator_ %= kStepsPerRow;
}

bool NavigationPopover::eventFilter(QObject* watched, QEvent* event)
{
    // Deferred, so that a leave and the enter that follows it are judged by where the pointer ends
    // up.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && watched->isWidgetType())
        QTimer::singleShot(0, this, &NavigationPopover::updateActive);
    return Popover::eventFilter(watched, event);
}

void NavigationPopover::leaveEvent(QEvent* event)
{
    Popover::leaveEvent(event);
    // A popover that opens away from the pointer may be left at once; the grace time keeps it from
    // closing then.
    if (dismissOnHover_ && !graceTimer_->isActive())
        close();
}

void NavigationPopover::showEvent(QShowEvent* event)
{
    Popover::showEvent(event);
    graceTimer_->start();
    QTimer::singleShot(0, this, &NavigationPopover::updateActive);
}

void NavigationPopover::onPanelClicked()
{
    auto* row = qobject_cast<ClickableLabel*>(sender());
    if (!row)
        return;
    selectedIdentifier_ = row->property("identifier").toString();
    hide();
}

void NavigationPopover::onWorkspaceClicked()
{
    auto* row = qobject_cast<ClickableLabel*>(sender());
    NavigationWorkspaces* workspaces = group_ ? group_->workspaceManager() : nullptr;
    if (!row || !workspaces)
        return;
    // A workspace that is gone leaves the popover open. The selected identifier is not touched, so
    // no panel is jumped to.
    if (workspaces->applyNavigationWorkspace(row->property("uuid").toUuid()))
        hide();
}
