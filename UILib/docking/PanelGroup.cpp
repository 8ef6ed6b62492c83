/*
 * Keeps a column of panels in a scroll area and answers the panels' signals. panels_ finds a panel
 * by identifier and order_ holds the sequence; both change together. Signals from the panels lead
 * to a recount, which decides the enabled menu actions, and to a new minimum width, which is
 * announced when it differs. A spacer below the last panel shows by its position how tall the
 * panels are. Scroll requests, the stored scroll position and the user's own scrolling compete for
 * one scroll bar, so each newer one cancels what it replaces.
 */
#include "PanelGroup.h"

#include "ControlPanel.h"
#include "Dock.h"
#include "LogToConsole.h"
#include "NavigationPopover.h"
#include "ScrollBarLinker.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kScrollAnimationMs = 250;
// Time between the first change of the scroll range and the jump to the stored position, in which
// the contents may grow further.
constexpr int kRestoreDelayMs = 200;
// The maximum height set for a group limited to its contents never falls below this.
constexpr int kMinimumFitLimit = 40;
const QString kScrollPositionKey = QStringLiteral("scrollPosition");
const QString kSoloModeKey = QStringLiteral("soloMode");

// Needed after a dynamic property changed, as the style sheet rules that select on it are not
// evaluated again by themselves.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// The group's form; the style sheet selects on these names and properties.
struct PanelGroup::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* holder = nullptr;
    QHBoxLayout* holderLayout = nullptr;
    QWidget* leftHolder = nullptr;
    QScrollBar* leftScrollBar = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* contents = nullptr;
    QVBoxLayout* contentsLayout = nullptr;
    // Must stay the last item of the contents layout: panels are inserted just before it, and its
    // y is the height the panels take.
    QWidget* bottomSpacer = nullptr;
    QWidget* rightHolder = nullptr;
    QScrollBar* rightScrollBar = nullptr;
    QWidget* footer = nullptr;
    QVBoxLayout* footerLayout = nullptr;

    static QVBoxLayout* flatVerticalLayout(QWidget* widget, const char* name)
    {
        auto* layout = new QVBoxLayout(widget);
        layout->setObjectName(QLatin1String(name));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }

    void setupUi(QWidget* group)
    {
        // The constructor names the group beforehand, and that name must survive, as it is the
        // settings group.
        if (group->objectName().isEmpty())
            group->setObjectName(QStringLiteral("PanelGroup"));
        group->resize(200, 100);
        verticalLayout = flatVerticalLayout(group, "verticalLayout");
        holder = new QWidget(group);
        holder->setObjectName(QStringLiteral("holder"));
        holder->setProperty("PanelGroup", true);
        holderLayout = new QHBoxLayout(holder);
        holderLayout->setObjectName(QStringLiteral("holderLayout"));
        holderLayout->setSpacing(0);
        holderLayout->setContentsMargins(0, 0, 0, 0);

        leftHolder = new QWidget(holder);
        leftHolder->setObjectName(QStringLiteral("leftHolder"));
        leftScrollBar = new QScrollBar(Qt::Vertical, leftHolder);
        leftScrollBar->setObjectName(QStringLiteral("leftScrollBar"));
        // The bar shows no menu of its own; a right click is left to its parents.
        leftScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
        flatVerticalLayout(leftHolder, "verticalLayout_3")->addWidget(leftScrollBar);

        scrollArea = new QScrollArea(holder);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setFrameShape(QFrame::NoFrame);
        // The area's own bars are never seen, but the vertical one still holds the range and value
        // that the two outer bars are linked to.
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setWidgetResizable(true);
        contents = new QWidget;
        contents->setObjectName(QStringLiteral("contents"));
        contentsLayout = flatVerticalLayout(contents, "contentsLayout");
        bottomSpacer = new QWidget(contents);
        bottomSpacer->setObjectName(QStringLiteral("bottomSpacer"));
        QSizePolicy spacerPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The spacer takes the spare height, which keeps the panels packed at the top.
        spacerPolicy.setVerticalStretch(1);
        bottomSpacer->setSizePolicy(spacerPolicy);
        contentsLayout->addWidget(bottomSpacer);
        scrollArea->setWidget(contents);

        rightHolder = new QWidget(holder);
        rightHolder->setObjectName(QStringLiteral("rightHolder"));
        rightScrollBar = new QScrollBar(Qt::Vertical, rightHolder);
        rightScrollBar->setObjectName(QStringLiteral("rightScrollBar"));
        rightScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
        flatVerticalLayout(rightHolder, "verticalLayout_2")->addWidget(rightScrollBar);

        holderLayout->addWidget(leftHolder);
        holderLayout->addWidget(scrollArea);
        holderLayout->addWidget(rightHolder);
        verticalLayout->addWidget(holder);

        footer = new QWidget(group);
        footer->setObjectName(QStringLiteral("footer"));
        footerLayout = flatVerticalLayout(footer, "footerLayout");
        verticalLayout->addWidget(footer);
        // Takes no room until something is put there.
        footer->hide();
    }
};

