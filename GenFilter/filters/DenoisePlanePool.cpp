/*
 * Lends plane sets, the last one given back first, under a mutex; a new set is made, outside the
 * lock, only when none is spare.
 */
#include "DenoisePlanePool.h"

std::unique_ptr<DenoisePlanes> DenoisePlanePool::take()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!spare.empty())
        {
            std::unique_ptr<DenoisePlanes> planes = std::move(spare.back());
            spare.pop_back();
            return planes;
        }
    }
    return std::make_unique<DenoisePlanes>();
}

void DenoisePlanePool::giveBack(std::unique_ptr<DenoisePlanes> planes)
{
    if (!planes)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    spare.push_back(std::move(planes));
}
