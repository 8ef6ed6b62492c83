#pragma once

#include "RotationCanvas.h"

// The quarter-circle form of the dial: a pointer that swings between
// horizontal (0) and vertical (90) about its lower-left pivot.
class InclinationCanvas : public RotationCanvas
{
    Q_OBJECT

public:
    using RotationCanvas::RotationCanvas;

protected:
    QPoint referencePoint() const override;
    void paintEvent(QPaintEvent* event) override;
};
