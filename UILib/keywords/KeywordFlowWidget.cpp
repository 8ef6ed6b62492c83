/*
 * Keywords are kept as plain paths, and chip widgets are built for just the ones on show. order_
 * and members_ hold the same keywords, once as a sequence and once for lookup, and have to change
 * together. Changes to the list, the filter or the visibility end in relayout, which works out
 * shown_ from order_ and brings chips_ in line. Picking chips changes selection_ and anchor_ and
 * goes through showSelection instead. checked_ drives the chips in check mode, selection_ in
 * select mode.
 */
#include "KeywordFlowWidget.h"

#include "ContextGrabber.h"
#include "FlowLayout.h"
#include "KeywordDrag.h"
#include "KeywordWidget.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

// The path's text as the filter reads it: levels joined with " > ".
QString filterText(const VirtualPath& keyword)
{
    return keyword.fragments().join(QStringLiteral(" > "));
}

bool isAtOrBelow(const VirtualPath& path, const VirtualPath& root)
{
    if (root.isEmpty())
        return path.isEmpty();
    return !path.isEmpty() && path.toString().startsWith(root.toString());
}

} // namespace

KeywordFlowWidget::KeywordFlowWidget(QWidget* parent)
    : QWidget(parent)
    , flow_(new FlowLayout(0, 2, 2))
    , limitLabel_(new QLabel(tr("Results limited - apply a filter"), this))
    , ancestorText_(tr("All"))
    , dragRunner_([](QDrag* drag, Qt::DropActions actions) { drag->exec(actions); })
    , deleteGrabber_(new ContextGrabber(nullptr, QStringLiteral("Delete"), this))
{
    connect(deleteGrabber_, &ContextGrabber::actionRequested, this, &KeywordFlowWidget::removeSelected);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(flow_);
    limitLabel_->setObjectName(QStringLiteral("limitLabel"));
    limitLabel_->setProperty("Information", true);
    limitLabel_->hide();
    layout->addWidget(limitLabel_);
}

KeywordFlowWidget::~KeywordFlowWidget() = default;

// Both sets survive the switch; only what the chips display changes. Going back to the former mode
// brings its ticks or its selection back.
void KeywordFlowWidget::setCheckable(bool checkable)
{
    if (checkable_ == checkable)
        return;
    checkable_ = checkable;
    for (KeywordWidget* chip : qAsConst(chips_)) {
        chip->setCheckable(checkable);
        chip->setChecked(checkable && checked_.contains(chip->keyword()));
        chip->setSelected(!checkable && selection_.contains(chip->keyword()));
    }
}

void KeywordFlowWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The chip under the pointer, or the chip a child of it belongs to.
    for (QWidget* under = childAt(event->pos()); under && under != this; under = under->parentWidget()) {
        if (auto* chip = qobject_cast<KeywordWidget*>(under)) {
            event->accept();
            if (!checkable_) {
                runChipMenu(chip, event->globalPos());
                return;
            }
            // The host gets the keyword by value and the chip's rectangle in global coordinates,
            // so it needs no access to the chip itself.
            emit contextKeywordMenuRequested(chip->keyword(), ancestorType_, ancestorText_, event->globalPos(),
                                             QRect(chip->mapToGlobal(QPoint(0, 0)), chip->size()));
            return;
        }
    }
    event->ignore();
}

void KeywordFlowWidget::setAncestor(int type, const QString& text)
{
    ancestorType_ = type;
    ancestorText_ = text;
}

void KeywordFlowWidget::setSortFunction(LessThan lessThan)
{
    // Binary search and merging rely on order_ already being sorted by lessThan_, so the function
    // cannot change under a filled list.
    if (!members_.isEmpty())
        return;
    lessThan_ = std::move(lessThan);
}

bool KeywordFlowWidget::isLimited() const
{
    return shown_.size() >= ResultsLimit;
}

bool KeywordFlowWidget::matches(const VirtualPath& keyword) const
{
    // The filter runs over the joined path, so it can span levels: "rope > fr" finds "Europe >
    // France".
    return filter_.isEmpty() || filterText(keyword).contains(filter_, Qt::CaseInsensitive);
}

