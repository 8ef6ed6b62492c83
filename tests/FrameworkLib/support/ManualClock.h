#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// A clock that only moves when a test moves it, for the watcher's quiet
// times. Copies of `function()` share the clock's time.
class ManualClock
{
public:
    ManualClock()
        : now_(std::make_shared<QDateTime>(QDateTime::currentDateTime()))
    {
    }

    QDateTime now() const { return *now_; }
    void advance(qint64 ms) { *now_ = now_->addMSecs(ms); }

    std::function<QDateTime()> function() const
    {
        std::shared_ptr<QDateTime> now = now_;
        return [now] { return *now; };
    }

private:
    std::shared_ptr<QDateTime> now_;
};
