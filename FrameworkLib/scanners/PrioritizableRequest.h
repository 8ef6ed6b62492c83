#pragma once

#include <QSharedData>

// Base of the requests that queues order by priority: lower numbers are
// served first. The priority lives in the request's shared data.
template <typename Request>
class PrioritizableRequest
{
public:
    // The priority of every request the program makes unless it says
    // otherwise.
    static constexpr int kDefaultPriority = 50;
    // Goes to the front of the queue.
    static constexpr int kFrontPriority = -100;

    class PrioritizableRequestData : public QSharedData
    {
    public:
        explicit PrioritizableRequestData(int p = kDefaultPriority)
            : priority(p)
        {
        }
        virtual ~PrioritizableRequestData() = default;

        int priority;
    };
};
