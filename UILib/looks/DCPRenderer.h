#pragma once

#include "BrowseRenderer.h"

// The tiles of the DCP browser: the image with a camera profile's look on top.
class DCPRenderer : public BrowseRenderer
{
    Q_OBJECT

public:
    explicit DCPRenderer(RequestServer* server, QObject* parent = nullptr);

protected:
    void applyPreset(MediaCacheRequest& request, const Preset* preset) override;
};
