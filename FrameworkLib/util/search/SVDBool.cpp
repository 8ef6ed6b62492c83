/*
 * Tests a property against a yes-or-no condition whose meaning depends on kind: the property is
 * itself a bool, or it is a set of paths that should or should not be empty. The text form is a
 * kind letter, a slash and Y or N.
 */
#include "SVDBool.h"

#include "SearchValueLetters.h"
#include "VirtualPaths.h"

SVDBool::SVDBool()
    : SearchValueData(SearchValueType::Bool)
{
}

SVDBool::SVDBool(bool value, Kind kind)
    : SearchValueData(SearchValueType::Bool)
    , value(value)
    , kind(kind)
{
}

bool SVDBool::matches(const QVariant& v) const
{
    switch (kind) {
    case Value:
        // The type is checked first because toBool also converts numbers and text; an integer 1
        // does not match true.
        return v.userType() == QMetaType::Bool && v.toBool() == value;
    case KeywordPathsEmpty:
        if (v.userType() == qMetaTypeId<VirtualPaths>())
            return v.value<VirtualPaths>().isEmpty() == value;
        return v.userType() == qMetaTypeId<KeywordPaths>() && v.value<KeywordPaths>().isEmpty() == value;
    }
    return false;
}

bool SVDBool::equals(const SearchValueData& other) const
{
    if (other.type() != SearchValueType::Bool)
        return false;
    const auto& o = static_cast<const SVDBool&>(other);
    return kind == o.kind && value == o.value;
}

void SVDBool::decode(const QStringRef& payload)
{
    // Set before the check, so a malformed payload gives a plain true, not the previous state.
    value = true;
    kind = Value;
    if (payload.size() < 3 || payload.at(1) != QLatin1Char('/'))
        return;
    kind = Kind(SearchValueLetters::boolKindFromLetter(payload.at(0)));
    value = payload.at(2).toUpper() == QLatin1Char('Y');
}

QString SVDBool::encode() const
{
    return QString(SearchValueLetters::boolKindLetter(kind)) + QLatin1Char('/') + QLatin1Char(value ? 'Y' : 'N');
}
