#pragma once

// Black offset and soft highlight roll-off of one camera channel, on values
// normalised to 0..1: straight (v - black) up to a knee 0.02 below the clip
// level (shifted by the black), then a quadratic shoulder that approaches the
// clip level as v approaches 1. Full scale itself maps to 1 - black.
class HighlightSoftClip
{
public:
    // black in sample units (0..65535), level as a fraction of full scale.
    HighlightSoftClip(float black, float level) : t(black / 65535.0f), level(level)
    {
        float const k = level - 0.02f + t;
        knee = k > 0.0f ? k : 0.0f;
    }

    float operator()(float v) const
    {
        if (v <= 0.0f)
            return 0.0f;
        if (v >= 1.0f)
            return 1.0f - t;
        if (v <= t)
            return 0.0f;
        if (v > knee)
        {
            float const u = (1.0f - v) / (1.0f - knee);
            return level - 0.02f * (u * u);
        }
        return v - t;
    }

private:
    float t;
    float level;
    float knee = 0.0f;
};
