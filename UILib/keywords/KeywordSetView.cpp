/*
 * Shows the keyword tree at its full height and turns clicks, context menus and drops into request
 * signals for the host, which does the actual changes. A drag starts from a remembered press
 * position and carries the keyword with the group it came from. On a drop, acceptsDrag reads that
 * payload back, topLevelAncestor finds the group under the pointer and decideDrop weighs the two.
 * The check marks and the height are kept here, and the height is worked out again whenever rows
 * come, go, expand or collapse.
 */
#include "KeywordSetView.h"

#include "AutoScrollDetector.h"
#include "KeywordDrag.h"
#include "KeywordSetItemDelegate.h"
#include "KeywordSetProxyModel.h"
#include "ProxyStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>

// The drag runner and the source check are replaceable functions with working defaults, so a host
// can swap how a drag is run or judged without subclassing.
KeywordSetView::KeywordSetView(QWidget* parent)
    : QTreeView(parent)
    , dragRunner_([](QDrag* drag) { drag->exec(Qt::MoveAction); })
    , sourceCheck_(&KeywordDrag::isFromThisProcess)
    , autoScrollDetector_(new AutoScrollDetector(this))
{
    // No focus frames around the rows.
    setStyle(ProxyStyle::shared());
    setItemDelegate(new KeywordSetItemDelegate(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->hide();
    // The base class only handles drops; drags out are started by hand in mouseMoveEvent.
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(this, &QTreeView::expanded, this, &KeywordSetView::recalculateHeight);
    connect(this, &QTreeView::collapsed, this, &KeywordSetView::recalculateHeight);
    // A click only asks. The check mark changes when the host answers with setCheckedKeywords, and
    // clicks on group rows emit nothing here.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.data(KindRole).toInt() != KeywordKind)
            return;
        const VirtualPath keyword = index.data(PathRole).value<VirtualPath>();
        if (checked_.contains(keyword))
            emit removeKeywordsRequested({ keyword });
        else
            emit addKeywordsRequested({ keyword });
    });
}

void KeywordSetView::setCheckedKeywords(const QSet<VirtualPath>& keywords)
{
    // Keyword rows are not selectable: the selection stays the user's pick
    // of sets, whatever the current images carry.
    checked_ = keywords;
    // The delegate reads the checked keywords while painting, so a repaint is enough to show them.
    viewport()->update();
}

