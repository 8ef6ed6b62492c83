/*
 * Tests a property for equality with one value, and the negated flag inverts the result.
 * VariantComparison decides equality for both matches and equals, while encode and decode turn the
 * value into a two-character header plus its text and back.
 */
#include "SVDSimple.h"

#include "SearchValueText.h"
#include "VariantComparison.h"

SVDSimple::SVDSimple()
    : SearchValueData(SearchValueType::Simple)
{
}

SVDSimple::SVDSimple(const QVariant& value, bool negated)
    : SearchValueData(SearchValueType::Simple)
    , value(value)
    , negated(negated)
{
}

bool SVDSimple::isEmpty() const
{
    // An empty text counts as no criterion, and the negated flag does not change that.
    return value.isNull() || (value.userType() == QMetaType::QString && value.toString().isEmpty());
}

// A value the item lacks never equals; negated, it passes.
bool SVDSimple::matches(const QVariant& v) const
{
    return VariantComparison::equal(value, v) != negated;
}

bool SVDSimple::equals(const SearchValueData& other) const
{
    if (other.type() != SearchValueType::Simple)
        return false;
    const auto& o = static_cast<const SVDSimple&>(other);
    return negated == o.negated && VariantComparison::equal(value, o.value);
}

void SVDSimple::decode(const QStringRef& payload)
{
    // Reset first, so a payload shorter than the header leaves an empty value.
    value = QVariant();
    negated = false;
    if (payload.size() < 2)
        return;
    negated = payload.at(0) == QLatin1Char('!');
    if (payload.at(1) != QLatin1Char('/'))
        return;
    value = variantFromText(payload.mid(2));
}

QString SVDSimple::encode() const
{
    return QLatin1String(negated ? "!/" : "_/") + variantToText(value);
}