PanelGroup::PanelGroup(const QString& identifier, const QString& displayName, bool limitHeightToFit,
                       QWidget* parent)
    : QWidget(parent), form_(new Form), identifier_(identifier), displayName_(displayName),
      limitHeightToFit_(limitHeightToFit), showAllAction_(new QAction(tr("Show All"), this)),
      hideAllAction_(new QAction(tr("Hide All"), this)), expandAllAction_(new QAction(tr("Expand All"), this)),
      collapseAllAction_(new QAction(tr("Collapse All"), this)), soloModeAction_(new QAction(tr("Solo Mode"), this))
{
    // The name serves as settings group and as part of the shortcut's key, so it has to be set
    // before either is used. A changed class name or identifier would lose the stored state.
    setObjectName(QStringLiteral("%1-%2").arg(QLatin1String(staticMetaObject.className()), identifier));
    form_->setupUi(this);

    const QStringList category{tr("Navigating"), tr("Panels")};
    const QString shortcut = QStringLiteral("showNavigation%1").arg(objectName());
    ShortcutManager* shortcuts = ShortcutManager::instance();
    // Without an action in return there is nothing to categorise or connect.
    if (QAction* action = shortcuts->addWindowAction(shortcut, tr("Show Navigation %1").arg(displayName),
                                                     QList<QKeySequence>(),
                                                     new QAction(tr("Show Navigation %1").arg(displayName), this))) {
        shortcuts->setDefaultCategory(shortcut, category);
        shortcuts->setToolTip(shortcut, QString());
        connect(action, &QAction::triggered, this, [this] {
            showNavigationAt(form_->scrollArea->viewport()->mapFromGlobal(QCursor::pos()), false);
        });
    }

    fitHeight_ = form_->bottomSpacer->y();
    form_->bottomSpacer->installEventFilter(this);
    auto* linker = new ScrollBarLinker(form_->scrollArea);
    linker->addScrollBar(form_->leftScrollBar);
    linker->addScrollBar(form_->rightScrollBar);
    connect(form_->scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &PanelGroup::scrollValueChanged);
    // The contents grow a few layout passes after a panel's contents do: a
    // place asked for below their end is reached as they grow.
    connect(form_->scrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (scrollTargetPanel_)
            applyScrollTarget();
    });
    // A scroll by the user drops a target still waiting to be reached. actionTriggered does not
    // come from setValue, so the group's own scrolling towards the target does not cancel it.
    for (QScrollBar* bar : {form_->scrollArea->verticalScrollBar(), form_->leftScrollBar, form_->rightScrollBar})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { scrollTargetPanel_.clear(); });

    // Nothing to show, hide, expand or collapse yet; updateActions() enables them as panels come
    // in.
    for (QAction* action : {showAllAction_, hideAllAction_, expandAllAction_, collapseAllAction_})
        action->setEnabled(false);
    connect(showAllAction_, &QAction::triggered, this, &PanelGroup::showAll);
    connect(hideAllAction_, &QAction::triggered, this, &PanelGroup::hideAll);
    connect(expandAllAction_, &QAction::triggered, this, &PanelGroup::expandAll);
    connect(collapseAllAction_, &QAction::triggered, this, &PanelGroup::collapseAll);
    soloModeAction_->setCheckable(true);
    // Bound to triggered, which setChecked does not emit: restoring or resetting the mode in code
    // collapses no panel.
    connect(soloModeAction_, &QAction::triggered, this, [this](bool checked) {
        soloModeChanged(checked);
        saveState();
    });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &PanelGroup::onCustomContextMenuRequested);

    scrollAnimation_ = new QPropertyAnimation(form_->scrollArea->verticalScrollBar(), "value", this);
    restoreTimer_ = new QTimer(this);
    restoreTimer_->setSingleShot(true);
    connect(restoreTimer_, &QTimer::timeout, this, [this] {
        QScrollBar* bar = form_->scrollArea->verticalScrollBar();
        // The contents may have become shorter during the delay, hence the limit.
        bar->setValue(std::min(restoringPosition_, bar->maximum()));
    });
    scrollAnimation_->setDuration(kScrollAnimationMs);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);

    // Comes last, as it needs the object name, the scroll bar and the solo action.
    restoreState();
}

