#pragma once

#include "BFColor.h"

#include <QVector>

// The six colours last picked, newest first, shared by every colour control
// and kept in the settings ("ColorHistory/0" .. "5").
class ColorHistory
{
public:
    static constexpr int kSize = 6;

    ColorHistory();

    BFColor at(int index) const;
    // To the front; the others move down and the sixth drops out.
    void add(const BFColor& colour);

    // The stored six, newest first; unset entries are default colours.
    static QVector<BFColor> loadColorHistory();
    // Stores colour at the front for every control to see.
    static void addColorToHistory(const BFColor& colour);

private:
    QVector<BFColor> colours_;
};
