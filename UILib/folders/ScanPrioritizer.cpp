/*
 * Merges requested items with the unread ones the view reports into one hot set, at most once per
 * timer interval. prioritizeForScanning queues an item and arms the single-shot timer; its timeout
 * runs adjustPriority, which prunes the queue, tops the set up from the view and hands it to send.
 * m_pending and m_runs go together: an item that leaves the queue must lose its run count too. A
 * run does not arm the next one, so items still pending wait for another trigger.
 */
#include "ScanPrioritizer.h"

#include "FileReconcilerThread.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "PrioritizeScanningHint.h"
#include "ScanPriorityView.h"
#include "Scanner.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QTimer>

namespace {

constexpr int kItemRole = 257;
constexpr int kIntervalMs = 500;

} // namespace

ScanPrioritizer::ScanPrioritizer(QAbstractItemModel* model, QObject* parent)
    : QObject(parent), m_model(model), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ScanPrioritizer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ScanPrioritizer::adjustPriority);
}

ScanPrioritizer::~ScanPrioritizer()
{
    m_timer->stop();
}

void ScanPrioritizer::setView(ScanPriorityView* view)
{
    m_timer->stop();
    m_view = view;
    // A new view is looked at one interval after it comes.
    if (view)
        m_timer->start();
}

void ScanPrioritizer::batchAdjustPriority()
{
    // A throttle, not a debounce: the first trigger of a burst fixes the run.
    if (!m_timer->isActive())
        m_timer->start();
}

void ScanPrioritizer::prioritizeForScanning(const QModelIndex& modelIndex)
{
    const QVariant data = m_model && modelIndex.isValid() ? m_model->data(modelIndex, kItemRole) : QVariant();
    const MediaItemPtr item = data.value<MediaItemPtr>();
    // Asked again, an item keeps its one place.
    if (!qualifies(item))
        return;
    for (const MediaItemPtr& pending : qAsConst(m_pending))
        if (pending->id() == item->id())
            return;
    m_pending.append(item);
    // One item was appended, so dropping one restores the limit: with 200 waiting, the 201st
    // pushes out the oldest request together with its run count.
    if (m_pending.size() > kMaximumHotItems) {
        m_runs.remove(m_pending.first()->id());
        m_pending.removeFirst();
    }
    if (m_view)
        batchAdjustPriority();
}

bool ScanPrioritizer::qualifies(const MediaItemPtr& item)
{
    return item && !item->id().isNull() && !item->isFilled();
}

void ScanPrioritizer::adjustPriority()
{
    if (!m_view)
        return;
    MediaList hot;
    QSet<QUuid> listed;
    MediaList stillPending;
    for (const MediaItemPtr& item : qAsConst(m_pending)) {
        // Read by now, or never to be read: the request is done.
        const int runs = m_runs.value(item->id());
        // The count is of runs already made. An item goes out at counts 0 to 9 and is dropped at
        // 10, so it is sent at most ten times.
        if (!qualifies(item) || runs >= kMaximumRequestRuns) {
            m_runs.remove(item->id());
            continue;
        }
        m_runs.insert(item->id(), runs + 1);
        stillPending.append(item);
        hot.append(item);
        listed.insert(item->id());
    }
    m_pending = stillPending;
    // Requests already hold the first places; the screen comes next, then the next page. The break
    // leaves the inner loop, and a full set stops the second list at its first item.
    for (const MediaList& items : {m_view->visibleItems(), m_view->nextPageItems()})
        for (const MediaItemPtr& item : items) {
            if (hot.size() >= kMaximumHotItems)
                break;
            if (qualifies(item) && !listed.contains(item->id())) {
                hot.append(item);
                listed.insert(item->id());
            }
        }
    // An empty set is not sent, so the scanner keeps the previous one.
    if (!hot.isEmpty())
        send(hot.mid(0, kMaximumHotItems));
}

void ScanPrioritizer::send(const MediaList& items) const
{
    if (m_sink) {
        m_sink(items);
        return;
    }
    if (FileReconcilerThread* reconciler = Scanner().reconciler())
        reconciler->requestHotScanning(items, ReplaceHotScans);
    else
        LogToConsole(QStringLiteral("ScanPrioritizer: no scanner; %1 items not put first").arg(items.size()));
}
