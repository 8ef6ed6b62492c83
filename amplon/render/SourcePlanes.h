#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "AbortTester.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "SingleChannelImage.h"
#include "TextureBlend.h"
#include "TextureMask.h"

namespace amplon {

// The grey plane, the texture mask and layer of a block's input, shared by the
// block's resize tasks: all cover the whole input, so the first task that
// asks makes them and the others wait for it, instead of each making its
// own copy; the mask's passes run on every core meanwhile, since the
// waiting tasks hold theirs idle. An abort while making them leaves them to the next task that
// asks (which then stops at its own abort test).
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
        auto g = std::make_shared<SingleChannelImage<T>>(input.area);
        GreyPlaneFromImage(input, *g, abort);
        if (texture)
        {
            auto m = std::make_shared<SingleChannelImage<T>>(input.area);
            TextureMask(*g, *m, abort, textureFraction, int(std::thread::hardware_concurrency()));
            mask = m;
        }
        grey = g;
    }

    std::shared_ptr<SingleChannelImage<T>> grey;
    std::shared_ptr<SingleChannelImage<T>> mask;
    // The input as the texture blend lays it over the enlargement, made by
    // the first task that asks: after its mesh, whose memory it would add
    // to while the meshes of every strip are held.
    Image<T> const& Texture(Image<T> const& input, AbortTester& abort)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!layer)
            layer = TextureLayer(input, abort);
        return *layer;
    }

private:
    std::mutex lock;
    std::shared_ptr<Image<T>> layer;
};

} // namespace amplon
