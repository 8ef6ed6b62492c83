#pragma once

// The render defaults of a DNG that the colour-render state carries: the
// exposure (EV) and the shadows setting a render of the file starts with.
class DNGSDKInfoProxy
{
public:
    double exposure = 0.0;
    double shadows = 0.0;
};
