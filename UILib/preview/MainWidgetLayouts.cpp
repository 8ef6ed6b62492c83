/*
 * Switches between layouts of one to six views, places the views and pages through the list.
 * setLayout() is the centre: it settles which views leave, asks before auditions are lost, moves
 * pinned items into the remaining views, then arranges and refills them. The views persist across
 * layouts and are shown, hidden or emptied, so the flags of a leaving view have to be cleared.
 * Whether an audition is running changes several of these steps. The picker calls setLayout() and
 * follows layoutChanged().
 */
#include "MainWidget.h"

#include "Analytics.h"
#include "LvMessageBox.h"
#include "MainScene.h"
#include "MainView.h"
#include "PicklistWidget.h"
#include "PreviewThumbnailList.h"
#include "ThumbnailModel.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Rectangles by their inclusive corners, as the layouts are drawn up.
QRect corners(int left, int top, int right, int bottom)
{
    // Both corners belong to the rectangle: corners(0, 0, 99, 49) is 100 wide and 50 high.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// Returns false when the layout is already set or the user keeps the auditions. Both happen before
// anything is changed, so a refusal needs no undoing.
bool MainWidget::setLayout(MainWidget::Layout newLayout, bool enteringAudition)
{
    if (newLayout == m_layout)
        return false;
    const int oldCount = viewCount(m_layout);
    // Single counts every old view as leaving, view 0 included: it is refilled.
    const int newCount = newLayout == Single ? 0 : viewCount(newLayout);
    QList<MainView*> leaving;
    if (newCount < oldCount) {
        // From Quad to Vertical these are views 2 and 3; from Quad to Single all four.
        leaving = m_views.mid(newCount, oldCount - newCount);
        int auditioning = 0;
        bool referenceLeaves = false;
        for (MainView* view : leaving) {
            auditioning += view->isAuditionReference() || !view->auditioningSettingId().isEmpty() ? 1 : 0;
            referenceLeaves = referenceLeaves || view->isAuditionReference();
        }
        // An audition does not outlive its reference: if that view goes, the views that would have
        // stayed are emptied too.
        if (referenceLeaves)
            leaving = m_views.mid(0, oldCount);
        if (auditioning > 0 && !confirmDiscardAuditions())
            return false;
    }
    // Read before the loops below clear the flags; the end of the method compares it with the
    // state reached.
    const bool wasAuditioning = isAuditioning();
    m_layout = newLayout;
    if (newLayout != Single) {
        // Going from one layout of several views to another finds NoSplit already set, so the
        // saved mode survives until Single brings it back.
        if (m_splitMode != MainScene::NoSplit) {
            m_savedSplitMode = m_splitMode;
            setSplitMode(MainScene::NoSplit);
        }
        m_views.first()->setControlsVisible(true);
    } else {
        MainView* first = m_views.first();
        first->setControlsVisible(false);
        first->setPinned(false);
        first->setAwaitingPreset(false);
        first->setAuditionReference(false);
        m_pageOffset = 0;
        if (m_savedSplitMode != MainScene::NoSplit) {
            setSplitMode(m_savedSplitMode);
            m_savedSplitMode = MainScene::NoSplit;
        }
    }
    for (MainView* view : leaving) {
        ThumbnailModel* moving = view->thumbnailModel();
        // A pinned item stays on screen while there is room for it.
        if (!wasAuditioning && !enteringAudition && moving && view->isPinned() && newCount > 0) {
            for (MainView* target : m_views.mid(0, newCount)) {
                // From Quad to Vertical with views 0 and 3 pinned, view 0 is passed over and view
                // 3's item goes to view 1. That view is pinned in turn, so the next leaving item
                // cannot take it.
                if (leaving.contains(target) || (target->thumbnailModel() && target->isPinned()))
                    continue;
                // The target is about to lose the current item, so the incoming one becomes
                // current first.
                if (target->thumbnailModel() && target->thumbnailModel()->isCurrent() && m_list)
                    m_list->setCurrentThumbnail(moving, false);
                target->load(moving);
                target->setPinned(true);
                break;
            }
        }
        if (view->thumbnailModel())
            view->unload(false);
        view->setPinned(false);
        view->setAwaitingPreset(false);
        view->setAuditionReference(false);
    }
    // A layout that grows during an audition gains drop targets: from Vertical to Quad, views 2
    // and 3 are emptied and await a preset.
    if (newCount > oldCount && wasAuditioning) {
        for (MainView* view : m_views.mid(oldCount, newCount - oldCount)) {
            view->unload(false);
            view->setAwaitingPreset(true);
            view->setPinned(true);
        }
    }
    // Runs once m_layout and the views' flags are final, since placing and filling the views
    // depend on them.
    arrangeViews();
    computeShownItems();
    updateViews(false);
    if (newLayout != Single && !m_toolView)
        settleActiveView();
    emit layoutChanged(m_layout);
    if (newLayout != Single && !enteringAudition && !wasAuditioning)
        m_preferredLayout = newLayout;
    // Reached when the switch itself ended the audition. endAuditioning() takes its views out
    // beforehand and emits the signal on its own.
    if (wasAuditioning && !isAuditioning()) {
        m_preferredLayout = newLayout;
        emit auditioningFinished();
    }
    return true;
}

void MainWidget::arrangeViews()
{
    const int W = width();
    const int H = height();
    QList<QRect> rects;
    QList<int> positions;
    // Three equal columns with the middle one centred. For W = 900, T is 300 and S is 298, giving
    // 0 to 297, 301 to 598 and 602 to 899, with gaps of 3 pixels.
    const auto columns = [W](int top, int bottom) {
        const int T = W / 3;
        const int S = T - 2;
        return QList<QRect>{corners(0, top, T - 3, bottom), corners((W - S) / 2, top, T - 3 + (W - S) / 2, bottom),
                            corners(W - S, top, W - 1, bottom)};
    };
    switch (m_layout) {
    case Vertical:
        // For W = 1000 the halves run from 0 to 497 and 502 to 999, leaving a gap of 4. An odd
        // width widens the gap and keeps the halves equal.
        rects = {corners(0, 0, W / 2 - 3, H - 1), corners(W - W / 2 + 2, 0, W - 1, H - 1)};
        positions = {0, 0};
        break;
    case Horizontal:
        rects = {corners(0, 0, W - 1, H / 2 - 3), corners(0, H - H / 2 + 2, W - 1, H - 1)};
        // The lower row gets 1 in Horizontal, Quad and Six, while Rows gives 0 throughout.
        positions = {0, 1};
        break;
    case Columns:
        rects = columns(0, H - 1);
        positions = {0, 0, 0};
        break;
    case Rows: {
        const int T = H / 3;
        const int S = T - 2;
        rects = {corners(0, 0, W - 1, T - 3), corners(0, (H - S) / 2, W - 1, T - 3 + (H - S) / 2),
                 corners(0, H - S, W - 1, H - 1)};
        positions = {0, 0, 0};
        break;
    }
    case Quad: {
        const int w = W / 2;
        const int h = H / 2;
        rects = {corners(0, 0, w - 3, h - 3), corners(W - w + 2, 0, W - 1, h - 3), corners(0, H - h + 2, w - 3, H - 1),
                 corners(W - w + 2, H - h + 2, W - 1, H - 1)};
        positions = {0, 0, 1, 1};
        break;
    }
    case Six: {
        const int h = H / 2;
        rects = columns(0, h - 3) + columns(H - h + 2, H - 1);
        positions = {0, 0, 0, 1, 1, 1};
        break;
    }
    default:
        rects = {corners(0, 0, W - 1, H - 1)};
        break;
    }
    // Covers the hidden views as well. Those beyond the list of rectangles keep their old geometry
    // and are just hidden; Single has no positions, so the controls stay where they were.
    for (int i = 0; i < m_views.size(); ++i) {
        MainView* view = m_views.at(i);
        if (i < rects.size())
            view->setGeometry(rects.at(i));
        if (i < positions.size())
            view->setControlsPosition(positions.at(i));
        view->setVisible(i < viewCount(m_layout));
    }
}

void MainWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeViews();
}