PanelGroup::~PanelGroup()
{
    // Has to come before the form is deleted, as the scroll value is read through it.
    saveState();
    // The spacer is a child widget and outlives the form, which the filter reads.
    form_->bottomSpacer->removeEventFilter(this);
    // Frees only the struct of pointers; the widgets in it belong to the widget tree.
    delete form_;
}

QWidget* PanelGroup::contentsWidget() const
{
    return form_->contents;
}

QScrollArea* PanelGroup::scrollArea() const
{
    return form_->scrollArea;
}

QScrollBar* PanelGroup::leftScrollBar() const
{
    return form_->leftScrollBar;
}

QScrollBar* PanelGroup::rightScrollBar() const
{
    return form_->rightScrollBar;
}

void PanelGroup::saveState()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(kScrollPositionKey, form_->scrollArea->verticalScrollBar()->value());
    settings.setValue(kSoloModeKey, soloModeAction_->isChecked());
}

void PanelGroup::restoreState()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    bool parsed = false;
    const int position = settings.value(kScrollPositionKey, 0).toInt(&parsed);
    QScrollBar* bar = form_->scrollArea->verticalScrollBar();
    // Three cases: no usable position is forgotten, a reachable one is set at once, and one beyond
    // the range waits. With 300 stored and a maximum of 0, as before the panels are added, the
    // first range change starts the restoring.
    if (!parsed || position < 1) {
        pendingScrollPosition_ = -1;
    } else if (bar->maximum() >= position) {
        bar->setValue(position);
        pendingScrollPosition_ = -1;
    } else {
        pendingScrollPosition_ = position;
        restoreConnection_ = connect(bar, &QScrollBar::rangeChanged, this, &PanelGroup::checkRestoreScrollPosition);
    }
    soloModeAction_->setChecked(settings.value(kSoloModeKey, false).toBool());
}

ControlPanel* PanelGroup::senderPanel() const
{
    // Null when a slot is called directly rather than by a panel's signal; the slots that use it
    // then return.
    return qobject_cast<ControlPanel*>(sender());
}

int PanelGroup::minimumLayoutWidth() const
{
    // Covers the scroll area's minimum and both scroll bar holders, so it changes when
    // updateScrollAreaMinimumWidth() does.
    return form_->holderLayout->minimumSize().width();
}

void PanelGroup::updateScrollAreaMinimumWidth()
{
    // There is no horizontal scroll bar, so the area must be as wide as the widest panel needs or
    // its edge would be cut off.
    form_->scrollArea->setMinimumWidth(form_->contentsLayout->minimumSize().width());
}

void PanelGroup::insertIntoLayout(ControlPanel* panel)
{
    // One before the end, in front of the spacer: with two panels and the spacer the count is 3
    // and the new panel gets index 2.
    form_->contentsLayout->insertWidget(form_->contentsLayout->count() - 1, panel);
}

void PanelGroup::fitContentsSoon()
{
    // Once for all the panels placed in one go: on the next turn, or sooner
    // when the one placing them asks (fitPendingContents). Posted rather than
    // timed, as a busy loop runs its zero timers only when idle.
    if (fitPending_ || !isVisible())
        return;
    fitPending_ = true;
    QMetaObject::invokeMethod(this, &PanelGroup::fitPendingContents, Qt::QueuedConnection);
}

void PanelGroup::fitPendingContents()
{
    // When the work was already done on request, the call still in the queue finds the flag
    // cleared and does nothing.
    if (!fitPending_)
        return;
    fitPending_ = false;
    fitContentsNow();
}

void PanelGroup::fitContentsNow()
{
    // Panels placed in a group that is up would otherwise wait for posted
    // layout requests, which a busy start can leave undelivered: the panels
    // stay squeezed into the contents' old height until the next resize.
    if (!isVisible())
        return;
    // The order counts: the layout works out its new size first, then the scroll area is told at
    // once to fit the contents to it.
    form_->contentsLayout->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(form_->scrollArea, &request);
}

