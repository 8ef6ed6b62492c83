#pragma once

#include "DenoisePlanes.h"

#include <memory>
#include <mutex>
#include <vector>

// The plane sets of one noise reduction pass: a tile takes a set for its run
// and gives it back, so the pass holds as many sets as tiles ran at once,
// and lets them all go when the pool goes.
class DenoisePlanePool
{
public:
    std::unique_ptr<DenoisePlanes> take();
    void giveBack(std::unique_ptr<DenoisePlanes> planes);

    // A set taken for as long as the holder lives.
    class Held
    {
    public:
        explicit Held(DenoisePlanePool* pool) : owner(pool), planes(pool ? pool->take() : nullptr) {}
        ~Held()
        {
            if (owner)
                owner->giveBack(std::move(planes));
        }
        Held(Held const&) = delete;
        Held& operator=(Held const&) = delete;
        DenoisePlanes* get() const { return planes.get(); }

    private:
        DenoisePlanePool* owner;
        std::unique_ptr<DenoisePlanes> planes;
    };

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<DenoisePlanes>> spare;
};
