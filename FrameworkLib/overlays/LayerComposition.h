#pragma once

#include "IntRect.h"
#include "SingleLayer.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class BFImageBuffer;
class MediaParams;
class ProgressAbortDelegate;
class ProgressUpdateSink;

// The overlay layers of a render in compositing order. prepare gives every
// enabled layer its picture (text drawn anew each time; image files read,
// fitted and placed once per file); composite blends them onto the working
// image one after another.
class LayerComposition
{
public:
    // Reads an overlay file fitted to a target: 1 with the result in the
    // buffer, 0 when it cannot be made. Arguments: file name, fit mode,
    // width, height, keep-orientation flag, horizontal flip, zoom, angle,
    // vertical flip, load offset x and y (pixels), result, abort, move freely.
    using OverlayLoader = std::function<int(QString const&, int, int, int, int, bool, float, float, bool, float,
                                            float, BFImageBufferPtr&, std::shared_ptr<ProgressAbortDelegate> const&,
                                            bool)>;

    // The largest side of an overlay picture, in multiples of the area's diagonal.
    static constexpr double maximumSideFactor = 4.0;

    LayerComposition();

    void clear();
    void addLayer();
    std::shared_ptr<SingleLayer> layerAt(int index) const { return layers_[size_t(index)]; }
    int layerCount() const { return int(layers_.size()); }
    int currentIndex() const { return current_; }
    bool hasEnabledLayer() const;

    // The loader of image layers; the default loader when none is set.
    void setLoader(OverlayLoader loader) { loader_ = std::move(loader); }
    // The loader of compositions that have none of their own: the media
    // cache's, set when the process-wide cache is made. Without one, image
    // layers cannot be read and are turned off with a log line.
    static void setDefaultLoader(OverlayLoader loader);
    static OverlayLoader defaultLoader();

    void prepare(IntRect const& area, MediaParams const& edit, int purpose,
                 std::shared_ptr<ProgressAbortDelegate> const& abort);
    void composite(IntRect const& area, ProgressUpdateSink& progress, BFImageBuffer& target, float opacity,
                   float protectAmount, QPointF const& protectCentre) const;

private:
    void prepareImage(SingleLayer& layer, IntRect const& area, std::shared_ptr<ProgressAbortDelegate> const& abort);

    int current_ = -1;
    std::vector<std::shared_ptr<SingleLayer>> layers_;
    OverlayLoader loader_;
};
