#pragma once

// A camera sensor's noise figures as its profile gives them: picture size in
// pixels, sensor size in millimetres, dynamic range at the base and a high ISO.
struct NoiseModel
{
    int xPixels = 0;
    int yPixels = 0;
    double sensorWidth = 36.0;
    double sensorHeight = 24.0;
    double baseISO = 100.0;
    double baseDR = 10.0;
    double highISO = 3200.0;
    double highDR = 9.0;
    double pixelDeadDim = 0.2;
};
