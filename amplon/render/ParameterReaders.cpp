/*
 * Reads single values out of a parameter map whose variants may hold another type than the caller
 * wants. Each reader looks the key up, turns away what is missing or will not convert, and returns
 * a plain value without reporting which case it met. The numeric readers share a finiteness rule,
 * so NaN and infinity do not reach the callers.
 */
#include "ParameterReaders.h"

#include <QMetaType>
#include <QVariantMap>

#include <algorithm>
#include <climits>
#include <cmath>

#include "ParameterKeys.h"

namespace amplon {

namespace {

// The value as a finite double, or false.
bool FiniteNumber(QVariant const& v, double& out)
{
    if (!v.isValid())
        return false;
    bool ok = true;
    double const d = v.userType() == QMetaType::Double ? v.toDouble() : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

} // namespace

FilterParameters emptySettingParameters()
{
    FilterParameters map;
    map.insert(keys::SettingNames, QVariant(QVariantMap()));
    map.insert(keys::SettingCategories, QVariant(QVariantMap()));
    map.insert(keys::SettingDescriptions, QVariant(QVariantMap()));
    return map;
}

double parameterAsDouble(FilterParameters const& parameters, int key)
{
    double d = 0.0;
    return FiniteNumber(parameters.value(key), d) ? d : 0.0;
}

float parameterAsFloat(FilterParameters const& parameters, int key)
{
    QVariant const v = parameters.value(key);
    if (!v.isValid())
        return 0.0f;
    float f = 0.0f;
    if (v.userType() == QMetaType::Float)
        f = v.value<float>();
    else
    {
        // convert() changes the variant in place, so it works on a copy.
        QVariant converted = v;
        if (!converted.convert(QMetaType::Float))
            return 0.0f;
        f = converted.value<float>();
    }
    // Checked after the conversion, because a finite double such as 1e300 is beyond a float's
    // range.
    return std::isfinite(f) ? f : 0.0f;
}

int parameterAsInt(FilterParameters const& parameters, int key)
{
    QVariant const v = parameters.value(key);
    if (!v.isValid())
        return 0;
    switch (v.userType())
    {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        break;
    }
    double d = 0.0;
    // The range is tested on the double because toInt() does not report overflow through ok:
    // 3000000000 has to be stopped here.
    if (!FiniteNumber(v, d) || d < double(INT_MIN) || d > double(INT_MAX))
        return 0;
    bool ok = false;
    int const i = v.toInt(&ok);
    // A text such as "2.5" passes the double test but fails toInt(), and so reads as 0.
    return ok ? i : 0;
}

bool parameterAsBool(FilterParameters const& parameters, int key)
{
    QVariant const v = parameters.value(key);
    if (!v.isValid())
        return false;
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    if (!v.canConvert(QMetaType::Bool))
        return false;
    if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float)
    {
        // NaN compares unequal to 0 and would otherwise read as true.
        double d = 0.0;
        return FiniteNumber(v, d) && d != 0.0;
    }
    return v.toBool();
}

QString parameterAsString(FilterParameters const& parameters, int key)
{
    QVariant const v = parameters.value(key);
    if (!v.isValid() || !v.canConvert(QMetaType::QString))
        return QString();
    return v.toString();
}

int parameterAsAmount(FilterParameters const& parameters, int key)
{
    // 150 gives 100 and -5 gives 0, but a number beyond the int range gives 0, not 100, as it was
    // already read as missing.
    return std::clamp(parameterAsInt(parameters, key), 0, 100);
}

} // namespace amplon
