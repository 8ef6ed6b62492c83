#pragma once

#include <QObject>

#include <functional>
#include <thread>

// Runs a late opening of the catalog (its files' checks, carry-over and the
// probe of their disk) on a thread of its own, so that the thread that asks
// it, the window's, never waits on the files, and then runs `opened` on the
// asking thread. One opening at a time. The destructor waits for an opening
// under way, whose `opened` then never runs.
class CatalogOpenThread : public QObject
{
public:
    explicit CatalogOpenThread(QObject* parent = nullptr);
    ~CatalogOpenThread() override;

    // False while an opening is under way.
    bool start(std::function<void()> open, std::function<void()> opened);

private:
    std::thread m_thread;
    bool m_running = false;
};