// The keyword must not be a member yet: members_ would absorb a duplicate, but order_ would hold
// it twice. The callers test for that first.
void KeywordFlowWidget::insertOrdered(const VirtualPath& keyword)
{
    members_.insert(keyword);
    if (!lessThan_) {
        order_.append(keyword);
        return;
    }
    const auto at = std::lower_bound(order_.begin(), order_.end(), keyword, lessThan_);
    order_.insert(at, keyword);
}

// The filter, the sort function and the mode stay as they are; the contents, ticks and selection
// go.
void KeywordFlowWidget::clear()
{
    order_.clear();
    members_.clear();
    checked_.clear();
    selection_.clear();
    anchor_ = VirtualPath();
    relayout();
}

void KeywordFlowWidget::addKeyword(const VirtualPath& keyword)
{
    addKeywords({ keyword });
}

// Keywords already present are skipped, and if none is new the layout is not touched. A set has no
// order of its own, so without a sort function a group lands in arbitrary sequence;
// setOrderedKeywords is the way to keep a given one.
void KeywordFlowWidget::addKeywords(const QSet<VirtualPath>& keywords)
{
    QList<VirtualPath> fresh;
    for (const VirtualPath& keyword : keywords) {
        if (!members_.contains(keyword))
            fresh.append(keyword);
    }
    if (fresh.isEmpty())
        return;
    // Inserting one by one searches and shifts the list for each keyword. Above 16 new ones the
    // group is sorted and merged with order_ in a single pass; both inputs must be sorted by the
    // same function.
    if (lessThan_ && fresh.size() > 16) {
        // One merge for a large group.
        std::sort(fresh.begin(), fresh.end(), lessThan_);
        QList<VirtualPath> merged;
        merged.reserve(order_.size() + fresh.size());
        std::merge(order_.cbegin(), order_.cend(), fresh.cbegin(), fresh.cend(), std::back_inserter(merged), lessThan_);
        order_ = merged;
        for (const VirtualPath& keyword : qAsConst(fresh))
            members_.insert(keyword);
    } else {
        for (const VirtualPath& keyword : qAsConst(fresh))
            insertOrdered(keyword);
    }
    relayout();
}

// Replaces the contents but keeps the selection and the anchor as far as their keywords are still
// there.
void KeywordFlowWidget::setKeywords(const QSet<VirtualPath>& keywords)
{
    const QSet<VirtualPath> selected = selection_;
    const VirtualPath anchor = anchor_;
    const QSet<VirtualPath> checked = checked_;
    order_.clear();
    members_.clear();
    addKeywords(keywords);
    checked_ = checked;
    selection_ = selected & members_;
    anchor_ = members_.contains(anchor) ? anchor : VirtualPath();
    // Needed although addKeywords lays out too: that call returns early for an empty set, and it
    // ran before the selection was cut down to the new members.
    relayout();
}

// Ignored when a sort function is set, since the given order would break the sorted list. The
// first of several duplicates counts: B, A, B becomes B, A.
void KeywordFlowWidget::setOrderedKeywords(const QList<VirtualPath>& keywords)
{
    if (lessThan_)
        return;
    const QSet<VirtualPath> selected = selection_;
    const VirtualPath anchor = anchor_;
    order_.clear();
    members_.clear();
    for (const VirtualPath& keyword : keywords) {
        if (!members_.contains(keyword))
            insertOrdered(keyword);
    }
    selection_ = selected & members_;
    anchor_ = members_.contains(anchor) ? anchor : VirtualPath();
    relayout();
}

// Takes the keyword out of the sets and the order but leaves anchor_, shown_ and the chip alone.
// The caller has to repair the anchor and call relayout.
void KeywordFlowWidget::dropKeyword(const VirtualPath& keyword)
{
    members_.remove(keyword);
    order_.removeOne(keyword);
    checked_.remove(keyword);
    selection_.remove(keyword);
}

// Removes the keyword with everything below it. If the keyword itself is not a member nothing
// happens, even when members lie below it.
void KeywordFlowWidget::removeKeyword(const VirtualPath& keyword)
{
    if (!members_.contains(keyword))
        return;
    // A copy, because dropKeyword edits order_ during the loop.
    const QList<VirtualPath> all = order_;
    const VirtualPath anchor = anchor_;
    for (const VirtualPath& path : all) {
        if (isAtOrBelow(path, keyword))
            dropKeyword(path);
    }
    // Has to come before relayout: reanchor looks up the old anchor's position in shown_, which
    // still lists the removed keywords until then.
    if (!anchor.isEmpty() && !members_.contains(anchor))
        reanchor(anchor);
    relayout();
}

