#pragma once

#include <algorithm>
#include <cmath>

#include "FourCharCode.h"
#include "MediaParams.h"

#include <QVariant>

// Reading edit values the way the render stages do: a value that is absent or
// does not convert counts as false or 0.
namespace EditValue {

inline bool toBool(QVariant const& v)
{
    return v.isValid() && v.canConvert<bool>() && v.toBool();
}

inline int toInt(QVariant const& v)
{
    bool ok = false;
    int const i = v.toInt(&ok);
    return ok ? i : 0;
}

inline double toDouble(QVariant const& v)
{
    bool ok = false;
    double const d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// The current layer's value of key.
inline bool readBool(MediaParams const& params, int key)
{
    return toBool(params.value(key));
}

inline int readInt(MediaParams const& params, int key)
{
    return toInt(params.value(key));
}

inline double readDouble(MediaParams const& params, int key)
{
    return toDouble(params.value(key));
}

// A slider value of the current layer within the range its control offers:
// a value outside is taken at the nearest end, one that is not a number as
// 0 (or the nearest end when 0 lies outside the range).
inline double readSlider(MediaParams const& params, int key, double low, double high)
{
    double const v = readDouble(params, key);
    if (std::isnan(v))
        return std::max(low, std::min(high, 0.0));
    return std::max(low, std::min(high, v));
}

}  // namespace EditValue
