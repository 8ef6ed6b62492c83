/*
 * Folds and unfolds a panel by driving one number, the collapse offset. Clicks, the shortcut and
 * the restored state all end in setExpanded(), which starts animation_; that writes
 * collapseOffset, and setCollapseOffset() moves and masks the content and shrinks the container.
 * collapseAnimationFinished() then lifts the size limits and puts expanded content back in the
 * layout. Collapsed content stays outside the layout, so eventFilter() and resizeEvent() keep its
 * size up to date. Separately, scrolling, moving and resizing run updateFloatingHeader(), which
 * moves the one control bar between its fixed place and the floating header.
 */
#include "ControlPanel.h"

#include "Analytics.h"
#include "AutoScrollDetector.h"
#include "ClickableWidget.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "PanelGroup.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPropertyAnimation>
#include <QRegion>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kAnimationMs = 250;
constexpr int kHeaderHeight = 28;
// The 28 px bar plus the 2 px top margin of floatingLayout_. positionFloatingHeader() counts on
// the same height with its 29, so change them together.
constexpr int kFloatingHeaderHeight = 30;
// The 28 px header less the 2 px bottom margin of controlBarLayout.
constexpr int kControlBarChildHeight = 26;
const QString kExpandedKey = QStringLiteral("expanded");

// Style sheet rules that select on a dynamic property are matched when the widget is polished, so
// a changed property shows only after this.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Sends nothing when there is no Analytics instance.
void trackPanelEvent(bool expanded)
{
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Panels"),
                              expanded ? QStringLiteral("Panel Expanded") : QStringLiteral("Panel Collapsed"));
}

} // namespace

// The panel's form; the style sheet selects on these names and properties.
struct ControlPanel::Form
{
    // Plain pointers: the widgets and layouts belong to the panel through Qt's parent chain, so
    // deleting the form frees only this struct.
    QVBoxLayout* mainLayout = nullptr;
    QWidget* fixedControlBar = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    ClickableWidget* controlBar = nullptr;
    QHBoxLayout* controlBarLayout = nullptr;
    LvPushButton* name = nullptr;
    QWidget* container = nullptr;
    QVBoxLayout* containerLayout = nullptr;

