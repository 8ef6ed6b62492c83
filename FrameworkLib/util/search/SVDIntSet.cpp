/*
 * Tests an integer property against a set, and stores that set as text behind a negation mark.
 * equals is one-sided: it asks whether this set covers the other value, so swapping the two can
 * change the answer.
 */
#include "SVDIntSet.h"

#include "SVDSimple.h"

#include <QStringList>

#include <algorithm>

SVDIntSet::SVDIntSet()
    : SearchValueData(SearchValueType::IntSet)
{
}

SVDIntSet::SVDIntSet(const QSet<int>& values, bool negated)
    : SearchValueData(SearchValueType::IntSet)
    , values(values)
    , negated(negated)
{
}

bool SVDIntSet::matches(const QVariant& v) const
{
    bool ok = false;
    const int number = v.toInt(&ok);
    // A value that is missing or does not convert to an integer fails even when negated, since
    // this return comes before the flag is used.
    if (!v.isValid() || !ok)
        return false;
    return values.contains(number) != negated;
}

bool SVDIntSet::equals(const SearchValueData& other) const
{
    if (other.type() == SearchValueType::Simple) {
        const auto& o = static_cast<const SVDSimple&>(other);
        bool ok = false;
        const int number = o.value.toInt(&ok);
        return negated == o.negated && ok && values.contains(number);
    }
    if (other.type() != SearchValueType::IntSet)
        return false;
    const auto& o = static_cast<const SVDIntSet&>(other);
    // {1, 2, 3} accepts {1, 3}, but not the other way round.
    return negated == o.negated && values.contains(o.values);
}

void SVDIntSet::decode(const QStringRef& payload)
{
    values.clear();
    negated = false;
    if (payload.size() < 2)
        return;
    negated = payload.at(0) == QLatin1Char('!');
    if (payload.at(1) != QLatin1Char('/'))
        return;
    // The elements are split at TAB keeping empty ones, and an empty one is
    // 0: nothing after the header is the set {0}.
    for (const QStringRef& part : payload.mid(2).split(QLatin1Char('\t')))
        values.insert(part.toInt());
}

QString SVDIntSet::encode() const
{
    // QSet has no fixed order; sorting gives equal sets the same text.
    QList<int> sorted = values.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (int n : sorted)
        texts.append(QString::number(n));
    return QLatin1String(negated ? "!/" : "_/") + texts.join(QLatin1Char('\t'));
}
