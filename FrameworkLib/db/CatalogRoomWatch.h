#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Waits for room on the disk of a catalog file that a full disk refused, for
// the writer's refused changes and for a catalog that could not be made at
// start. While it waits, the disk's room is looked at every kRoomLookMs;
// `retry` runs as soon as it has grown, and at the latest after the wait,
// which doubles from the first to the last with each try that finds the
// disk full again. Lives on the thread that asks it.
class CatalogRoomWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRoomLookMs = 1000;
    static constexpr int kRoomWaitFirstMs = 5000;
    static constexpr int kRoomWaitLastMs = 60000;

    CatalogRoomWatch(std::function<void()> retry, QObject* parent = nullptr);

    // Begins a wait for room on the disk of `file`.
    void hold(const QString& file);
    bool isWaiting() const;
    // The wait before the next try, in ms.
    int waitMs() const { return m_waitMs; }
    // The refused work went through: true when it had waited for room (the
    // disk has room again); the next full disk begins with the first wait.
    bool stored();
    void stop();
    QString file() const { return m_file; }

private:
    void look();
    qint64 room() const;

    std::function<void()> m_retry;
    QTimer* m_timer;
    QElapsedTimer m_sinceHeld;
    qint64 m_roomWhenHeld = 0;
    int m_waitMs = kRoomWaitFirstMs;
    QString m_file;
};