    void setupUi(QWidget* panel)
    {
        if (panel->objectName().isEmpty())
            panel->setObjectName(QStringLiteral("ControlPanel"));
        panel->resize(200, 100);
        panel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        mainLayout = new QVBoxLayout(panel);
        mainLayout->setObjectName(QStringLiteral("mainLayout"));
        mainLayout->setSpacing(0);
        mainLayout->setContentsMargins(0, 2, 0, 0);

        fixedControlBar = new QWidget(panel);
        fixedControlBar->setObjectName(QStringLiteral("fixedControlBar"));
        horizontalLayout = new QHBoxLayout(fixedControlBar);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        controlBar = new ClickableWidget(fixedControlBar);
        controlBar->setObjectName(QStringLiteral("controlBar"));
        controlBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        controlBar->setMinimumSize(0, kHeaderHeight);
        controlBar->setMaximumSize(QWIDGETSIZE_MAX, kHeaderHeight);
        controlBar->setProperty("ControlBar", true);
        controlBarLayout = new QHBoxLayout(controlBar);
        controlBarLayout->setObjectName(QStringLiteral("controlBarLayout"));
        controlBarLayout->setSpacing(12);
        controlBarLayout->setContentsMargins(0, 0, 0, 2);
        name = new LvPushButton(controlBar);
        name->setObjectName(QStringLiteral("name"));
        name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        name->setCheckable(true);
        name->setChecked(false);
        // Keeps Enter in an enclosing dialog from pressing the header button.
        name->setAutoDefault(false);
        name->setFlat(true);
        name->setProperty("Header", true);
        name->setText(ControlPanel::tr("Name"));
        controlBarLayout->addWidget(name);
        horizontalLayout->addWidget(controlBar);
        mainLayout->addWidget(fixedControlBar);

        container = new QWidget(panel);
        container->setObjectName(QStringLiteral("container"));
        // 4 px is the top and bottom margin of 2 px each that the constructor gives the container,
        // so a collapsed one still keeps its margins.
        container->setMinimumSize(0, 4);
        container->setProperty("PanelContents", true);
        containerLayout = new QVBoxLayout(container);
        containerLayout->setObjectName(QStringLiteral("containerLayout"));
        containerLayout->setSpacing(0);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        mainLayout->addWidget(container, 1);
        // Takes up spare height when the container is held to a fixed height, so that the header
        // stays at the top.
        mainLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

ControlPanel::ControlPanel(const QString& identifier, const QString& displayName, QWidget* parent, bool expanded,
                           bool restoreExpanded)
    : QWidget(parent), form_(new Form), identifier_(identifier), displayName_(displayName),
      defaultExpanded_(expanded), expanded_(expanded), animation_(new QPropertyAnimation(this, "collapseOffset", this)),
      floatingHeader_(new QWidget(this))
{
    // The class part is the base's for every subclass: the settings group
    // does not change with the panel's class.
    setObjectName(objectNameFor(identifier));
    // Has to follow setObjectName(), since setupUi() gives a fallback name to a panel that has
    // none.
    form_->setupUi(this);
    form_->container->setContentsMargins(2, 2, 2, 2);
    form_->name->setText(displayName);
    form_->name->setChecked(expanded);
    form_->name->setProperty("LeftExpander", true);
    form_->name->setProperty("RightExpander", false);

    // The floating header is a child of the panel but in none of its layouts:
    // positionFloatingHeader() sets its geometry by hand, and raise() puts it above the content.
    floatingHeader_->setFixedHeight(kFloatingHeaderHeight);
    floatingHeader_->setProperty("PanelGroup", true);
    floatingLayout_ = new QHBoxLayout(floatingHeader_);
    floatingLayout_->setContentsMargins(0, 2, 0, 0);
    floatingLayout_->setSpacing(0);
    floatingHeader_->raise();
    floatingHeader_->hide();

    // clicked comes from the user alone, not from setChecked(), so setExpanded() can update the
    // button without coming back here. The event reports expanded_ as it stands after the call.
    connect(form_->name, &QPushButton::clicked, this, [this](bool checked) {
        setExpanded(checked, true);
        trackPanelEvent(expanded_);
    });
    // Kept so that setExpanderVisible() can cut just this connection and make it again.
    headerConnection_ = connect(form_->controlBar, &ClickableWidget::clicked, this, &ControlPanel::toggleExpandedTriggered);

    // The offset runs from 0 (open) to the content's height (closed). The end value stays 0 until
    // setContentWidget() or a resize of the content supplies the height.
    animation_->setStartValue(0);
    animation_->setEndValue(0);
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QPropertyAnimation::finished, this, &ControlPanel::collapseAnimationFinished);

    restoreState(restoreExpanded);
    // Hides only the widget; shown_ stays true, as it records the choice to show the panel and not
    // its present visibility.
    hide();
}

ControlPanel::~ControlPanel()
{
    // A slide still running ends when its animation goes with the children,
    // after this part of the panel is gone: it must not call back.
    animation_->disconnect(this);
    saveState();
    delete form_;
}

QWidget* ControlPanel::container() const
{
    return form_->container;
}

ClickableWidget* ControlPanel::controlBar() const
{
    return form_->controlBar;
}

QWidget* ControlPanel::fixedControlBar() const
{
    return form_->fixedControlBar;
}

LvPushButton* ControlPanel::expanderButton() const
{
    return form_->name;
}

// The height the margins take, 4 px with the constructor's 2 px above and below.
int ControlPanel::containerMargins() const
{
    return form_->container->height() - form_->container->contentsRect().height();
}

void ControlPanel::restoreState(bool restoreExpanded)
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    // setExpanded() ends in saveState(); the flag keeps the value just read from being written
    // back.
    restoring_ = true;
    if (restoreExpanded) {
        const QVariant stored = settings.value(kExpandedKey, expanded_);
        // Anything but a yes or no leaves the state the panel was made with.
        if (stored.canConvert<bool>())
            setExpanded(stored.toBool(), true);
    }
    restoring_ = false;
}

