#pragma once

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

}  // namespace EditValue