void KeywordFlowWidget::removeKeywords(const QSet<VirtualPath>& keywords)
{
    for (const VirtualPath& keyword : keywords)
        removeKeyword(keyword);
}

void KeywordFlowWidget::moveKeyword(const VirtualPath& from, const VirtualPath& to)
{
    if (!members_.contains(from))
        return;
    // Walking a copy also keeps keywords inserted under their new path from being visited again.
    const QList<VirtualPath> all = order_;
    for (const VirtualPath& path : all) {
        if (!isAtOrBelow(path, from))
            continue;
        const VirtualPath moved = path.rebased(from, to);
        // Read before dropKeyword clears the tick. When the new path is already a member, it ends
        // up checked if either of the two was.
        const bool wasChecked = checked_.contains(path);
        dropKeyword(path);
        if (!members_.contains(moved))
            insertOrdered(moved);
        if (wasChecked)
            checked_.insert(moved);
    }
    if (anchor_ == from)
        anchor_ = to;
    relayout();
}

void KeywordFlowWidget::setCheckedKeywords(const QSet<VirtualPath>& keywords)
{
    if (!checkable_)
        return;
    // The set may name keywords the flow does not hold; they stay in it, and a chip created later
    // for one of them starts out checked.
    checked_ = keywords;
    for (KeywordWidget* chip : qAsConst(chips_))
        chip->setChecked(checked_.contains(chip->keyword()));
}

// Selected keywords that the filter hides stay selected; only the chips on show change.
void KeywordFlowWidget::setFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    relayout();
}

// Until the first show relayout yields no chips, so a hidden flow can be filled at the cost of the
// paths alone.
void KeywordFlowWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (materialised_)
        return;
    materialised_ = true;
    relayout();
}

void KeywordFlowWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window also sends a hide event, but the widget then still counts as visible
    // and keeps its chips.
    if (!materialised_ || isVisible())
        return;
    materialised_ = false;
    // A sorted list (the library's large ones) lets go of its selection.
    if (lessThan_) {
        selection_.clear();
        anchor_ = VirtualPath();
    }
    relayout();
}

void KeywordFlowWidget::setSingleImage(bool singleImage)
{
    if (singleImage == singleImage_)
        return;
    // Kept as well as passed on, because createChip hands the value to chips made later.
    singleImage_ = singleImage;
    for (KeywordWidget* chip : qAsConst(chips_))
        chip->setSingleImage(singleImage);
}

void KeywordFlowWidget::setCollection(bool collection)
{
    if (collection == collection_)
        return;
    collection_ = collection;
    for (KeywordWidget* chip : qAsConst(chips_))
        chip->setCollection(collection);
}

// The handlers ask the chip for its keyword when the signal arrives, so they need no copy of the
// path.
KeywordWidget* KeywordFlowWidget::createChip(const VirtualPath& keyword)
{
    auto* chip = new KeywordWidget(this);
    chip->setKeyword(keyword);
    chip->setCheckable(checkable_);
    chip->setSingleImage(singleImage_);
    chip->setCollection(collection_);
    connect(chip, &KeywordWidget::removeKeywordRequested, this,
            [this, chip] { emit removeKeywordsRequested({ chip->keyword() }); });
    connect(chip, &KeywordWidget::addKeywordRequested, this,
            [this, chip] { emit addKeywordsRequested({ chip->keyword() }); });
    connect(chip, &KeywordWidget::selectRequested, this, [this, chip] { onSelect(chip); });
    connect(chip, &KeywordWidget::toggleSelectRequested, this, [this, chip] { onToggleSelect(chip); });
    connect(chip, &KeywordWidget::extendSelectRequested, this, [this, chip] { onExtendSelect(chip); });
    connect(chip, &KeywordWidget::dragRequested, this, [this, chip] { onDrag(chip); });
    return chip;
}