// Stores the expanded state only, in the group named after the panel's object name. Availability
// and shown_ are not kept.
void ControlPanel::saveState()
{
    if (restoring_)
        return;
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(kExpandedKey, expanded_);
}

void ControlPanel::refreshState() {}

// Changes the flag and tells listeners, but not the widget's visibility. The floating header takes
// the new value into account at its next update.
void ControlPanel::setAvailable(bool available)
{
    if (available_ == available)
        return;
    available_ = available;
    emit availableChanged(available);
}

void ControlPanel::setHideable(bool hideable)
{
    hideable_ = hideable;
}

void ControlPanel::setExpandsWithAll(bool expandsWithAll)
{
    expandsWithAll_ = expandsWithAll;
}

void ControlPanel::setSoloEnabled(bool soloEnabled)
{
    soloEnabled_ = soloEnabled;
}

void ControlPanel::setControlBarWidgetOnlyWhenExpanded(bool onlyWhenExpanded)
{
    if (controlBarWidgetOnlyWhenExpanded_ == onlyWhenExpanded)
        return;
    controlBarWidgetOnlyWhenExpanded_ = onlyWhenExpanded;
    if (controlBarWidget_)
        controlBarWidget_->setVisible(!onlyWhenExpanded || expanded_);
}

// isVisibleTo() leaves the panel's own visibility out, so the answer also holds while the panel is
// hidden.
bool ControlPanel::expanderVisible() const
{
    return form_->name->isVisibleTo(this);
}

void ControlPanel::setExpanderVisible(bool visible)
{
    form_->name->setVisible(visible);
    if (visible && !headerConnection_)
        headerConnection_ =
            connect(form_->controlBar, &ClickableWidget::clicked, this, &ControlPanel::toggleExpandedTriggered);
    else if (!visible && headerConnection_) {
        disconnect(headerConnection_);
        headerConnection_ = QMetaObject::Connection();
    }
}

void ControlPanel::setCollapsible(bool collapsible)
{
    // Must come before collapsible_ is cleared, because setExpanded() does nothing on a panel that
    // cannot collapse.
    if (!collapsible && !expanded_)
        setExpanded(true, false);
    collapsible_ = collapsible;
    setExpanderVisible(collapsible);
}

void ControlPanel::setControlBarVisible(bool visible)
{
    // Expands while collapsible_ may still be true, for the same reason as in setCollapsible().
    // Both methods write that flag, so the later call decides.
    if (!visible && !expanded_)
        setExpanded(true, true);
    form_->controlBar->setVisible(visible);
    controlBarShown_ = visible;
    collapsible_ = visible;
}

void ControlPanel::setExpanderOnRight(bool right)
{
    if (expanderOnRight_ == right)
        return;
    expanderOnRight_ = right;
    // Taken out and added again at the other end, so the button changes sides with any control-bar
    // widget, which keeps its place in the layout.
    form_->controlBarLayout->removeWidget(form_->name);
    form_->name->setProperty("LeftExpander", !right);
    form_->name->setProperty("RightExpander", right);
    if (right)
        form_->controlBarLayout->addWidget(form_->name);
    else
        form_->controlBarLayout->insertWidget(0, form_->name);
    repolish(form_->name);
}

