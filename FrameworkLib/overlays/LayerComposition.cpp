/*
 * Gets a stack of overlay layers ready for a render area and blends them in order. prepare has
 * text layers draw themselves and sends image layers through prepareImage, which works out a pixel
 * size and calls a loader, the composition's own or the process-wide default kept behind a mutex.
 * The outcome is left in the layer: a picture that could not be read switches enabled off, and
 * composite then passes over it. So prepare has to run before composite.
 */
#include "LayerComposition.h"

#include "LogToConsole.h"
#include "ProgressRange.h"

#include <cmath>
#include <mutex>

namespace {

// Function-local statics are built on first use, so a loader can be registered even while other
// globals are still being constructed.
std::mutex& defaultLoaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

LayerComposition::OverlayLoader& defaultLoaderSlot()
{
    static LayerComposition::OverlayLoader loader;
    return loader;
}

}  // namespace

LayerComposition::LayerComposition() = default;

void LayerComposition::setDefaultLoader(OverlayLoader loader)
{
    std::lock_guard<std::mutex> lock(defaultLoaderMutex());
    defaultLoaderSlot() = std::move(loader);
}

LayerComposition::OverlayLoader LayerComposition::defaultLoader()
{
    // The function object is returned as a copy, so the caller runs it after the lock is gone and
    // a slow read does not block setDefaultLoader.
    std::lock_guard<std::mutex> lock(defaultLoaderMutex());
    return defaultLoaderSlot();
}

void LayerComposition::clear()
{
    current_ = -1;
    layers_.clear();
}

void LayerComposition::addLayer()
{
    layers_.push_back(std::make_shared<SingleLayer>());
    current_ = int(layers_.size()) - 1;
}

bool LayerComposition::hasEnabledLayer() const
{
    for (std::shared_ptr<SingleLayer> const& layer : layers_)
        if (layer->enabled)
            return true;
    return false;
}

void LayerComposition::prepare(IntRect const& area, MediaParams const&, int purpose,
                               std::shared_ptr<ProgressAbortDelegate> const& abort)
{
    // The copied pointers keep the layers alive and the iteration valid should a callback change
    // layers_ meanwhile.
    std::vector<std::shared_ptr<SingleLayer>> const layers = layers_;
    for (std::shared_ptr<SingleLayer> const& layer : layers) {
        if (!layer->enabled)
            continue;
        if (layer->isText)
            layer->renderText(area, purpose, abort.get());
        else if (!layer->loaded)
            prepareImage(*layer, area, abort);
    }
}

void LayerComposition::prepareImage(SingleLayer& layer, IntRect const& area,
                                    std::shared_ptr<ProgressAbortDelegate> const& abort)
{
    // A shared preset must not composite any readable picture of the user's
    // into an export: only plain names inside the texture folders are read.
    if (!SingleLayer::isSafeOverlayPath(layer.filePath)) {
        LogToConsole(QStringLiteral("Overlay: \"%1\" is not a file of the texture folders; the layer is off")
                         .arg(layer.filePath));
        layer.loaded = false;
        layer.enabled = false;
        return;
    }
    OverlayLoader const loader = loader_ ? loader_ : defaultLoader();
    if (!loader) {
        LogToConsole(QStringLiteral("Overlay: no overlay reader is set up to read \"%1\"; the layer is off")
                         .arg(layer.filePath));
        layer.loaded = false;
        layer.enabled = false;
        return;
    }
    double const w = area.right - area.left;
    double const h = area.bottom - area.top;
    double const diagonal = std::hypot(w, h);
    double const limit = maximumSideFactor * diagonal;
    double const fraction = std::isfinite(layer.sizeFraction) ? layer.sizeFraction : 0.0;
    // For a 3000 by 4000 area the diagonal is 5000, so a sizeFraction of 0.2 gives a square of
    // 1300 pixels a side; a result under 1 leaves the size to the zoom.
    double const side = std::floor(diagonal * std::min(fraction, double(SingleLayer::maximumSizeFraction)) * 1.3 + 0.5);
    double tw = w, th = h;
    if (side >= 1) {
        tw = th = std::min(side, limit);
    } else if (layer.zoom > 1) {
        double const zoom = std::min(double(layer.zoom), double(SingleLayer::maximumZoom));
        tw = std::min(std::round(w * zoom), limit);
        th = std::min(std::round(h * zoom), limit);
        // The enlargement is now in the requested size: zoom 2 on 3000 by 2000 asks for 6000 by
        // 4000. Left at 2, the loader would be told to enlarge again.
        layer.zoom = 1.0f;
    }
    float const offsetX = float(w * 0.5 * layer.loadOffsetX);
    float const offsetY = float(h * 0.5 * layer.loadOffsetY);
    int const ok = loader(layer.filePath, layer.sizeMode, int(tw), int(th), layer.quarterTurnFlag ? 1 : 0,
                          layer.flipHorizontal, layer.zoom, layer.angle, layer.flipVertical, offsetX, offsetY,
                          layer.image, abort, layer.moveFreely);
    layer.loaded = ok != 0;
    layer.enabled = ok != 0;
}

void LayerComposition::composite(IntRect const& area, ProgressUpdateSink& progress, BFImageBuffer& target,
                                 float opacity, float protectAmount, QPointF const& protectCentre) const
{
    std::vector<std::shared_ptr<SingleLayer>> const layers = layers_;
    double const n = double(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i]->enabled)
            continue;
        // With four layers the second reports over 0.25 to 0.5; a disabled layer still owns its
        // share, so progress jumps over it.
        ProgressRange range(progress, double(i) / n, double(i + 1) / n);
        layers[i]->composite(target, area, range, opacity, protectAmount, protectCentre);
    }
}