// Brings the widgets in line with the data: the first 100 matches in order_ are shown, or none
// while the flow is hidden. Chips whose keyword stays on show are reused, so adding one keyword
// does not rebuild the others.
void KeywordFlowWidget::relayout()
{
    QList<VirtualPath> shown;
    if (materialised_) {
        for (const VirtualPath& keyword : qAsConst(order_)) {
            if (shown.size() == ResultsLimit)
                break;
            if (matches(keyword))
                shown.append(keyword);
        }
    }
    // Deleting a layout item leaves its widget alive. The layout is emptied completely because the
    // surviving chips are added again below in their new order.
    while (QLayoutItem* item = flow_->takeAt(0))
        delete item;
    const QSet<VirtualPath> keep(shown.cbegin(), shown.cend());
    for (auto it = chips_.begin(); it != chips_.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: the chip may be the sender of the signal that got here.
        it.value()->hide();
        it.value()->deleteLater();
        it = chips_.erase(it);
    }
    for (const VirtualPath& keyword : qAsConst(shown)) {
        KeywordWidget* chip = chips_.value(keyword);
        if (!chip) {
            chip = createChip(keyword);
            chips_.insert(keyword, chip);
        }
        chip->setChecked(checkable_ && checked_.contains(keyword));
        chip->setSelected(!checkable_ && selection_.contains(keyword));
        flow_->addWidget(chip);
        chip->show();
    }
    shown_ = shown;
    limitLabel_->setVisible(isLimited());
    updateGeometry();
}

// Enough after a pick, since the chips on show stay the same and only their state differs.
void KeywordFlowWidget::showSelection()
{
    for (KeywordWidget* chip : qAsConst(chips_))
        chip->setSelected(!checkable_ && selection_.contains(chip->keyword()));
}

void KeywordFlowWidget::onSelect(KeywordWidget* chip)
{
    selection_ = { chip->keyword() };
    anchor_ = chip->keyword();
    showSelection();
    deleteGrabber_->grab();
}

void KeywordFlowWidget::onToggleSelect(KeywordWidget* chip)
{
    const VirtualPath keyword = chip->keyword();
    // remove returns false when the keyword was not selected, which is the case that selects it.
    // Deselecting a chip other than the anchor leaves the anchor in place.
    if (!selection_.remove(keyword)) {
        selection_.insert(keyword);
        anchor_ = keyword;
        deleteGrabber_->grab();
    } else if (anchor_ == keyword) {
        reanchor(keyword);
    }
    showSelection();
}

void KeywordFlowWidget::reanchor(const VirtualPath& oldAnchor)
{
    // The next selected chip on show takes the anchor, else the first.
    const int from = shown_.indexOf(oldAnchor);
    anchor_ = VirtualPath();
    // The search starts behind the old anchor and wraps round: with 5 chips and the anchor at 3 it
    // tries 4, 0, 1, 2, 3. An anchor not on show gives -1, so it starts at 0. With nothing on show
    // the loop does not run, and the modulo never sees zero.
    for (int i = 0; i < shown_.size() && anchor_.isEmpty(); ++i) {
        const VirtualPath& candidate = shown_.at((from + 1 + i) % shown_.size());
        if (selection_.contains(candidate) && members_.contains(candidate))
            anchor_ = candidate;
    }
}

void KeywordFlowWidget::onExtendSelect(KeywordWidget* chip)
{
    if (shown_.isEmpty())
        return;
    // The anchor stays put while the range is extended again: from anchor 5, picking 2 selects 2
    // to 5, and then picking 8 selects 5 to 8 and drops 2 to 4.
    if (anchor_.isEmpty())
        anchor_ = shown_.first();
    const int from = shown_.indexOf(anchor_);
    const int to = shown_.indexOf(chip->keyword());
    if (to < 0)
        return;
    // Without the anchor on show the range runs to the end; keywords not on
    // show keep their state.
    const int first = from < 0 ? to : std::min(from, to);
    const int last = from < 0 ? shown_.size() - 1 : std::max(from, to);
    for (int i = 0; i < shown_.size(); ++i) {
        if (i >= first && i <= last)
            selection_.insert(shown_.at(i));
        else
            selection_.remove(shown_.at(i));
    }
    showSelection();
}

void KeywordFlowWidget::onDrag(KeywordWidget* chip)
{
    // The chip becomes the drag's source widget, which is what isFromThisProcess looks for at the
    // drop.
    auto* drag = new QDrag(chip);
    prepareKeywordDrag(*drag, fontMetrics(), chip->keyword(), ancestorType_, ancestorText_);
    // Only a move: a drop files the keyword elsewhere in the library.
    dragRunner_(drag, Qt::MoveAction);
}
