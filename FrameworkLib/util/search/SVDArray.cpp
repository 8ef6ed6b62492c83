/*
 * Tests a property against a list of values, with containsValue as the lookup shared by matches
 * and equals. decode and encode carry the list as text, one variant text per entry.
 */
#include "SVDArray.h"

#include "SVDSimple.h"
#include "SearchValueText.h"
#include "VariantComparison.h"

SVDArray::SVDArray()
    : SearchValueData(SearchValueType::Array)
{
}

bool SVDArray::containsValue(const QVariant& v) const
{
    for (const QVariant& entry : values) {
        if (VariantComparison::equal(entry, v))
            return true;
    }
    return false;
}

// An empty list matches nothing, negated or not: it asks for nothing.
bool SVDArray::matches(const QVariant& v) const
{
    if (values.isEmpty())
        return false;
    // With the values 1 and 2, a property of 3 fails, but passes when negated.
    return containsValue(v) != negated;
}

bool SVDArray::equals(const SearchValueData& other) const
{
    // The type is checked before each cast, since static_cast itself verifies nothing.
    if (other.type() == SearchValueType::Simple)
        return containsValue(static_cast<const SVDSimple&>(other).value);
    if (other.type() != SearchValueType::Array)
        return false;
    for (const QVariant& entry : static_cast<const SVDArray&>(other).values) {
        if (!containsValue(entry))
            return false;
    }
    return true;
}

void SVDArray::decode(const QStringRef& payload)
{
    // Replaces earlier values but leaves negated as it was, since the payload says nothing about
    // it.
    values.clear();
    for (const QStringRef& part : SearchValueText::split(payload, QLatin1Char('\t')))
        values.append(variantFromText(part));
}

QString SVDArray::encode() const
{
    QStringList texts;
    for (const QVariant& v : values)
        texts.append(variantToText(v));
    return texts.join(QLatin1Char('\t'));
}