// The widget must not be the present content, since that is deleted first. New content for a
// collapsed panel is sized here and taken out of the layout again, fully folded: at 100 px high
// the offset becomes 100 and the container 4 + 100 - 100 = 4 px.
void ControlPanel::setContentWidget(QWidget* widget)
{
    if (content_) {
        hasContent_ = false;
        content_->removeEventFilter(this);
        form_->containerLayout->removeWidget(content_);
        delete content_;
        // Cleared before the offset is reset, so that setCollapseOffset() does not touch the
        // deleted widget.
        content_ = nullptr;
        setCollapseOffset(0);
    }
    if (!widget)
        return;
    content_ = widget;
    form_->containerLayout->addWidget(widget);
    if (!expanded_) {
        // Outside the layout the content needs the container's left margin of 2 px applied by
        // hand.
        widget->move(2, widget->y());
        if (QLayout* layout = widget->layout()) {
            const int minimum = layout->minimumSize().height();
            const int hint = layout->sizeHint().height();
            if (minimum > 0)
                widget->resize(widget->width(), minimum);
            else if (hint > 0)
                widget->resize(widget->width(), hint);
        }
        // Only leaves the layout; the widget remains a child of the container.
        form_->containerLayout->removeWidget(widget);
        setCollapseOffset(widget->height());
    }
    // Installed after the sizing above, so those resizes do not pass through eventFilter(); the
    // animation's end value is therefore set here.
    widget->installEventFilter(this);
    hasContent_ = true;
    animation_->setEndValue(widget->height());
}

void ControlPanel::setControlBarWidget(QWidget* widget)
{
    if (controlBarWidget_)
        form_->controlBarLayout->removeWidget(controlBarWidget_);
    controlBarWidget_ = widget;
    if (!widget)
        return;
    // Covers the descendants present at this moment; children added later keep their own height.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setFixedHeight(kControlBarChildHeight);
    // The widget goes on the side away from the expander.
    if (expanderOnRight_)
        form_->controlBarLayout->insertWidget(0, widget);
    else
        form_->controlBarLayout->addWidget(widget);
    if (controlBarWidgetOnlyWhenExpanded_)
        widget->setVisible(expanded_);
}

void ControlPanel::setAutoScrollDetector(AutoScrollDetector* detector)
{
    autoScrollDetector_ = detector;
    if (!detector)
        return;
    connect(detector, &AutoScrollDetector::scrollUp, this, &ControlPanel::scrollUp);
    connect(detector, &AutoScrollDetector::scrollDown, this, &ControlPanel::scrollDown);
}

void ControlPanel::setPanelGroup(PanelGroup* group)
{
    // Drops the connection to the former group first, so the panel follows the scrolling of one
    // group at a time.
    clearPanelGroup();
    panelGroup_ = group;
    if (!group)
        return;
    groupConnection_ = connect(group, &PanelGroup::scrollValueChanged, this, &ControlPanel::onScrollValueChanged);
    emit addedToGroup(group);
}

PanelGroup* ControlPanel::panelGroup() const
{
    return panelGroup_;
}

void ControlPanel::clearPanelGroup()
{
    if (groupConnection_)
        disconnect(groupConnection_);
    groupConnection_ = QMetaObject::Connection();
    panelGroup_ = nullptr;
}

// Goes by the group's own order of identifiers; a panel without a group is not the last.
// setExpanded() passes the result on with animationStarted.
bool ControlPanel::isLastPanel() const
{
    if (!panelGroup_)
        return false;
    const QStringList order = panelGroup_->panelIdentifiers();
    return !order.isEmpty() && order.last() == identifier_;
}