bool PanelGroup::addPanel(ControlPanel* panel)
{
    if (!panel)
        return false;
    // Identifiers are unique within a group, as the map, the order and the settings of a choice in
    // the popover all rest on them.
    if (panels_.contains(panel->identifier())) {
        LogToConsole(QStringLiteral("PanelGroup %1: a panel \"%2\" is there already; the second is refused")
                         .arg(identifier_, panel->identifier()));
        return false;
    }
    if (panel->panelGroup() && panel->panelGroup() != this) {
        LogToConsole(QStringLiteral("PanelGroup %1: the panel \"%2\" belongs to another group")
                         .arg(identifier_, panel->identifier()));
        return false;
    }
    // Both containers get the panel together; other methods look up entries of order_ without
    // checking the result.
    panels_.insert(panel->identifier(), panel);
    order_.append(panel->identifier());
    panel->setExpanderOnRight(onRightSide_);
    recount();
    updateActions();
    connect(panel, &ControlPanel::availableChanged, this, &PanelGroup::availableChanged);
    connect(panel, &ControlPanel::expandedChanged, this, &PanelGroup::expandedChanged);
    connect(panel, &ControlPanel::shownChanged, this, &PanelGroup::shownChanged);
    connect(panel, &ControlPanel::collapseOffsetChanged, this, &PanelGroup::collapseOffsetChanged);
    connect(panel, &ControlPanel::minimumWidthChanged, this, &PanelGroup::minimumWidthChanged);
    connect(panel, &ControlPanel::animationStarted, this, &PanelGroup::animationStarted);
    // Queued, so the group measures its width only after the panel's code that emitted the signal
    // has returned.
    connect(panel, &ControlPanel::animationFinished, this, &PanelGroup::onAnimationFinished, Qt::QueuedConnection);
    connect(panel, &ControlPanel::scrollUp, this, &PanelGroup::onScrollUp);
    connect(panel, &ControlPanel::scrollDown, this, &PanelGroup::onScrollDown);
    connect(panel, &ControlPanel::scrollIntoView, this, &PanelGroup::onScrollIntoView);
    connect(panel, &ControlPanel::scrollToTop, this, &PanelGroup::onScrollToTop);
    connect(panel, &ControlPanel::dockOpen, this, &PanelGroup::dockOpen);
    // Measured before the panel goes in, so that the signal at the end is sent only for a real
    // change.
    const int width = minimumLayoutWidth();
    insertIntoLayout(panel);
    panel->setVisible(panel->isAvailable() && panel->isShown());
    updateScrollAreaMinimumWidth();
    panel->setPanelGroup(this);
    fitContentsSoon();
    if (minimumLayoutWidth() != width)
        emit minimumLayoutWidthChanged(minimumLayoutWidth());
    return true;
}

void PanelGroup::removePanel(const QString& identifier)
{
    ControlPanel* panel = panels_.value(identifier);
    if (!panel)
        return;
    // Done while the panel is still connected and listed, so the group can follow what the panel
    // reports about it.
    if (panel->expanded())
        panel->setExpanded(false, false);
    panel->clearPanelGroup();
    const int width = minimumLayoutWidth();
    // Taking the panel out of the layout neither deletes it nor changes its parent; it is hidden
    // so that it does not stay at its last place.
    form_->contentsLayout->removeWidget(panel);
    panel->hide();
    updateScrollAreaMinimumWidth();
    // After this the panel's signals no longer reach a group that has forgotten it.
    disconnect(panel, nullptr, this, nullptr);
    panels_.remove(identifier);
    order_.removeAll(identifier);
    recount();
    updateActions();
    if (onRightSide_)
        panel->setExpanderOnRight(false);
    if (minimumLayoutWidth() != width)
        emit minimumLayoutWidthChanged(minimumLayoutWidth());
}

