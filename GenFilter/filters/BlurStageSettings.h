#pragma once

#include "IntRect.h"

#include <QString>

class MediaParams;

// The bokeh settings of one layer as the blur stage uses them, read from
// the edit and held to the ranges of their controls (a hostile value
// renders like the nearest value a control can set), with the values
// derived from them for an image rectangle.
struct BlurStageSettings
{
    // Reads the current layer's values; fullImage is the whole image at the
    // render's scale.
    static BlurStageSettings read(MediaParams const& params, IntRect const& fullImage);

    bool enabled = false;
    int amount = 0;            // "BKmb" x layer intensity / 100, 0..100
    QString shape;             // "BKas"
    int creamy = 0;            // "BKcr", -100..100
    int rotation = 0;          // "BKro", degrees
    int twist = 0;             // "BKtw", -100..100
    int curvature = 0;         // "BKbc", -100..100
    bool invertSelection = false;  // "BKse"
    int edgeContrast = 0;      // "BKco", 0..100
    int smoothBlending = 0;    // "BKaa", 0..100
    bool olderKernels = false; // "BKqb"
    int zoom = 0;              // "BKsf", 0..100
    int highlightThreshold = 0;  // "BKht", 0..100
    int highlightBoost = 0;    // "BKea", 0..100
    int grainStrength = 0;     // "BKgr", 0..100
    int grainSize = 0;         // "BKgs", 0..100

    float diagonal = 0.0f;     // of the whole image
    float zoomFactor = 1.0f;   // z = 1 + 0.04 x zoom
    float radius = 0.0f;       // blur radius at focus 0, pixels
    float twistAngle = 0.0f;   // radians

    // Nothing to render: switched off or no amount.
    bool isNeutral() const { return !enabled || amount <= 0; }
    // The kernel margin around an output area: the kernel's half-extent at
    // full stretch.
    int margin() const;
    // area grown by the margin, its width and height rounded up to multiples
    // of 16 at the right and bottom.
    IntRect inputAreaFor(IntRect const& area) const;
    // The side of the squares the stage blurs: a fixed grid of the image, so
    // that results do not depend on how many tasks share the work.
    int cellSide() const;
};