// The one place where expanded_ changes after construction. A panel that cannot collapse refuses
// both directions, while a disabled control bar blocks expanding only. A call that changes nothing
// sends no signal and saves nothing.
void ControlPanel::setExpanded(bool expanded, bool animate)
{
    if (!collapsible_)
        return;
    if (expanded && !form_->controlBar->isEnabled())
        return;
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    form_->name->setChecked(expanded);
    if (controlBarWidgetOnlyWhenExpanded_ && controlBarWidget_)
        controlBarWidget_->setVisible(expanded);
    if (hasContent_) {
        if (expanded) {
            // The content may have changed while folded, so it is measured again and the slide
            // starts from its present height.
            measureCollapsedContent();
        } else {
            // The content must leave the layout before it slides, or the layout would put it back
            // in place. Fixing the container's size keeps it from shrinking once its layout is
            // empty.
            form_->containerLayout->removeWidget(content_);
            form_->container->setFixedSize(form_->container->size());
        }
        // Forward raises the offset from 0 to the content's height, which folds; Backward lowers
        // it to 0, which unfolds.
        animation_->setDirection(expanded ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
        const bool lastPanel = isLastPanel();
        if (animate) {
            animation_->setDuration(kAnimationMs);
            animation_->start();
            emit animationStarted(expanded, lastPanel);
        } else {
            // Sent before start() here, because a slide of zero length ends inside that call and
            // animationFinished would otherwise come first.
            emit animationStarted(expanded, lastPanel);
            animation_->setDuration(0);
            animation_->start();
        }
    } else {
        // Without content nothing slides and neither animation signal is sent; expandedChanged
        // still is.
        setCollapseOffset(0);
    }
    emit expandedChanged(expanded);
    saveState();
}

void ControlPanel::toggleExpanded()
{
    setExpanded(!expanded_, true);
}

// Shows the panel folded by offset pixels. With 100 px of content and an offset of 40, the content
// moves to y = -40, its mask shows rows 42 to 99 and the container becomes 4 + 100 - 40 = 64 px
// high. The 2 px keep the container's top margin free.
void ControlPanel::setCollapseOffset(int offset)
{
    if (offset == collapseOffset_)
        return;
    collapseOffset_ = offset;
    int contentHeight = 0;
    if (content_) {
        contentHeight = content_->height();
        content_->move(content_->x(), -offset);
        if (offset > 0) {
            // From 98 of 100 px on, the other mask would have no height left. The single row kept
            // instead lies above the container's top edge and is not seen.
            if (offset + 2 >= contentHeight)
                content_->setMask(QRegion(0, 0, content_->width(), 1));
            else
                content_->setMask(QRegion(0, offset + 2, content_->width(), contentHeight - offset - 2));
        }
    }
    form_->container->setFixedHeight(containerMargins() + contentHeight - offset);
    emit collapseOffsetChanged(offset);
}

void ControlPanel::collapseAnimationFinished()
{
    // Lifts the fixed size that setExpanded() and setCollapseOffset() put on the container, so the
    // layout can size it again.
    form_->container->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form_->container->setMinimumSize(0, containerMargins());
    // Only open content returns to the layout. Collapsed content stays where the slide left it,
    // above the container's top edge, so it can do without its mask too.
    if (expanded_ && content_)
        form_->containerLayout->addWidget(content_);
    if (content_)
        content_->clearMask();
    emit animationFinished();
}

// Gives folded content the height the layout would want, and an offset to match. The layout's
// minimum comes first: with a minimum of 80 and a hint of 120 it becomes 80, with a minimum of 0
// it becomes 120, and with both 0 the height stays. Content without a layout is left as it is.
void ControlPanel::measureCollapsedContent()
{
    if (!content_ || !content_->layout())
        return;
    QLayout* layout = content_->layout();
    const int minimum = layout->minimumSize().height();
    const int hint = layout->sizeHint().height();
    if (minimum > 0)
        content_->resize(content_->width(), minimum);
    else if (hint > 0)
        content_->resize(content_->width(), hint);
    setCollapseOffset(content_->height());
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_) {
        if (event->type() == QEvent::Resize) {
            // Keeps the slide's end at the content's real height; a collapsed panel also moves its
            // offset there, or part of the content would show.
            animation_->setEndValue(content_->height());
            if (!expanded_)
                setCollapseOffset(content_->height());
        } else if (event->type() == QEvent::LayoutRequest && !expanded_) {
            // No layout answers this request while the content is folded, so it is measured here.
            // The resize that follows comes back through the filter, and setCollapseOffset()
            // ignores the repeated value.
            measureCollapsedContent();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ControlPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Folded content is outside the layout and does not follow the panel's width by itself.
    if (!expanded_ && content_) {
        const int width = form_->container->contentsRect().width();
        if (width != content_->width())
            content_->resize(width, content_->height());
    }
    // The slide changes the height step by step; the header is not worked out again for these
    // resizes.
    if (animation_->state() != QAbstractAnimation::Running)
        updateFloatingHeader();
}

void ControlPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateFloatingHeader();
    emit moved(y());
}

void ControlPanel::enterEvent(QEvent* event)
{
    if (!highlightDismissed_) {
        // Must run before the flag is set, as setHighlightControls() returns at once afterwards.
        // The first time the pointer enters thus ends highlighting for the panel's lifetime.
        setHighlightControls(false);
        highlightDismissed_ = true;
    }
    QWidget::enterEvent(event);
}

// A click on a panel that is not shown brings it up first. If it was expanded, that is all; if
// collapsed, it goes on to expand, so the click never folds a panel it has just shown.
void ControlPanel::toggleExpandedTriggered()
{
    if (!shown_) {
        if (hideable_) {
            setVisible(true);
            shown_ = true;
            emit shownChanged(true, true);
            saveState();
        }
        if (expanded_)
            return;
    }
    if (!form_->controlBar->isEnabled())
        return;
    setExpanded(!expanded_, true);
    trackPanelEvent(expanded_);
}

// autoExpand is only handed on to the listeners of shownChanged; the panel itself does not act on
// it.
void ControlPanel::setShown(bool shown, bool autoExpand)
{
    if (!hideable_ || shown_ == shown)
        return;
    setVisible(shown);
    shown_ = shown;
    emit shownChanged(shown, autoExpand);
    saveState();
}

void ControlPanel::toggleShown()
{
    if (!hideable_)
        return;
    shown_ = !shown_;
    setVisible(shown_);
    emit shownChanged(shown_, true);
    saveState();
}

void ControlPanel::expandAndScrollToTop()
{
    // Expands without a slide: the scroll request follows after 50 ms, when a 250 ms slide would
    // still be changing the height. A panel whose expander is hidden is only scrolled.
    if (form_->name->isVisibleTo(this) && !expanded_)
        setExpanded(true, false);
    QTimer::singleShot(50, this, &ControlPanel::requestScrollToTop);
}

QString ControlPanel::objectNameFor(const QString& identifier)
{
    return QStringLiteral("ControlPanel-%1").arg(identifier);
}

// For the identifier "Notes" the object name is "ControlPanel-Notes" and the command
// "toggleControlPanel-Notes". The command only expands and scrolls; it does not fold an open
// panel.
QString ControlPanel::toggleCommand(const QString& objectName)
{
    return QStringLiteral("toggle%1").arg(objectName);
}

void ControlPanel::registerShortcut(const QKeySequence& defaultKey)
{
    const QStringList category{tr("Navigating"), tr("Panels")};
    QList<QKeySequence> keys;
    if (!defaultKey.isEmpty())
        keys.append(defaultKey);
    const QString identifier = toggleCommand(objectName());
    ShortcutManager* shortcuts = ShortcutManager::instance();
    QAction* action = shortcuts->addWindowAction(identifier, tr("Go to %1 Panel").arg(form_->name->text()), keys,
                                                 new QAction(tr("Go to %1 Panel").arg(form_->name->text()), this));
    if (!action) {
        LogToConsole(QStringLiteral("ControlPanel: the shortcut %1 is taken; the panel registers none").arg(identifier));
        return;
    }
    shortcutAction_ = action;
    shortcuts->setDefaultCategory(identifier, category);
    shortcuts->setToolTip(identifier, QString());
    connect(action, &QAction::triggered, this, &ControlPanel::expandAndScrollToTop);
    form_->name->setToolTip(action->toolTip());
    // The header's tool tip follows the action's whenever the action changes.
    connect(action, &QAction::changed, this, [this, action] { form_->name->setToolTip(action->toolTip()); });
}

void ControlPanel::setHighlightControls(bool highlight)
{
    if (highlightDismissed_)
        return;
    // An invalid QVariant removes the dynamic property altogether, instead of leaving it there as
    // false.
    form_->controlBar->setProperty("Highlight", highlight ? QVariant(true) : QVariant());
    repolish(form_->controlBar);
}

int ControlPanel::animationDuration()
{
    return kAnimationMs;
}

void ControlPanel::requestScrollIntoView(QRect rect, int margin)
{
    // From container to panel coordinates: with the container at y = 30, below the 2 px margin and
    // the 28 px header, a rectangle at y = 10 is passed on at y = 40.
    emit scrollIntoView(rect.translated(form_->container->pos()), margin);
}

void ControlPanel::requestScrollToTop()
{
    emit scrollToTop();
}

void ControlPanel::requestDockOpen()
{
    emit dockOpen();
}

void ControlPanel::onScrollValueChanged(int value)
{
    updateFloatingHeader();
    emit scrollValueChanged(value);
}

void ControlPanel::updateFloatingHeader()
{
    const QRect visible = visibleRegion().boundingRect();
    // The visible part must be non-empty and start at least one pixel below the panel's top, which
    // means that the top is cut off. A panel wholly out of view gives an empty rectangle and does
    // not float.
    const bool partlyHidden = visible.right() >= visible.left() && visible.top() >= 1 && visible.bottom() >= visible.top();
    const bool shouldFloat = available_ && hideable_ && shown_ && collapsible_ && expanded_ && partlyHidden;
    if (shouldFloat != headerFloating_)
        setHeaderFloating(shouldFloat);
    if (headerFloating_)
        positionFloatingHeader();
}

void ControlPanel::setHeaderFloating(bool floating)
{
    // Set before the widgets move, so a nested updateFloatingHeader() would already see the new
    // state and not start the change again.
    headerFloating_ = floating;
    ClickableWidget* bar = form_->controlBar;
    if (floating) {
        // Holds the bar's place open; otherwise the content would jump up when the bar leaves.
        form_->fixedControlBar->setFixedHeight(bar->height());
        // Reparenting hides the bar, and hiding a widget with the focus passes the focus on to
        // another; clearing it first avoids that.
        if (QWidget* focused = focusWidget()) {
            if (focused == bar || bar->isAncestorOf(focused))
                focused->clearFocus();
        }
        form_->horizontalLayout->removeWidget(bar);
        bar->setParent(floatingHeader_);
        floatingLayout_->addWidget(bar);
        // setParent() leaves a widget hidden, so the bar's visibility is set again after each
        // move.
        bar->setVisible(controlBarShown_);
        floatingHeader_->show();
        floatingHeader_->raise();
    } else {
        form_->fixedControlBar->setMinimumSize(0, 0);
        form_->fixedControlBar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        floatingLayout_->removeWidget(bar);
        bar->setParent(form_->fixedControlBar);
        form_->horizontalLayout->addWidget(bar);
        bar->setVisible(controlBarShown_);
        floatingHeader_->hide();
    }
}

// Places the 30 px header at the top of the visible part, or against its bottom edge when less
// than 30 px remain. If rows 290 to 299 of a 300 px panel are visible, the header covers 270 to
// 299 and slides out of view with the panel's end.
void ControlPanel::positionFloatingHeader()
{
    const QRect visible = visibleRegion().boundingRect();
    QRect target(QPoint(visible.left(), visible.top()), QPoint(visible.left() + width() - 1, visible.top() + 29));
    if (visible.bottom() < visible.top() + 29)
        target.moveBottom(visible.bottom());
    if (floatingHeader_->geometry() != target)
        floatingHeader_->setGeometry(target);
}