void PanelGroup::setPanelOrder(const QStringList& order)
{
    // Unknown and repeated names are logged and skipped. With panels A, B and C, the order C, X, C
    // places C, and the loop below adds A and B.
    QStringList placed;
    for (const QString& identifier : order) {
        if (!panels_.contains(identifier)) {
            LogToConsole(QStringLiteral("PanelGroup %1: no panel \"%2\" to place").arg(identifier_, identifier));
            continue;
        }
        if (placed.contains(identifier)) {
            LogToConsole(QStringLiteral("PanelGroup %1: the panel \"%2\" is named twice").arg(identifier_, identifier));
            continue;
        }
        placed.append(identifier);
    }
    // A panel the order forgets stays in the group, after the others.
    for (const QString& identifier : qAsConst(order_)) {
        if (!placed.contains(identifier))
            placed.append(identifier);
    }
    // All panels leave the layout first; putting each back before the spacer then yields exactly
    // the new sequence.
    for (const QString& identifier : qAsConst(order_))
        form_->contentsLayout->removeWidget(panels_.value(identifier));
    order_ = placed;
    for (const QString& identifier : qAsConst(order_))
        insertIntoLayout(panels_.value(identifier));
    fitContentsSoon();
}

int PanelGroup::availablePanelCount() const
{
    int count = 0;
    for (const QString& identifier : order_) {
        if (panels_.value(identifier)->isAvailable())
            ++count;
    }
    return count;
}

void PanelGroup::recount()
{
    // Counts afresh each time instead of adjusting the numbers. Unavailable panels count nowhere,
    // a collapsible panel counts only while shown, and the two "with all" counts are the part of
    // the others that Expand All concerns.
    shownHideableCount_ = hideableCount_ = expandedCount_ = collapsibleCount_ = 0;
    expandsWithAllCount_ = expandedWithAllCount_ = 0;
    for (const ControlPanel* panel : qAsConst(panels_)) {
        if (!panel->isAvailable())
            continue;
        if (panel->isHideable()) {
            ++hideableCount_;
            if (panel->isShown())
                ++shownHideableCount_;
        }
        if (panel->isShown() && panel->isCollapsible()) {
            ++collapsibleCount_;
            if (panel->expandsWithAll())
                ++expandsWithAllCount_;
            if (panel->expanded()) {
                ++expandedCount_;
                if (panel->expandsWithAll())
                    ++expandedWithAllCount_;
            }
        }
    }
}

void PanelGroup::updateActions()
{
    recount();
    // Each action is enabled while it has something to do. With three hideable panels of which two
    // are shown, both Show All and Hide All are on.
    showAllAction_->setEnabled(shownHideableCount_ < hideableCount_);
    hideAllAction_->setEnabled(shownHideableCount_ > 0);
    expandAllAction_->setEnabled(expandedWithAllCount_ < expandsWithAllCount_);
    collapseAllAction_->setEnabled(expandedCount_ > 0);
}

void PanelGroup::availableChanged(bool)
{
    if (!senderPanel())
        return;
    updateActions();
}

void PanelGroup::shownChanged(bool shown, bool autoExpand)
{
    ControlPanel* panel = senderPanel();
    if (!panel)
        return;
    if (shown && panel->isCollapsible()) {
        // In solo mode the others close before this panel opens. While showAll() runs neither
        // happens, or each panel shown would close the one before it.
        if (soloModeAction_->isChecked() && !showAllRunning_ && autoExpand)
            collapseOthers(panel);
        if (!panel->expanded() && !showAllRunning_ && autoExpand)
            panel->setExpanded(true, true);
    }
    updateActions();
    // The width is taken before the minimum is updated; showing a wide panel can raise it, hiding
    // one can lower it.
    const int width = minimumLayoutWidth();
    updateScrollAreaMinimumWidth();
    if (minimumLayoutWidth() != width)
        emit minimumLayoutWidthChanged(minimumLayoutWidth());
}

void PanelGroup::expandedChanged(bool expanded)
{
    ControlPanel* panel = senderPanel();
    if (!panel)
        return;
    // Kept until the animation ends, when onAnimationFinished() compares it with the new width.
    widthBeforeAnimation_ = minimumLayoutWidth();
    recount();
    if (panel->isShown())
        emit panelExpandedChanged(expanded, panel->identifier());
    // The count includes this panel, so two means that another is open. The collapses that follow
    // arrive here with expanded false and go no further.
    if (soloModeAction_->isChecked() && expanded && expandedCount_ >= 2)
        collapseOthers(panel);
    updateActions();
}

void PanelGroup::collapseOffsetChanged(int)
{
    form_->contents->updateGeometry();
    // Laid out at once rather than on a posted request, so the panels below keep up with every
    // change of the offset.
    form_->contentsLayout->activate();
}

void PanelGroup::minimumWidthChanged()
{
    updateScrollAreaMinimumWidth();
    emit minimumLayoutWidthChanged(minimumLayoutWidth());
}

