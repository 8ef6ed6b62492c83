/*
 * Turns free text into tokens and tests an item's texts against them. The text is the source: the
 * constructor and decode set it and then call deriveTokens, while encode and equals read nothing
 * else. matches hands plain tokens to the installed catalog match when there is one, and otherwise
 * searches the words itself.
 */
#include "SVDFullText.h"

#include "InstalledAccessor.h"
#include "SearchTextParser.h"
#include "SearchValueText.h"
#include "StringUtils.h"

#include <algorithm>

SVDFullText::SVDFullText()
    : SearchValueData(SearchValueType::FullText)
{
}

SVDFullText::SVDFullText(const QString& text)
    : SearchValueData(SearchValueType::FullText)
    , text(text)
{
    deriveTokens();
}

void SVDFullText::deriveTokens()
{
    // Without NoProperties a group such as "iso 400" would be lifted out into parser properties,
    // which are not read here, and would be lost to the search.
    const SearchTextParser parser(text, SearchTextParser::NoProperties | SearchTextParser::NoExactTokens);
    tokens = parser.tokens();
    exactTokens = parser.exactTokens();
}

namespace {

// A function-local static: the install runs while static objects are made.
InstalledAccessor<SVDFullText::CatalogMatch>& installedMatch()
{
    static InstalledAccessor<SVDFullText::CatalogMatch> accessor;
    return accessor;
}

// An empty run is found in any word list, so matches skips empty runs before calling this.
bool containsRun(const QStringList& words, const QStringList& run)
{
    for (int start = 0; start + run.size() <= words.size(); ++start) {
        int i = 0;
        while (i < run.size() && words.at(start + i).compare(run.at(i), Qt::CaseInsensitive) == 0)
            ++i;
        if (i == run.size())
            return true;
    }
    return false;
}

} // namespace

void SVDFullText::installCatalogMatch(CatalogMatch match)
{
    installedMatch().install([match] { return match; });
}

bool SVDFullText::matches(const QVariant& v) const
{
    QStringList columns;
    if (v.userType() == QMetaType::QString)
        columns << v.toString();
    else if (v.userType() == QMetaType::QStringList)
        columns = v.toStringList();
    else
        return false;
    if (tokens.isEmpty() && exactTokens.isEmpty())
        return true;
    // The installed match receives no exact tokens, so a value that has some is tested by the
    // loops below.
    if (exactTokens.isEmpty()) {
        if (const CatalogMatch match = installedMatch().get())
            return match(columns, tokens);
    }
    // Runs of words are looked for within one text.
    for (const QString& exact : exactTokens) {
        const QStringList run = splitSearchWords(exact);
        if (run.isEmpty())
            continue;
        if (std::none_of(columns.cbegin(), columns.cend(),
                         [&](const QString& column) { return containsRun(splitSearchWords(column), run); }))
            return false;
    }
    // The words of all columns are pooled, so two tokens may be met by different columns, while an
    // exact run must lie within one.
    QStringList words;
    for (const QString& column : qAsConst(columns))
        words += splitSearchWords(column);
    for (const QString& token : tokens) {
        bool found = false;
        for (const QString& word : words) {
            if (word.contains(token, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool SVDFullText::equals(const SearchValueData& other) const
{
    return other.type() == SearchValueType::FullText && static_cast<const SVDFullText&>(other).text == text;
}

void SVDFullText::decode(const QStringRef& payload)
{
    // Cleared first, so a payload without the leading "/" leaves an empty value.
    text.clear();
    tokens.clear();
    exactTokens.clear();
    if (payload.isEmpty() || payload.at(0) != QLatin1Char('/'))
        return;
    text = SearchValueText::unescape(payload.mid(1));
    deriveTokens();
}

QString SVDFullText::encode() const
{
    return QLatin1Char('/') + SearchValueText::escape(text);
}
