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

private:
    QVector<BFColor> colours_;
};