// An unknown set name leaves the selection as it is. Otherwise the earlier selection is replaced.
void KeywordSetView::selectSet(const QString& name)
{
    auto* proxy = qobject_cast<KeywordSetProxyModel*>(model());
    if (!proxy || !selectionModel())
        return;
    const QModelIndex index = proxy->setIndex(name);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void KeywordSetView::setModel(QAbstractItemModel* model)
{
    auto* proxy = qobject_cast<KeywordSetProxyModel*>(model);
    // A model of another type is refused and the present one stays. A null model is let through
    // and detaches the view.
    if (model && !proxy)
        return;
    // The old model may live on, shared with other views; without this its changes would still
    // resize this view.
    for (const QMetaObject::Connection& connection : qAsConst(modelConnections_))
        disconnect(connection);
    modelConnections_.clear();
    QTreeView::setModel(model);
    if (!proxy)
        return;
    selectionModel()->setCurrentIndex(proxy->allIndex(), QItemSelectionModel::Select | QItemSelectionModel::Current);
    recalculateHeight();
    // New, removed and filtered rows change the height the host shows.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        modelConnections_ << connect(proxy, signal, this, &KeywordSetView::recalculateHeight);
    modelConnections_ << connect(proxy, &QAbstractItemModel::layoutChanged, this, &KeywordSetView::recalculateHeight);
    modelConnections_ << connect(proxy, &QAbstractItemModel::modelReset, this, &KeywordSetView::recalculateHeight);
}

QSize KeywordSetView::sizeHint() const
{
    // Until the height is first worked out the base class's hint serves.
    return sizeHint_.isValid() ? sizeHint_ : QTreeView::sizeHint();
}

void KeywordSetView::recalculateHeight()
{
    if (!model())
        return;
    // The last visible row's bottom, so the host's scroll area scrolls.
    QModelIndex last = model()->index(model()->rowCount() - 1, 0);
    // Follows the last child of each expanded row down to the lowest row on show. An expanded row
    // without children ends the walk, since it is itself the lowest.
    while (last.isValid() && isExpanded(last) && model()->rowCount(last) > 0)
        last = model()->index(model()->rowCount(last) - 1, 0, last);
    // An empty model's row rectangle is empty, with its bottom at -1.
    const int bottom = last.isValid() ? visualRect(last).bottom() : -1;
    // visualRect is relative to the viewport, so the scroll offset is added back. A last row
    // ending at 99 with no scrolling gives 120, the 100 pixels of rows and 20 to spare; an empty
    // model gives 20.
    const int height = bottom + verticalScrollBar()->value() + 21;
    // No width of its own: the host's column gives it.
    sizeHint_ = QSize(0, height);
    // Equal minimum and maximum fix the height, so the host's layout can neither squeeze nor
    // stretch the view.
    setMinimumHeight(height);
    setMaximumHeight(height);
    updateGeometry();
}

// A group row is its own ancestor, so for it the row's own kind and text come back. Both pointers
// must be valid.
void KeywordSetView::topLevelAncestor(const QModelIndex& index, int* kind, QString* text) const
{
    QModelIndex top = index;
    while (top.parent().isValid())
        top = top.parent();
    *kind = top.data(KindRole).toInt();
    *text = top.data(Qt::DisplayRole).toString();
}

// Decides from its arguments alone and changes nothing. Within one group a drop moves the keyword
// in the hierarchy; from another group only a set takes it, so a drag from a set to the All group
// does nothing.
KeywordSetView::Drop KeywordSetView::decideDrop(const VirtualPath& keyword, int setType, const QString& setName,
                                                int rowKind, const VirtualPath& rowPath, int ancestorKind,
                                                const QString& ancestorText)
{
    Drop drop;
    // The Recent row itself names no keyword: it takes nothing.
    if (rowKind == RecentKind)
        return drop;
    // Kind and name must both match, since two different sets share the same kind.
    if (setType == ancestorKind && setName == ancestorText) {
        const QStringList levels = keyword.fragments();
        if (rowKind == AllKind || rowKind == SetKind) {
            // Dropping on the group row moves the keyword to the top level: A > B > C becomes C.
            // One that is already there has nowhere to go.
            if (levels.size() < 2)
                return drop;
            drop.to = VirtualPath(VirtualPath::KeywordScheme, { levels.last() });
        } else {
            // Dropping on the keyword's present parent would change nothing.
            if (rowPath.isEmpty() || rowPath == keyword.parent())
                return drop;
            if (rowPath.toString().startsWith(keyword.toString()))
                return drop;
            // The keyword keeps its last level under the new parent: A > B dropped on C becomes C
            // > B.
            drop.to = rowPath.child(levels.value(levels.size() - 1));
        }
        drop.action = Drop::Move;
        return drop;
    }
    if (ancestorKind == SetKind) {
        drop.action = Drop::AddToSet;
        drop.set = ancestorText;
    }
    return drop;
}

// The source is checked first, and a foreign drag's payload is not read. Use the outputs only when
// this returns true.
bool KeywordSetView::acceptsDrag(const QDropEvent* event, VirtualPath* keyword, int* setType, QString* setName) const
{
    return sourceCheck_(event) && KeywordDrag::read(event->mimeData(), keyword, setType, setName);
}

void KeywordSetView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // Item rectangles are in viewport coordinates, so the viewport does the mapping to the screen;
    // the size carries over unchanged.
    const QRect rect(viewport()->mapToGlobal(visualRect(index).topLeft()), visualRect(index).size());
    int kind = 0;
    QString text;
    topLevelAncestor(index, &kind, &text);
    const int rowKind = index.data(KindRole).toInt();
    if (rowKind == KeywordKind)
        emit contextKeywordMenuRequested(index.data(PathRole).value<VirtualPath>(), kind, text, event->globalPos(), rect);
    else
        emit contextMenuRequested(rowKind, index.data(Qt::DisplayRole).toString(), kind, text, event->globalPos(), rect);
    event->accept();
}

void KeywordSetView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pressPosition_ = event->pos();
}

void KeywordSetView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    // A null position means there is no press waiting to become a drag. Moves with a modifier key
    // held do not start one.
    if (!(event->buttons() & Qt::LeftButton) || pressPosition_.isNull() || event->modifiers() != Qt::NoModifier)
        return;
    if ((event->pos() - pressPosition_).manhattanLength() >= QApplication::startDragDistance())
        startKeywordDrag();
}

