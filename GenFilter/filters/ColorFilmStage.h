#pragma once

class LumivaneRenderStage;
class MediaParams;
class RenderParameters;

// Which passes the colour-film look runs.
class ColorFilmStage
{
public:
    // All three strips "CFs1" .. "CFs3" on.
    static bool stripsActive(MediaParams const& params);
    // Vignette, strips, tone curve, colour pre-pass, split toning or LUT.
    static bool needsFirstPixelPass(MediaParams const& params);
    // Infrared or the focus effects.
    static bool needsSpatialPass(MediaParams const& params);
    // Texture overlays, grain or borders.
    static bool needsLastPixelPass(LumivaneRenderStage const& stage, RenderParameters const& parameters);
};
