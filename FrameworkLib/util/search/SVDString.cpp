/*
 * Tests a text property against one text under a comparison mode and a case setting. SVDStringSet
 * shares matchText, isNegatingMode and the two header functions, so a change to them affects the
 * sets and their stored payloads as well.
 */
#include "SVDString.h"

#include "FileNameString.h"
#include "SearchValueLetters.h"
#include "SearchValueText.h"

SVDString::SVDString()
    : SearchValueData(SearchValueType::String)
{
}

SVDString::SVDString(const QString& text, StringMatchMode mode, Qt::CaseSensitivity caseSensitivity)
    : SearchValueData(SearchValueType::String)
    , text(text)
    , mode(mode)
    , caseSensitivity(caseSensitivity)
{
}

bool SVDString::holdsText(const QVariant& v)
{
    return v.userType() == QMetaType::QString || v.userType() == qMetaTypeId<FileNameString>();
}

bool SVDString::matchText(const QString& t, const QString& k, StringMatchMode mode, Qt::CaseSensitivity cs)
{
    switch (mode) {
    case StringMatchMode::Equal: return t.compare(k, cs) == 0;
    case StringMatchMode::NotEqual: return t.compare(k, cs) != 0;
    case StringMatchMode::Contains: return t.contains(k, cs);
    case StringMatchMode::NotContains: return !t.contains(k, cs);
    case StringMatchMode::StartsWith: return t.startsWith(k, cs);
    case StringMatchMode::EndsWith: return t.endsWith(k, cs);
    }
    return false;
}

bool SVDString::isNegatingMode(StringMatchMode mode)
{
    // SVDStringSet uses this to choose between needing one pass and needing all.
    return mode == StringMatchMode::NotEqual || mode == StringMatchMode::NotContains;
}

bool SVDString::matches(const QVariant& v) const
{
    // holdsText is asked first, so a number or a missing value fails under NotEqual and
    // NotContains too, instead of passing because it differs.
    return holdsText(v) && matchText(toFileNameText(v), text, mode, caseSensitivity);
}

bool SVDString::equals(const SearchValueData& other) const
{
    if (other.type() != SearchValueType::String)
        return false;
    const auto& o = static_cast<const SVDString&>(other);
    return mode == o.mode && caseSensitivity == o.caseSensitivity && text == o.text;
}

bool SVDString::isNegated() const
{
    return isNegatingMode(mode);
}

bool decodeStringHeader(const QStringRef& payload, StringMatchMode* mode, Qt::CaseSensitivity* cs)
{
    // Only fixed positions are checked, so the text after the header may itself hold ":" or "/".
    // On failure neither output is written, and callers rely on the defaults they set beforehand.
    if (payload.size() < 4 || payload.at(1) != QLatin1Char(':') || payload.at(3) != QLatin1Char('/'))
        return false;
    *cs = payload.at(0) == QLatin1Char('C') ? Qt::CaseSensitive : Qt::CaseInsensitive;
    *mode = StringMatchMode(SearchValueLetters::stringModeFromLetter(payload.at(2)));
    return true;
}

QString encodeStringHeader(StringMatchMode mode, Qt::CaseSensitivity cs)
{
    // The header takes four characters. SVDString and SVDStringSet both start reading text at
    // position 4, so its length must not change.
    return QString(cs == Qt::CaseSensitive ? QLatin1Char('C') : QLatin1Char('c')) + QLatin1Char(':')
        + SearchValueLetters::stringModeLetter(int(mode)) + QLatin1Char('/');
}

void SVDString::decode(const QStringRef& payload)
{
    text.clear();
    mode = StringMatchMode::Equal;
    caseSensitivity = Qt::CaseInsensitive;
    if (decodeStringHeader(payload, &mode, &caseSensitivity))
        text = SearchValueText::unescape(payload.mid(4));
}

QString SVDString::encode() const
{
    return encodeStringHeader(mode, caseSensitivity) + SearchValueText::escape(text);
}
