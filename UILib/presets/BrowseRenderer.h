#pragma once

#include "FileRenderer.h"

class Preset;

// The renderer of a preset grid: every cell is the grid's image with its own
// stored edit and, on top, the look the cell's preset adds. What a preset
// adds (a camera profile, a LUT) is the family's business, through
// applyPreset. Main thread.
class BrowseRenderer : public FileRenderer
{
    Q_OBJECT

public:
    explicit BrowseRenderer(RequestServer* server, QObject* parent = nullptr);

    // A render without a preset: the image with its own edit only.
    using FileRenderer::render;
    int render(const MediaItemPtr& item, const QSize& size, ColorManager::ColorProfilePtr displayProfile,
               const Preset* preset, qreal devicePixelRatio);

protected:
    void setupRequest(MediaCacheRequest& request, const QSize& size, ColorManager::ColorProfilePtr displayProfile,
                      qreal devicePixelRatio) override;
    // Writes the preset's look into the request. A null preset, or one of a
    // family the renderer does not know, changes nothing.
    virtual void applyPreset(MediaCacheRequest& request, const Preset* preset) = 0;

private:
    // Only set while render() builds its request.
    const Preset* presetInFlight_ = nullptr;
};
