#pragma once

#include <QVector>

// The hue wheel that colour pickers show: colours of equal CIELAB lightness
// and chroma around the hue circle, sampled once into tables.
class CIELABColorWheel
{
public:
    static CIELABColorWheel &instance();

    // The wheel's 8-bit colour at a hue in radians; hues below 0 or above 2π
    // are moved by one turn first.
    void hueToRGB(double hue, int &red, int &green, int &blue) const;

private:
    CIELABColorWheel();

    QVector<float> m_red;
    QVector<float> m_green;
    QVector<float> m_blue;
};