void KeywordSetView::startKeywordDrag()
{
    const QModelIndex index = indexAt(pressPosition_);
    // Forgetting the press makes it start at most one drag, and a press on a group row is not
    // tried again on each further move.
    pressPosition_ = QPoint();
    // An invalid index yields kind 0, so a press below the last row ends here as well.
    if (index.data(KindRole).toInt() != KeywordKind)
        return;
    int kind = 0;
    QString text;
    // The group travels with the keyword so that the drop can tell a move from an addition to
    // another set.
    topLevelAncestor(index, &kind, &text);
    auto* drag = new QDrag(this);
    prepareKeywordDrag(*drag, fontMetrics(), index.data(PathRole).value<VirtualPath>(), kind, text);
    dragRunner_(drag);
}

// Keeps at most one row marked, by clearing the old mark before setting the new one. An invalid
// index just clears.
void KeywordSetView::setDropTarget(const QModelIndex& index)
{
    if (QPersistentModelIndex(index) == dropTarget_)
        return;
    // The index is persistent, so it turns invalid by itself if its row is removed during the
    // drag, and there is then no mark to take back.
    if (dropTarget_.isValid())
        model()->setData(dropTarget_, false, MarkedRole);
    const bool hadTarget = dropTarget_.isValid();
    dropTarget_ = index;
    if (index.isValid())
        model()->setData(index, true, MarkedRole);
    if (index.isValid() || hadTarget)
        viewport()->update();
}

void KeywordSetView::dragEnterEvent(QDragEnterEvent* event)
{
    VirtualPath keyword;
    int setType = 0;
    QString setName;
    if (acceptsDrag(event, &keyword, &setType, &setName))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KeywordSetView::dragMoveEvent(QDragMoveEvent* event)
{
    // The view is as tall as its rows: its host scrolls while a drag nears
    // the view's visible edge.
    autoScrollDetector_->onDragMove(viewport()->visibleRegion().boundingRect().adjusted(0, 20, 0, 0), event->pos());
    VirtualPath keyword;
    int setType = 0;
    QString setName;
    if (!acceptsDrag(event, &keyword, &setType, &setName)) {
        event->ignore();
        return;
    }
    // The drag is accepted over the whole view, even where a drop would do nothing; the drop
    // itself is judged in dropEvent.
    event->acceptProposedAction();
    // The set row a drop would add the keyword to is marked.
    const QModelIndex index = indexAt(event->pos());
    QModelIndex target;
    if (index.isValid()) {
        int kind = 0;
        QString text;
        topLevelAncestor(index, &kind, &text);
        // The keyword's own group is not marked, because a drop there moves the keyword instead of
        // adding it.
        if (kind == SetKind && !(setType == kind && setName == text)) {
            // The mark goes on the set's own row even when the pointer is over one of its
            // keywords.
            target = index;
            while (target.parent().isValid())
                target = target.parent();
        }
    }
    setDropTarget(target);
}

void KeywordSetView::dragLeaveEvent(QDragLeaveEvent* event)
{
    autoScrollDetector_->stop();
    setDropTarget(QModelIndex());
    QTreeView::dragLeaveEvent(event);
}

void KeywordSetView::dropEvent(QDropEvent* event)
{
    // Scrolling and the mark end first, so that they are gone on each of the early returns below
    // too.
    autoScrollDetector_->stop();
    setDropTarget(QModelIndex());
    VirtualPath keyword;
    int setType = 0;
    QString setName;
    // Refused until a decision is reached; only a drop that leads to a request is accepted.
    event->ignore();
    if (!acceptsDrag(event, &keyword, &setType, &setName))
        return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    int kind = 0;
    QString text;
    topLevelAncestor(index, &kind, &text);
    const Drop drop = decideDrop(keyword, setType, setName, index.data(KindRole).toInt(),
                                 index.data(PathRole).value<VirtualPath>(), kind, text);
    if (drop.action == Drop::Nothing)
        return;
    event->acceptProposedAction();
    if (drop.action == Drop::Move)
        emit moveKeywordRequested(keyword, drop.to);
    else
        emit addKeywordsToSetRequested({ keyword }, drop.set);
}

void KeywordSetView::wheelEvent(QWheelEvent* event)
{
    // The host's scroll area scrolls.
    event->ignore();
}