void MainWidget::togglePreferredLayout()
{
    Analytics::track(QStringLiteral("Main Widget"), QStringLiteral("Toggle Layout"));
    setLayout(m_layout == Single ? m_preferredLayout : Single);
}

// Makes the item just before the page current. With m_current 5 and m_pageOffset -1 the target is
// 3; the result never goes below 0. With every view pinned there is nothing to page.
void MainWidget::pagePrevious()
{
    if (m_layout == Single || m_current < 0 || !m_list || unpinnedViewCount() == 0)
        return;
    int pos = m_current;
    if (m_multipleSelection) {
        // With several items selected, paging stays inside the selection. Positions count only
        // once it is in list order, hence the sort, and a current item outside the selection stops
        // the paging.
        QModelIndexList selected = m_list->selectedIndexes();
        m_list->sortInListOrder(selected);
        ThumbnailModel* current = m_list->at(m_current);
        pos = current ? selected.indexOf(current->persistentIndex()) : -1;
        if (pos < 0)
            return;
        const int target = qMax(pos + m_pageOffset, 1) - 1;
        m_list->setCurrentThumbnail(m_list->find(selected.value(target)), true);
        return;
    }
    m_list->setCurrentThumbnail(m_list->at(qMax(pos + m_pageOffset, 1) - 1), true);
}

