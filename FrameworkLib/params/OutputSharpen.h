#pragma once

#include <QMap>
#include <QString>

// Output sharpening for print: the paper types with their default radii
// and the amount names.
class OutputSharpen
{
public:
    // Matte (0) 3.25, Luster (1) 2.25, Glossy (2) 1.75; Custom (3) has none.
    static QMap<int, float> defaultRadiusByMediaType();
    // Glossy.
    static int defaultMediaType();
    // "Matte", "Luster", "Glossy", "Custom"; empty for other values.
    static QString mediaTypeName(int mediaType);
    // "None", "Low", "Medium", "High"; empty for other values.
    static QString amountName(int amount);
};
