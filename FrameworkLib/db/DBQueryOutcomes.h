#pragma once

#include "DBQueryCallOutEvent.h"

#include <QMutex>
#include <QObject>
#include <QVector>

#include <memory>

// How many queries ended, heard on one thread: each query given to it
// (DBQuery::setOutcomes) adds its end, committed, failed or canceled, with
// the number it was given, and the ends reach this object's thread in one
// event for as many as came in meanwhile, in the order the queries ended. A
// writer that commits thousands of queries at once wakes this thread once
// rather than once per query.
class DBQueryOutcomes : public QObject
{
    Q_OBJECT
public:
    explicit DBQueryOutcomes(QObject* parent = nullptr);
    ~DBQueryOutcomes() override;

    // What the queries hold: safe to use from any thread, and after this
    // object is gone, when their ends reach nobody.
    class Queue
    {
    public:
        void add(int tag, DBQueryCallOutEvent::Kind kind);

    private:
        friend class DBQueryOutcomes;
        struct Ended
        {
            int tag;
            DBQueryCallOutEvent::Kind kind;
        };
        QMutex mutex;
        QObject* receiver = nullptr;
        QVector<Ended> ended;
    };

    std::shared_ptr<Queue> queue() const { return m_queue; }

signals:
    void commited(int tag);
    void failed(int tag);
    void canceled(int tag);
    // After the ends that came in one event.
    void batchHeard();

protected:
    bool event(QEvent* event) override;

private:
    static QEvent::Type eventType();

    std::shared_ptr<Queue> m_queue;
};
