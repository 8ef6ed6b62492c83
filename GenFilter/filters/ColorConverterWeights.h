#pragma once

#include <QString>

// The black-and-white colour converter ("BWcc"): the values for red, yellow,
// green, cyan, blue and magenta, then the orange-band and purple-band values.
struct ColorConverterWeights
{
    double values[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // Fills the record from the converter text: parts split at every single
    // blank (empty parts count, and read as 0, as does any part that is no
    // number). Fewer than six parts leave the record as it was; six or seven
    // fill the six colour values; exactly eight fill all eight.
    void parseNumberList(const QString &text);

    // Eight numbers separated by blanks, each formatted by QString::arg(double).
    QString toText() const;
};