void MainWidget::pageNext()
{
    const int unpinned = unpinnedViewCount();
    if (m_layout == Single || m_current < 0 || !m_list || unpinned == 0)
        return;
    if (m_multipleSelection) {
        QModelIndexList selected = m_list->selectedIndexes();
        m_list->sortInListOrder(selected);
        ThumbnailModel* current = m_list->at(m_current);
        const int pos = current ? selected.indexOf(current->persistentIndex()) : -1;
        if (pos < 0 || selected.isEmpty())
            return;
        // Steps past the page by the number of unpinned views, stopping at the last selected item.
        const int target = qMin(pos + m_pageOffset + unpinned, selected.size() - 1);
        m_list->setCurrentThumbnail(m_list->find(selected.value(target)), true);
        return;
    }
    const int n = m_list->count();
    if (n == 0)
        return;
    // With m_current 5, m_pageOffset -1 and 4 unpinned views the target is 8; in a list of 7 items
    // it is cut to 6.
    m_list->setCurrentThumbnail(m_list->at(qMin(m_current + m_pageOffset + unpinned, n - 1)), true);
}

// Called by setLayout() when no m_toolView is left. A pinned last view is unpinned and nothing
// more is done; otherwise the last view that shows an item makes it current.
void MainWidget::settleActiveView()
{
    if (m_layout == Single)
        return;
    const QList<MainView*> views = layoutViews();
    if (views.last()->isPinned()) {
        views.last()->setPinned(false);
        return;
    }
    for (int i = views.size() - 1; i >= 0; --i) {
        if (ThumbnailModel* shown = views.at(i)->thumbnailModel()) {
            if (m_list)
                m_list->setCurrentThumbnail(shown, false);
            return;
        }
    }
}

bool MainWidget::isAuditioning() const
{
    return m_active && anyViewInAuditionState();
}

// True means go ahead. It does so without asking when no view carries a setting, so a reference
// alone raises no question, or when nothing is selected in the list.
bool MainWidget::confirmDiscardAuditions()
{
    // exec() runs its own event loop, so another layout request can arrive while the box is open;
    // it is refused instead of opening a second box.
    if (m_discardQuestionShowing)
        return false;
    bool auditioning = false;
    for (MainView* view : layoutViews())
        auditioning = auditioning || !view->auditioningSettingId().isEmpty();
    if (!auditioning || (m_list && m_list->numSelected() == 0))
        return true;
    LvMessageBox box(QMessageBox::Question, tr("Discard Presets"),
                     tr("There are presets being auditioned. Are you sure you want to discard them?"),
                     QMessageBox::NoButton, this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.addButton(tr("Cancel"), QMessageBox::NoRole);
    QPushButton* discard = box.addButton(tr("Discard and Continue"), QMessageBox::YesRole);
    box.setDefaultButton(discard);
    m_discardQuestionShowing = true;
    box.exec();
    m_discardQuestionShowing = false;
    // Any way of closing the box other than the discard button counts as a refusal.
    return box.clickedButton() == discard;
}

QString MainWidget::layoutText(int layout)
{
    // Indexed by the layout's value, so the order has to match the Layout enum. The texts are only
    // marked here and translated on each call; a value outside Single to Six gives an empty
    // string.
    static const char* const texts[] = {QT_TR_NOOP("Single"), QT_TR_NOOP("Vertical"), QT_TR_NOOP("Horizontal"),
                                        QT_TR_NOOP("Columns"), QT_TR_NOOP("Rows"), QT_TR_NOOP("Quad"),
                                        QT_TR_NOOP("Six")};
    return layout >= Single && layout <= Six ? tr(texts[layout]) : QString();
}

void MainWidget::setupLayoutPicker(PicklistWidget* picker, QAbstractButton* linkButton)
{
    if (!picker)
        return;
    // Each entry carries its layout value as data, and the lookups go by that value, not by the
    // row.
    for (int layout = Single; layout <= Six; ++layout)
        picker->addItem(layoutText(layout), layout);
    picker->setCurrentIndex(picker->findData(int(m_layout)));
    connect(picker, &PicklistWidget::currentIndexEdited, this, &MainWidget::onLayoutCurrentIndexEdited);
    // Keeps the picker right when the layout changes elsewhere, for instance on an audition's
    // start. With the picker as context, Qt drops the connection when the picker is destroyed.
    connect(this, &MainWidget::layoutChanged, picker,
            [picker](MainWidget::Layout layout) { picker->setCurrentIndex(picker->findData(int(layout))); });
    if (linkButton) {
        linkButton->setChecked(m_viewsLinked);
        connect(linkButton, &QAbstractButton::clicked, this, &MainWidget::setViewsLinked);
    }
}

void MainWidget::onLayoutCurrentIndexEdited(int currentIndex)
{
    auto* picker = qobject_cast<PicklistWidget*>(sender());
    if (!picker)
        return;
    // Tracked before the outcome is known, so a refused choice is counted as well.
    Analytics::track(QStringLiteral("Main Widget"), QStringLiteral("Layout Changed"));
    // Refused (or unchanged): the picker shows the layout that stands.
    if (!setLayout(Layout(picker->itemData(currentIndex).toInt()), false))
        picker->setCurrentIndex(picker->findData(int(m_layout)));
}
