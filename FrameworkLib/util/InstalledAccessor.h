#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <utility>

// A process-wide function that the application installs at start (and tests
// replace with their own), for code below the application that needs one of
// its objects. Installing and asking may happen on any thread; the function
// runs outside the lock, so it may itself take locks.
template <typename Result>
class InstalledAccessor
{
public:
    using Function = std::function<Result()>;

    void install(Function function)
    {
        QMutexLocker lock(&mutex_);
        function_ = std::move(function);
    }

    // The installed function's answer; a default Result while none is installed.
    Result get() const
    {
        Function function;
        {
            QMutexLocker lock(&mutex_);
            function = function_;
        }
        return function ? function() : Result();
    }

private:
    mutable QMutex mutex_;
    Function function_;
};
