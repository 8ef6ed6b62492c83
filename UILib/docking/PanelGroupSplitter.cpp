/*
 * Keeps the splitter's handle where the top group's content ends, up to a limit taken from the
 * user's drag or from a share of the height. A new fit height reaches topFitHeightChanged, which
 * works out a target and moves the handle through moveHandle. Drags and such moves both end in
 * onSplitterMoved; movingHandle_ tells them apart, and preferredPosition_ carries the dragged
 * position to later fits and to the settings. The state is read at the end of construction and
 * written in the destructor, while the child groups still exist.
 */
#include "PanelGroupSplitter.h"

#include "NativeSettings.h"
#include "PanelGroup.h"

#include <QEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSettings>
#include <QSplitterHandle>

#include <algorithm>

namespace {
constexpr int kHandleWidth = 7;
constexpr int kLastPanelRoom = 60;
const QString kSaveStateKey = QStringLiteral("saveState");
const QString kPreferredPositionKey = QStringLiteral("preferredPosition");
} // namespace

PanelGroupSplitter::PanelGroupSplitter(const QString& identifier, const QString& displayName, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), identifier_(identifier), displayName_(displayName)
{
    setObjectName(QStringLiteral("PanelGroupSplitter-%1").arg(identifier));
    setToolTip(objectName());
    topGroup_ = new PanelGroup(identifier + QStringLiteral("Top"), displayName + QLatin1Char(' ') + tr("Top"), true, this);
    addWidget(topGroup_);
    setStretchFactor(0, 0);
    bottomGroup_ =
        new PanelGroup(identifier + QStringLiteral("Bottom"), displayName + QLatin1Char(' ') + tr("Bottom"), false, this);
    addWidget(bottomGroup_);
    setStretchFactor(1, 1);
    setHandleWidth(kHandleWidth);
    if (QSplitterHandle* between = handle(1))
        between->setAttribute(Qt::WA_Hover);

    connect(this, &QSplitter::splitterMoved, this, &PanelGroupSplitter::onSplitterMoved);
    // Queued signals to this object arrive in the order sent, so fits announced during an
    // animation are handled before topAnimationFinished clears the animation's state.
    connect(topGroup_, &PanelGroup::fitHeightChanged, this, &PanelGroupSplitter::topFitHeightChanged,
            Qt::QueuedConnection);
    connect(topGroup_, &PanelGroup::animationStarted, this, &PanelGroupSplitter::topAnimationStarted);
    connect(topGroup_, &PanelGroup::animationFinished, this, &PanelGroupSplitter::topAnimationFinished,
            Qt::QueuedConnection);
    for (PanelGroup* group : {topGroup_, bottomGroup_}) {
        connect(group, &PanelGroup::minimumLayoutWidthChanged, this,
                &PanelGroupSplitter::groupMinimumLayoutWidthChanged);
        connect(group, &PanelGroup::panelExpandedChanged, this, &PanelGroupSplitter::panelExpandedChanged);
        connect(group, &PanelGroup::dockOpen, this, &PanelGroupSplitter::dockOpen);
    }
    loadState();
}

PanelGroupSplitter::~PanelGroupSplitter()
{
    storeState();
}

void PanelGroupSplitter::loadState()
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QByteArray state = settings.value(kSaveStateKey).toByteArray();
    // Bytes from an edited or damaged file that the splitter cannot read give
    // the first start's equal halves.
    if (state.isEmpty() || !QSplitter::restoreState(state)) {
        setSizes({1, 1});
        halvesPending_ = true;
    }
    bool parsed = false;
    const int position = settings.value(kPreferredPositionKey, -1).toInt(&parsed);
    // 0 is a real choice, the top dragged shut. Text that is no number, or a value such as -5,
    // reads as -1, no choice.
    preferredPosition_ = parsed && position >= -1 ? position : -1;
}

void PanelGroupSplitter::storeState()
{
    if (!shown_)
        return;
    NativeSettings settings;
    settings.beginGroup(objectName());
    const QList<int> current = sizes();
    // A collapsed top group is stored open, unless the user dragged it shut.
    // Without a chosen position it opens at half the height, and that move
    // becomes the chosen position, so the next window's top group is not
    // held to its share. A chosen position stays as the user left it, even
    // where this dock is too small to hold it.
    if (preferredPosition_ != 0 && !current.isEmpty() && current.first() == 0) {
        if (preferredPosition_ == -1)
            moveSplitter(height() / 2, 1);
        else
            moveHandle(preferredPosition_);
    }
    settings.setValue(kSaveStateKey, QSplitter::saveState());
    settings.setValue(kPreferredPositionKey, preferredPosition_);
}

bool PanelGroupSplitter::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        event->accept();
        return true;
    }
    return QSplitter::event(event);
}

void PanelGroupSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    // Halves set before the splitter had a height would be lost: the bottom
    // group takes all growth.
    if (halvesPending_ && height() > 0) {
        halvesPending_ = false;
        setSizes({1, 1});
        // The handle's pixels belong to neither half: a height of 808 leaves 801 to share, 400
        // above and 401 below.
        const int half = (height() - handleWidth()) / 2;
        setSizes({half, height() - handleWidth() - half});
    }
}