void PanelGroup::onAnimationFinished()
{
    updateScrollAreaMinimumWidth();
    if (minimumLayoutWidth() != widthBeforeAnimation_)
        emit minimumLayoutWidthChanged(minimumLayoutWidth());
    // No width equals -1, so an animation that ends without a newly recorded width announces the
    // current one in any case.
    widthBeforeAnimation_ = -1;
    emit animationFinished();
}

void PanelGroup::showAll()
{
    // Tells shownChanged() not to expand or collapse anything while the panels appear one after
    // another.
    showAllRunning_ = true;
    for (ControlPanel* panel : qAsConst(panels_)) {
        if (!panel->isAvailable() || !panel->isHideable() || panel->isShown())
            continue;
        // The panel shown in the previous round changes the counts, so they are taken again each
        // time.
        recount();
        // In solo mode a hidden panel that is still expanded is collapsed before it appears, if
        // another is already open. With none open it stays expanded and becomes the open one.
        if (soloModeAction_->isChecked() && panel->isCollapsible() && panel->expanded() && expandedCount_ > 0)
            panel->setExpanded(false, true);
        panel->setShown(true, true);
    }
    showAllRunning_ = false;
}

void PanelGroup::hideAll()
{
    for (ControlPanel* panel : qAsConst(panels_)) {
        if (panel->isAvailable() && panel->isHideable() && panel->isShown())
            panel->setShown(false, true);
    }
}

void PanelGroup::expandAll()
{
    // Solo mode must go off first, or each panel that expands would collapse the one before.
    // trigger() unchecks the action and also runs its handler, which saves the change.
    if (soloModeAction_->isChecked())
        soloModeAction_->trigger();
    for (ControlPanel* panel : qAsConst(panels_)) {
        if (panel->isAvailable() && panel->isShown() && panel->isCollapsible() && panel->expandsWithAll() &&
            !panel->expanded())
            panel->setExpanded(true, true);
    }
}

void PanelGroup::collapseAll()
{
    for (ControlPanel* panel : qAsConst(panels_)) {
        // Unlike expandAll(), this also closes panels that do not expand with all.
        if (panel->isAvailable() && panel->isShown() && panel->isCollapsible() && panel->expanded())
            panel->setExpanded(false, true);
    }
}

void PanelGroup::reset()
{
    showAll();
    // Unchecks without emitting triggered, so nothing is saved here; the next saveState() stores
    // it.
    soloModeAction_->setChecked(false);
}

void PanelGroup::soloModeChanged(bool soloMode)
{
    if (soloMode) {
        // Goes by the panels' order on screen: of several open panels that take part in solo mode,
        // the topmost stays open.
        for (const QString& identifier : qAsConst(order_)) {
            ControlPanel* panel = panels_.value(identifier);
            if (panel->soloEnabled() && panel->isAvailable() && panel->isShown() && panel->isCollapsible() &&
                panel->expanded()) {
                collapseOthers(panel);
                break;
            }
        }
    }
    saveState();
}

void PanelGroup::collapseOthers(ControlPanel* keep)
{
    // A panel outside solo mode closes no others, and the loop below leaves such panels open. With
    // A and B taking part and C not, opening A closes B but not C.
    if (!keep->soloEnabled())
        return;
    for (ControlPanel* panel : qAsConst(panels_)) {
        if (panel == keep || panel->identifier() == keep->identifier())
            continue;
        if (panel->soloEnabled() && panel->isAvailable() && panel->isShown() && panel->isCollapsible() &&
            panel->expanded())
            panel->setExpanded(false, true);
    }
}

void PanelGroup::setCustomizeAction(QAction* action)
{
    customizeAction_ = action;
}

void PanelGroup::setWorkspaceManager(NavigationWorkspaces* manager)
{
    // The first manager given stays; a later one or null has no effect.
    if (manager && !workspaceManager_)
        workspaceManager_ = manager;
}

void PanelGroup::populateMenu(QMenu* menu)
{
    recount();
    // With fewer than two collapsible panels the pair of actions is left out. The actions belong
    // to the group, so they outlast the menu.
    if (collapsibleCount_ >= 2) {
        menu->addAction(expandAllAction_);
        menu->addAction(collapseAllAction_);
        menu->addSeparator();
    }
    menu->addAction(soloModeAction_);
    if (customizeAction_) {
        menu->addSeparator();
        menu->addAction(customizeAction_);
    }
}

