#pragma once

#include <QColor>
#include <QString>

// The font, face and colour of a watermark text (the stored form keeps the
// colour's red, green and blue).
struct WatermarkTextStyle
{
    QString font;
    bool italics = false;
    bool bold = false;
    QColor color = Qt::black;

    bool operator==(const WatermarkTextStyle &other) const
    {
        return font == other.font && italics == other.italics && bold == other.bold && color == other.color;
    }
};