void PanelGroupSplitter::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    shown_ = true;
}

void PanelGroupSplitter::setRightSide(bool right)
{
    if (rightSide_ == right)
        return;
    rightSide_ = right;
    topGroup_->setOnRightSide(right);
    bottomGroup_->setOnRightSide(right);
}

void PanelGroupSplitter::setTopShare(double share)
{
    topShare_ = share;
}

void PanelGroupSplitter::setPreferredPosition(int position)
{
    preferredPosition_ = std::max(position, -1);
}

void PanelGroupSplitter::moveHandle(int position)
{
    // moveSplitter emits splitterMoved before it returns, so onSplitterMoved runs with the flag
    // set and leaves preferredPosition_ alone.
    movingHandle_ = true;
    moveSplitter(position, 1);
    movingHandle_ = false;
}

void PanelGroupSplitter::collapseTopGroup()
{
    // preferredPosition_ stays as it was, which lets storeState tell this from a drag to 0 and
    // open the group again.
    moveHandle(0);
}

void PanelGroupSplitter::reset()
{
    halvesPending_ = false;
    topGroup_->reset();
    bottomGroup_->reset();
    // Equal sizes come before the fit, because the fit leaves a top group of size 0 shut.
    setSizes({1, 1});
    preferredPosition_ = -1;
    topFitHeightChanged(topGroup_->fitHeight());
}

void PanelGroupSplitter::refit()
{
    preferredPosition_ = -1;
    topFitHeightChanged(topGroup_->fitHeight());
}

void PanelGroupSplitter::onSplitterMoved(int pos, int)
{
    halvesPending_ = false;
    if (!movingHandle_)
        preferredPosition_ = pos;
}

void PanelGroupSplitter::groupMinimumLayoutWidthChanged(int)
{
    const int width = std::max(topGroup_->minimumLayoutWidth(), bottomGroup_->minimumLayoutWidth());
    if (width == minimumLayoutWidth_)
        return;
    minimumLayoutWidth_ = width;
    emit minimumLayoutWidthChanged(width);
}

void PanelGroupSplitter::topAnimationStarted(bool expanding, bool lastPanel)
{
    if (!expanding || topGroup_->isScrollable())
        return;
    topGroup_->setScrollbarEnabled(false);
    topScrollbarDisabled_ = true;
    lastPanelAnimating_ = lastPanel;
    topSizeAtAnimationStart_ = sizes().value(0);
}

void PanelGroupSplitter::topAnimationFinished()
{
    if (topScrollbarDisabled_) {
        topGroup_->setScrollbarEnabled(true);
        topScrollbarDisabled_ = false;
    }
    lastPanelAnimating_ = false;
    topSizeAtAnimationStart_ = -1;
}

void PanelGroupSplitter::topFitHeightChanged(int fit)
{
    const QList<int> current = sizes();
    const int topSize = current.value(0);
    const int bottomSize = current.value(1);
    int limit = preferredPosition_;
    if (limit == -1) {
        // Without a chosen position the top may fill the dock if the bottom group has no panels,
        // else it gets its share: 800 high at 0.5 gives 400.
        limit = height();
        if (!bottomGroup_->panelIdentifiers().isEmpty())
            limit = int(height() * topShare_);
    }
    // A top of 380 when its last panel began to expand may reach 440 though the limit was 400. A
    // chosen position moves along to 440, so the next fit does not pull the handle back.
    if (lastPanelAnimating_ && topSizeAtAnimationStart_ + kLastPanelRoom > limit) {
        limit = topSizeAtAnimationStart_ + kLastPanelRoom;
        if (preferredPosition_ != -1)
            preferredPosition_ = limit;
    }
    int target = fit;
    if (limit < fit) {
        target = limit;
        // The content no longer fits, so the scroll bar returns before the animation ends;
        // clearing the flag keeps topAnimationFinished from enabling it a second time.
        if (topScrollbarDisabled_) {
            topGroup_->setScrollbarEnabled(true);
            topScrollbarDisabled_ = false;
        }
    }
    if (bottomSize == 0 && target < topSize) {
        moveHandle(target + 1);
        return;
    }
    // While the children are collapsible, getRange starts at 0 and a small fit could shut a group.
    // Turned off, it gives the range that keeps both groups at their minimum sizes.
    setChildrenCollapsible(false);
    int minimum = 0, maximum = 0;
    getRange(1, &minimum, &maximum);
    setChildrenCollapsible(true);
    // Written without std::clamp, which is undefined for a minimum above the maximum; in a dock
    // too small for both groups the maximum wins.
    target = std::min(std::max(target, minimum), maximum);
    // A group still shut here stays shut; only the branch above opens one, the bottom.
    if (topSize == 0 || bottomSize == 0)
        return;
    if (target == topSize)
        return;
    moveHandle(target);
}
