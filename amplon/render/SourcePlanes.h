#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "AbortTester.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "SingleChannelImage.h"
#include "TextureMask.h"

namespace amplon {

// The grey plane and the texture mask of a block's input, shared by the
// block's resize tasks: both cover the whole input, so the first task that
// asks makes them and the others wait for it, instead of each making its
// own copy; the mask's passes run on every core meanwhile, since the
// waiting tasks hold theirs idle. An abort while making them leaves them to the next task that
// asks (which then stops at its own abort test). The grey plane's rows run
// on every core likewise.
template <typename T>
class SourcePlanes
{
public:
    void Make(Image<T> const& input, bool texture, float textureFraction, AbortTester& abort)
    {
        // A plain lock rather than std::call_once: an abort leaves by an
        // exception, which must not unwind through pthread_once.
        std::lock_guard<std::mutex> guard(lock);
        if (grey)
            return;
        int const threads = int(std::thread::hardware_concurrency());
        auto g = std::make_shared<SingleChannelImage<T>>(input.area);
        GreyPlaneFromImage(input, *g, abort, threads);
        if (texture)
        {
            auto m = std::make_shared<SingleChannelImage<T>>(input.area);
            TextureMask(*g, *m, abort, textureFraction, threads);
            mask = m;
        }
        grey = g;
    }

    std::shared_ptr<SingleChannelImage<T>> grey;
    std::shared_ptr<SingleChannelImage<T>> mask;
private:
    std::mutex lock;
};

} // namespace amplon
