#pragma once

#include "PoolRequestPrivate.h"

#include <QObject>

// What the caller of an asynchronous pool operation holds: signals, on the
// caller's thread, as the operation populates, is ready, is done or fails;
// after done or failed it deletes itself on the next turn of that thread's
// event loop. The caller's thread needs a running event loop.
class PoolRequest : public QObject
{
    Q_OBJECT
public:
    explicit PoolRequest(const PoolRequestPrivate& request);
    ~PoolRequest() override;

    const PoolRequestPrivate& data() const { return m_request; }
    bool event(QEvent* event) override;

signals:
    void populating();
    void ready();
    void done();
    void failed();

private:
    PoolRequestPrivate m_request;
    const bool m_autoDelete = true;
};
