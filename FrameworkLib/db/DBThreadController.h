#pragma once

#include <QObject>

class DBThread;

// Lives on its database thread; the catalog asks the thread to quit by a
// queued call of quit(), which runs between two pieces of work.
class DBThreadController : public QObject
{
    Q_OBJECT
public:
    explicit DBThreadController(DBThread* thread);

public slots:
    void quit();

private:
    DBThread* m_thread;
};
