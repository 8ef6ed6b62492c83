#pragma once

#include "MediaList.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>

class QAbstractItemModel;
class QModelIndex;
class QTimer;
class ScanPriorityView;

// Makes the scanner read first the files the user looks at or asked for:
// shortly after the thumbnails on screen change, or after a request, the
// unread items of the requests, of the screen and of the next page go to
// the scanner as its hot set, replacing the previous one. Runs are at least
// the timer's interval apart however fast the user scrolls.
class ScanPrioritizer : public QObject
{
    Q_OBJECT

public:
    // The hot set's size, and how many runs an item that never gets read is
    // asked for before it is given up.
    static constexpr int kMaximumHotItems = 200;
    static constexpr int kMaximumRequestRuns = 10;

    ScanPrioritizer(QAbstractItemModel* model, QObject* parent = nullptr);
    ~ScanPrioritizer() override;

    // Null detaches; requests then wait for the next view.
    void setView(ScanPriorityView* view);
    ScanPriorityView* view() const { return m_view; }
    // Where the hot set goes; the scanner's reconciler unless a test hands
    // in its own.
    void setHotSetSink(std::function<void(const MediaList&)> sink) { m_sink = std::move(sink); }
    QTimer* timer() const { return m_timer; }
    MediaList pendingRequests() const { return m_pending; }

public slots:
    void batchAdjustPriority();
    void prioritizeForScanning(const QModelIndex& modelIndex);

protected slots:
    void adjustPriority();

private:
    static bool qualifies(const MediaItemPtr& item);
    void send(const MediaList& items) const;

    QAbstractItemModel* m_model;
    QTimer* m_timer;
    MediaList m_pending;
    QHash<QUuid, int> m_runs; // by item id: runs a pending request was sent in
    ScanPriorityView* m_view = nullptr;
    std::function<void(const MediaList&)> m_sink;
};
