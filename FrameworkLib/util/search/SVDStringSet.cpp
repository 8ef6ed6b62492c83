/*
 * Tests a text property against several texts under one mode, with SVDString's rules for each.
 * equals is wider than equality: it also accepts an undefined value and a single string that is
 * one of the texts.
 */
#include "SVDStringSet.h"

#include "SVDString.h"
#include "SearchValueText.h"

#include <algorithm>

SVDStringSet::SVDStringSet()
    : SearchValueData(SearchValueType::StringSet)
{
}

SVDStringSet::SVDStringSet(const QSet<QString>& set, StringMatchMode mode)
    : SearchValueData(SearchValueType::StringSet)
    , strings(set.values())
    , mode(mode)
{
    // QSet has no fixed order, while equals compares the lists position by position and encode
    // writes them as they stand.
    std::sort(strings.begin(), strings.end());
}

bool SVDStringSet::matches(const QVariant& v) const
{
    // An empty set matches nothing, even under a negating mode.
    if (v.userType() != QMetaType::QString || strings.isEmpty() || int(mode) < 0 || int(mode) > 5)
        return false;
    const QString t = v.toString();
    const bool negating = SVDString::isNegatingMode(mode);
    for (const QString& k : strings) {
        const bool passes = SVDString::matchText(t, k, mode, caseSensitivity);
        // For {"cat", "dog"} and the text "dogma", Contains passes over "cat" and returns true at
        // "dog"; NotContains passes over "cat" and returns false at "dog".
        if (passes != negating)
            return passes;
    }
    // Reached when no text decided: none passed a positive mode, or all passed a negating one.
    return negating;
}

bool SVDStringSet::equals(const SearchValueData& other) const
{
    if (other.type() == SearchValueType::Undefined)
        return true;
    if (other.type() == SearchValueType::String) {
        const auto& o = static_cast<const SVDString&>(other);
        return mode == o.mode && caseSensitivity == o.caseSensitivity && strings.contains(o.text);
    }
    if (other.type() != SearchValueType::StringSet)
        return false;
    const auto& o = static_cast<const SVDStringSet&>(other);
    return mode == o.mode && caseSensitivity == o.caseSensitivity && strings == o.strings;
}

bool SVDStringSet::isNegated() const
{
    return SVDString::isNegatingMode(mode);
}

void SVDStringSet::decode(const QStringRef& payload)
{
    strings.clear();
    mode = StringMatchMode::Equal;
    caseSensitivity = Qt::CaseInsensitive;
    // The elements are split at TAB keeping empty ones, so nothing after the
    // header is one empty string (the "no colour label" of a label set).
    if (!decodeStringHeader(payload, &mode, &caseSensitivity))
        return;
    for (const QStringRef& part : SearchValueText::split(payload.mid(4), QLatin1Char('\t')))
        strings.append(SearchValueText::unescape(part));
}

QString SVDStringSet::encode() const
{
    QStringList texts;
    for (const QString& s : strings)
        texts.append(SearchValueText::escape(s));
    return encodeStringHeader(mode, caseSensitivity) + texts.join(QLatin1Char('\t'));
}
