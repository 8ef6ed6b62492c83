/*
 * Ties an exclusive group of tool actions to panes shown one at a time in the panel's content
 * holder. A click reaches triggered, which swaps the panes and expands or collapses the panel; the
 * panel's own expansion and animation signals then bring the checked action, the group and the
 * pane into step. currentIndex_ names the chosen tool's pane, or is -1 for none, and on a collapse
 * it keeps its value until the slide ends.
 */
#include "ToolbarControlPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QToolBar>

ToolbarControlPanel::ToolbarControlPanel(const QString& identifier, const QString& displayName, QWidget* parent,
                                         bool initiallyExpanded)
    : ControlPanel(identifier, displayName, parent, initiallyExpanded, false), group_(new QActionGroup(this)),
      toolBar_(new QToolBar(this)), holder_(new QWidget(this))
{
    auto* layout = new QHBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    setExpanderVisible(false);
    toolBar_->setProperty("ToolbarControlPanelControls", true);
    setControlBarWidget(toolBar_);
    setContentWidget(holder_);
    connect(group_, &QActionGroup::triggered, this, &ToolbarControlPanel::triggered);
    connect(this, &ControlPanel::expandedChanged, this, &ToolbarControlPanel::onExpandedChanged);
    connect(this, &ControlPanel::animationStarted, this,
            [this](bool expanding, bool) { animationStarted(expanding); });
    connect(this, &ControlPanel::animationFinished, this, &ToolbarControlPanel::animationFinished);
}

void ToolbarControlPanel::addTool(QAction* action, QWidget* pane, bool enabled)
{
    if (!action || !pane)
        return;
    group_->addAction(action);
    action->setEnabled(enabled);
    action->setCheckable(true);
    // The tool's place in panes_, read back by triggered: the third tool gets 2. It must be taken
    // before the append below, and a disabled tool takes a place too.
    action->setData(panes_.size());
    action->setProperty("ToolbarControlPanel", QVariant::fromValue(this));
    if (enabled)
        toolBar_->addAction(action);
    pane->hide();
    panes_.append(pane);
}

QIcon ToolbarControlPanel::toolIcon(const QString& name)
{
    QIcon icon;
    icon.addFile(QStringLiteral("res:%1-normal.png").arg(name), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral("res:%1-active.png").arg(name), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(QStringLiteral("res:%1-selected.png").arg(name), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

void ToolbarControlPanel::setIconSize(const QSize& size)
{
    toolBar_->setIconSize(size);
}

void ToolbarControlPanel::addExpandingSpacer()
{
    auto* spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    toolBar_->addWidget(spacer);
}

QAction* ToolbarControlPanel::checkedTool() const
{
    // The group goes on naming the tool unchecked while its exclusion was
    // off (the panel's collapse) until the slide ends.
    QAction* checked = group_->checkedAction();
    return checked && checked->isChecked() ? checked : nullptr;
}

void ToolbarControlPanel::triggerCheckedAction()
{
    // In an exclusive group the checked action stays checked when activated but still emits
    // triggered, whose index then equals currentIndex_ and collapses the panel.
    if (QAction* checked = checkedTool())
        checked->activate(QAction::Trigger);
}

void ToolbarControlPanel::hideCurrentPane()
{
    if (currentIndex_ < 0 || currentIndex_ >= panes_.size())
        return;
    if (QWidget* pane = panes_.at(currentIndex_)) {
        holder_->layout()->removeWidget(pane);
        pane->hide();
    }
}

void ToolbarControlPanel::triggered(QAction* action)
{
    const int index = action->data().toInt();
    if (index == currentIndex_) {
        setExpanded(false, true);
        return;
    }
    hideCurrentPane();
    if (index >= 0 && index < panes_.size()) {
        if (QWidget* pane = panes_.at(index)) {
            holder_->layout()->addWidget(pane);
            pane->show();
        }
    }
    // The action is already checked here, so onExpandedChanged finds a tool and does not trigger
    // another one.
    if (!expanded())
        setExpanded(true, true);
    currentIndex_ = index;
}

void ToolbarControlPanel::onExpandedChanged(bool expanded)
{
    QAction* checked = checkedTool();
    if (expanded && !checked) {
        // The panel never opens empty.
        for (QAction* action : group_->actions()) {
            if (action->isVisible() && action->isEnabled()) {
                action->activate(QAction::Trigger);
                break;
            }
        }
    } else if (!expanded && checked) {
        // An exclusive group keeps its checked action; unchecking needs the
        // exclusion off for a moment.
        group_->setExclusive(false);
        // setChecked emits toggled but not triggered, so this does not run the triggered slot
        // again.
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void ToolbarControlPanel::animationStarted(bool)
{
    group_->setEnabled(false);
}

void ToolbarControlPanel::animationFinished()
{
    // Actions disabled one by one, as addTool does for a tool not enabled, stay disabled when the
    // group is enabled.
    group_->setEnabled(true);
    if (!expanded() && currentIndex_ >= 0) {
        hideCurrentPane();
        // Without this the next click on the same tool would match currentIndex_ and collapse a
        // closed panel instead of opening it.
        currentIndex_ = -1;
    }
}