bool PanelGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The spacer moves whenever the height of the panels above it changes, so its new y is the
    // height to fit.
    if (watched == form_->bottomSpacer && event->type() == QEvent::Move) {
        updateFitHeight(static_cast<QMoveEvent*>(event)->pos().y());
    }
    return QWidget::eventFilter(watched, event);
}

void PanelGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followInView();
}

void PanelGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only room given back to a collapsed group can bring it into view.
    if (event->oldSize().isEmpty() && !event->size().isEmpty())
        followInView();
}

bool PanelGroup::isInView() const
{
    if (!isVisible() || visibleRegion().isEmpty())
        return false;
    // A dock slid away still shows a sliver under its latch.
    for (const QWidget* above = parentWidget(); above; above = above->parentWidget())
        if (const auto* dock = qobject_cast<const Dock*>(above))
            return dock->extension() > 0;
    return true;
}

void PanelGroup::followInView()
{
    if (isInView())
        emit cameIntoView();
}

void PanelGroup::updateFitHeight(int spacerY)
{
    // A spacer at 320 and a footer that wants 24 give 344. isHidden() tells whether the footer
    // itself was hidden, so it counts even while the group is not on screen yet.
    const int y = spacerY + (form_->footer->isHidden() ? 0 : form_->footer->sizeHint().height());
    if (y == fitHeight_)
        return;
    // Only the limit is raised to the minimum; the height stored and announced below is the real
    // one.
    if (limitHeightToFit_)
        setMaximumHeight(std::max(y, kMinimumFitLimit));
    fitHeight_ = y;
    emit fitHeightChanged(y);
}

void PanelGroup::addFooterWidget(QWidget* widget)
{
    if (!widget)
        return;
    form_->footerLayout->addWidget(widget);
    widget->show();
    form_->footer->show();
    // A footer that appears need not move the spacer, so no move event can be relied on to bring
    // the new height.
    updateFitHeight(form_->bottomSpacer->y());
}

QWidget* PanelGroup::footer() const
{
    return form_->footer;
}

void PanelGroup::setOnRightSide(bool right)
{
    if (onRightSide_ == right)
        return;
    onRightSide_ = right;
    updateScrollbarSide();
    for (ControlPanel* panel : qAsConst(panels_))
        panel->setExpanderOnRight(right);
}

void PanelGroup::setScrollbarPosition(int position)
{
    if (scrollbarPosition_ == position)
        return;
    scrollbarPosition_ = position;
    updateScrollbarSide();
}

void PanelGroup::updateScrollbarSide()
{
    // Exactly one bar is marked: with Inside, a group on the left marks its left bar and one on
    // the right its right bar, and Outside does the reverse. The bars are marked by property, not
    // hidden, so they keep their place in the layout.
    const bool leftInvisible = scrollbarPosition_ == Right || (scrollbarPosition_ == Inside && !onRightSide_) ||
                               (scrollbarPosition_ == Outside && onRightSide_);
    form_->leftScrollBar->setProperty("Invisible", leftInvisible);
    repolish(form_->leftScrollBar);
    form_->rightScrollBar->setProperty("Invisible", !leftInvisible);
    repolish(form_->rightScrollBar);
}

void PanelGroup::setScrollbarEnabled(bool enabled)
{
    (onRightSide_ ? form_->rightScrollBar : form_->leftScrollBar)->setEnabled(enabled);
}

bool PanelGroup::isScrollable() const
{
    // The page step is the viewport's height: contents of 900 over 600 can scroll, contents of
    // exactly 600 cannot.
    return form_->contents->height() > form_->scrollArea->verticalScrollBar()->pageStep();
}

void PanelGroup::cancelScrollRestore()
{
    // A scroll asked for meanwhile wins over the stored position, even once
    // its delay runs.
    restoreTimer_->stop();
    if (pendingScrollPosition_ == -1)
        return;
    pendingScrollPosition_ = -1;
    disconnect(restoreConnection_);
}

void PanelGroup::checkRestoreScrollPosition()
{
    const int position = pendingScrollPosition_;
    // One range change is enough to end the wait, so the position is taken out and the connection
    // cut before the delay starts.
    pendingScrollPosition_ = -1;
    disconnect(restoreConnection_);
    if (position < 1)
        return;
    restoringPosition_ = position;
    restoreTimer_->start(kRestoreDelayMs);
}

