#pragma once

class MediaParams;

// Which passes the black-and-white look runs besides the first.
class BlackAndWhiteStage
{
public:
    // The focus effects (blur, sharpening, halation).
    static bool needsSpatialPass(MediaParams const& params);
    // Always: the last pass writes the colour output.
    static bool needsLastPass(MediaParams const& params);
};
