#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

// Aspect-ratio names of the crop-and-rotate tool: "Free", "Original" and
// "AxB" (16x9, 5x7, or a user's own). Names come from the settings file, so
// they are read defensively.
class CropRatio
{
public:
    static constexpr int kMaxNameLength = 32;
    static constexpr int kMaxCustomRatios = 6;

    // "A x B" with both sides finite and above 0 and a ratio within
    // 1:10000 .. 10000:1; false for anything else.
    static bool parse(const QString& name, double& a, double& b);
    // The width / height the box of boxSize takes for the name, turned to
    // the box's landscape or portrait form; -1 for "Free" and for names that
    // do not read. "Original" is the image's own ratio.
    static double ratioFor(const QString& name, const QSizeF& boxSize, const QSizeF& imageSize);
    // The custom list with name added at the top: a name already there moves
    // up, names that do not read are dropped, and at most six are kept. Each
    // comes back in the custom form, one leading blank (" 3x2").
    static QStringList addCustom(const QStringList& list, const QString& name);
};