void PanelGroup::onScrollUp()
{
    // Counts as a slider action, so it also drops a waiting scroll target.
    form_->scrollArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void PanelGroup::onScrollDown()
{
    form_->scrollArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void PanelGroup::onScrollIntoView(QRect rect, int margin)
{
    ControlPanel* panel = senderPanel();
    if (!panel)
        return;
    cancelScrollRestore();
    scrollTargetPanel_ = panel;
    // In the panel's coordinates; applyScrollTarget() adds the panel's position anew each time, as
    // panels above may still grow.
    scrollTarget_ = rect;
    scrollTargetMargin_ = margin;
    applyScrollTarget();
}

void PanelGroup::applyScrollTarget()
{
    ControlPanel* panel = scrollTargetPanel_;
    if (!panel)
        return;
    const QRect moved = scrollTarget_.translated(panel->pos());
    const int x = (moved.left() + moved.right()) / 2;
    const int y = (moved.top() + moved.bottom()) / 2;
    const int margin = scrollTargetMargin_;
    // ensureVisible takes a point with margins, so the centre with half the size covers the whole
    // rect. A 40 high rect from y 600 to 639 has its centre at 619, and a margin of 10 becomes 30.
    form_->scrollArea->ensureVisible(x, y, margin + moved.width() / 2, margin + moved.height() / 2);
    QScrollBar* bar = form_->scrollArea->verticalScrollBar();
    // Maximum plus page step is the height of the contents. A target that ends at 639 in contents
    // of 400 is kept and tried again when the range changes; one that lies within them is done.
    if (moved.bottom() < bar->maximum() + bar->pageStep())
        scrollTargetPanel_.clear();
}

void PanelGroup::onScrollToTop()
{
    ControlPanel* panel = senderPanel();
    if (!panel)
        return;
    cancelScrollRestore();
    // A target left waiting would pull the view away again at the next range change.
    scrollTargetPanel_.clear();
    // Stopped first, so that a new run starts from where the last one had got to.
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(form_->scrollArea->verticalScrollBar()->value());
    // The scroll bar limits the value to its maximum, so a panel near the end may stop short of
    // the top.
    scrollAnimation_->setEndValue(panel->y());
    scrollAnimation_->start();
}

void PanelGroup::onCustomContextMenuRequested(QPoint pos)
{
    showNavigationAt(pos, false);
}

void PanelGroup::showNavigation(bool dismissOnHover)
{
    showNavigationAt(form_->scrollArea->viewport()->mapFromGlobal(QCursor::pos()), dismissOnHover);
}

int PanelGroup::panelIndexAt(const QList<ControlPanel*>& panels, int globalY) const
{
    for (int index = 0; index < panels.size(); ++index) {
        const ControlPanel* panel = panels.at(index);
        // Both edges count, so on a border shared by two panels the upper one is taken. Above,
        // below or between panels, and with an empty list, the result is 0.
        if (panel->mapToGlobal(QPoint(0, 0)).y() <= globalY &&
            panel->mapToGlobal(QPoint(0, panel->height())).y() >= globalY)
            return index;
    }
    return 0;
}

void PanelGroup::showNavigationAt(const QPoint& position, bool dismissOnHover)
{
    QList<ControlPanel*> listed;
    for (const QString& identifier : qAsConst(order_)) {
        ControlPanel* panel = panels_.value(identifier);
        // The popover makes its rows from this same list, so the index found below is also the
        // row's index.
        if (panel && panel->isAvailable() && panel->isShown())
            listed.append(panel);
    }
    const int current = panelIndexAt(listed, form_->scrollArea->viewport()->mapToGlobal(position).y());
    // On the heap: the group may go while the popover runs its own loop.
    QPointer<PanelGroup> self(this);
    QPointer<NavigationPopover> popover = new NavigationPopover(this, listed);
    popover->execAt(QRect(mapToGlobal(position), QSize(1, 1)), current, dismissOnHover);
    // Either may have been deleted while the popover ran its loop; then no member may be touched.
    if (!self || !popover)
        return;
    // Copied before the popover is deleted.
    const QString chosen = popover->selectedIdentifier();
    delete popover;
    if (!chosen.isEmpty()) {
        // Looked up again by identifier, as the panel may have left the group while the popover
        // was open.
        if (ControlPanel* panel = panels_.value(chosen))
            panel->expandAndScrollToTop();
    }
}
