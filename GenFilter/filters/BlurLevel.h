#pragma once

// One blur level of the bokeh blur: its radius in pixels and the focus value
// (0 blurred by the full radius, 1 sharp) it stands for.
struct BlurLevel
{
    float radius = 0.0f;
    float focus = 0.0f;
};
