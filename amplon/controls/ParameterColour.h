#pragma once

#include <QColor>
#include <QString>

namespace amplon {

// A colour as a parameter's text: a model prefix ("RGB: ", "HSB: ",
// "CMYK: ", "Lab: ", "Gray: ") and its 8-bit components, each followed by
// a blank. Unreadable texts leave the default grey (192, 192, 192).
struct ParameterColour
{
    enum Model
    {
        RGB = 0,
        HSB = 1,
        CMYK = 2,
        Lab = 3,
        Gray = 4
    };

    ParameterColour() = default;
    explicit ParameterColour(QColor const& colour);
    static ParameterColour fromText(QString const& text);
    // Reads a colour text into this colour; an empty or unreadable text
    // leaves it as it was and gives false.
    bool read(QString const& text);
    QString text() const;
    QColor toQColor() const;
    bool operator==(ParameterColour const& o) const;

    int model = RGB;
    int components[4] = {192, 192, 192, 0};
};

} // namespace amplon
