#pragma once

#include <QVariant>

// Our own ordering of property values, since Qt 5 keeps QVariant::compare
// private: numbers compare by value whatever their type (integers exactly,
// others as doubles, or as floats when one side is a float; a text that
// reads as a number compares with a number), date-times as instants
// whatever their time spec, dates and times by value, texts code unit by
// code unit, booleans false before true. Any other pair, or an invalid
// side, is not comparable.
namespace VariantComparison {

// Negative, zero or positive as a sorts before, with or after b; *comparable
// is set false (and 0 returned) for pairs that have no order.
int compare(const QVariant& a, const QVariant& b, bool* comparable);
// Equal under compare when the pair is comparable, QVariant equality
// otherwise; an invalid side is never equal.
bool equal(const QVariant& a, const QVariant& b);

} // namespace VariantComparison
