/*
 * Tests a value against up to two bounds and stores them as bracketed text. matches and equals
 * both rely on VariantComparison, and a value it cannot compare with a present bound fails. equals
 * means containment: the other value or range must lie within this one, so it is not symmetric.
 */
#include "SVDRange.h"

#include "SVDSimple.h"
#include "SearchValueText.h"
#include "VariantComparison.h"

SVDRange::SVDRange()
    : SearchValueData(SearchValueType::Range)
{
}

SVDRange::SVDRange(const QVariant& lower, bool hasLower, bool lowerInclusive, const QVariant& upper, bool hasUpper,
                   bool upperInclusive)
    : SearchValueData(SearchValueType::Range)
    , lower(lower)
    , hasLower(hasLower)
    , lowerInclusive(lowerInclusive)
    , upper(upper)
    , hasUpper(hasUpper)
    , upperInclusive(upperInclusive)
{
}

bool SVDRange::passesLower(const QVariant& v) const
{
    // A missing bound passes any value, even an invalid one; compare is not called for it.
    if (!hasLower)
        return true;
    bool comparable = false;
    const int c = VariantComparison::compare(v, lower, &comparable);
    // With a lower bound of 100, the value 100 gives c == 0 and passes only when the bound is
    // inclusive.
    return comparable && (c > 0 || (lowerInclusive && c == 0));
}

bool SVDRange::passesUpper(const QVariant& v) const
{
    if (!hasUpper)
        return true;
    bool comparable = false;
    const int c = VariantComparison::compare(v, upper, &comparable);
    return comparable && (c < 0 || (upperInclusive && c == 0));
}

bool SVDRange::matches(const QVariant& v) const
{
    return passesLower(v) && passesUpper(v);
}

bool SVDRange::equals(const SearchValueData& other) const
{
    if (other.type() == SearchValueType::Simple)
        return matches(static_cast<const SVDSimple&>(other).value);
    if (other.type() != SearchValueType::Range)
        return false;
    const auto& o = static_cast<const SVDRange&>(other);
    bool comparable = false;
    // [100, 400] accepts [200, 300]: 200 is above 100 and 300 is below 400. If this range has a
    // bound and the other lacks it, the other reaches further and is refused.
    if (hasLower) {
        if (!o.hasLower)
            return false;
        const int c = VariantComparison::compare(o.lower, lower, &comparable);
        if (!comparable || c < 0 || (c == 0 && !(lowerInclusive && o.lowerInclusive)))
            return false;
    }
    if (hasUpper) {
        if (!o.hasUpper)
            return false;
        const int c = VariantComparison::compare(o.upper, upper, &comparable);
        if (!comparable || c > 0 || (c == 0 && !(upperInclusive && o.upperInclusive)))
            return false;
    }
    return true;
}

void SVDRange::decode(const QStringRef& payload)
{
    lower = upper = QVariant();
    hasLower = lowerInclusive = hasUpper = upperInclusive = false;
    if (payload.isEmpty() || payload.at(0) != QLatin1Char('/'))
        return;
    // "/[L , U)" splits into "[L " and " U)", which trim to "[L" and "U)", so the brackets are the
    // first character of one part and the last of the other.
    QVector<QStringRef> parts;
    for (const QStringRef& part : SearchValueText::split(payload.mid(1), QLatin1Char(','))) {
        if (!part.isEmpty())
            parts.append(part.trimmed());
    }
    if (parts.size() != 2 || parts[0].size() < 2 || parts[1].size() < 2)
        return;
    const QStringRef& lo = parts[0];
    const QStringRef& hi = parts[1];
    lowerInclusive = lo.at(0) == QLatin1Char('[');
    hasLower = !(lo.size() == 2 && lo.at(1) == QLatin1Char('i'));
    if (hasLower)
        lower = variantFromText(lo.mid(1));
    upperInclusive = hi.at(hi.size() - 1) == QLatin1Char(']');
    hasUpper = !(hi.size() == 2 && hi.at(0) == QLatin1Char('i'));
    if (hasUpper)
        upper = variantFromText(hi.left(hi.size() - 1));
}

QString SVDRange::encode() const
{
    const QString lowText = hasLower ? variantToText(lower, QLatin1Char(',')) : QStringLiteral("i");
    const QString highText = hasUpper ? variantToText(upper, QLatin1Char(',')) : QStringLiteral("i");
    // The four-argument arg fills all places in one pass, so a "%1" inside a bound's text is left
    // alone.
    return QLatin1Char('/')
        + QStringLiteral("%1%2 , %3%4")
              .arg(QString(lowerInclusive ? QLatin1Char('[') : QLatin1Char('(')), lowText, highText,
                   QString(upperInclusive ? QLatin1Char(']') : QLatin1Char(')')));
}
