#pragma once

#include "BrowseRenderer.h"

// The tiles of the LUT browser: the image with a LUT's look on top.
class LUTRenderer : public BrowseRenderer
{
    Q_OBJECT

public:
    explicit LUTRenderer(RequestServer* server, QObject* parent = nullptr);

protected:
    void applyPreset(MediaCacheRequest& request, const Preset* preset) override;
};
