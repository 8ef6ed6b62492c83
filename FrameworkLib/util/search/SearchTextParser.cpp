/*
 * Splits typed search text into quoted phrases, property criteria and plain words. Construction
 * runs the whole parse: each stage removes what it recognizes and hands the shortened text to the
 * next. Phrases come out first, then the property patterns, then path-like words; what is left
 * becomes the tokens. The property extractors share one contract: on success they set `value` and
 * `found` and return the text without the match, otherwise they clear `found` and return the text
 * unchanged.
 */
#include "SearchTextParser.h"

#include "SVDRange.h"
#include "SVDSimple.h"
#include "SVDString.h"
#include "SVDStringSet.h"
#include "StringUtils.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The white space of the patterns: ASCII only.
bool isBlank(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

// The one character a phrase cannot run across.
bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n');
}

// The blanks around a match stay, so its neighbours do not fuse: "cat iso 400 dog" keeps two
// blanks between "cat" and "dog".
QString removeMatch(const QString& text, const QRegularExpressionMatch& match)
{
    QString out = text;
    out.remove(match.capturedStart(), match.capturedLength());
    return out;
}

SearchValue textValue(const QString& text)
{
    return SearchValue(std::make_unique<SVDString>(text, StringMatchMode::Equal, Qt::CaseInsensitive));
}

bool isDecimal(const QString& part)
{
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !part.isEmpty();
}

} // namespace

SearchTextParser::SearchTextParser(const QString& text, int options)
    : m_text(text)
    , m_options(options)
{
    parse();
}

void SearchTextParser::parse()
{
    // Lower-casing a copy leaves m_text as typed, but makes phrases, tokens and property texts
    // lower case.
    QString work = m_text.toLower();
    m_exactTokens.clear();
    // Phrases leave first, so a quoted "iso 400" stays a phrase and is not taken by extractISO.
    if (!(m_options & NoExactTokens))
        work = extractExactTokens(work, &m_exactTokens);
    if (!(m_options & NoProperties)) {
        using Extractor = QString (*)(const QString&, SearchValue*, bool*);
        const QPair<MediaItemPropertyID, Extractor> extractors[] = {
            { MPR_ISO, &extractISO },
            { MPR_FStop, &extractFStop },
            { MPR_ExposureTime, &extractExposureTime },
            { MPR_ContactEMail, &extractContactEmail },
        };
        // These run before the split because their patterns can span a blank, and because "f/8" as
        // a word would count as a path fragment. Each takes its first match only; a second "iso
        // 200" stays among the words.
        for (const auto& extractor : extractors) {
            SearchValue value;
            bool found = false;
            work = extractor.second(work, &value, &found);
            if (found)
                m_properties.insert(extractor.first, value);
        }
    }
    QStringList words = splitSearchWords(work);
    if (!(m_options & NoProperties)) {
        QSet<QString> pathWords;
        for (auto it = words.begin(); it != words.end();) {
            if (isPathFragment(*it)) {
                pathWords.insert(*it);
                it = words.erase(it);
            } else {
                ++it;
            }
        }
        // All fragments form one criterion; with Contains, a path holding any one of them passes.
        if (!pathWords.isEmpty())
            m_properties.insert(MPR_Path, SearchValue(std::make_unique<SVDStringSet>(pathWords, StringMatchMode::Contains)));
    }
    m_tokens = words;
}

// A phrase starts with a quote at the start of the text or after white
// space, and ends with the first quote after it that is followed by white
// space or ends the text; it cannot run across a line end. When no such
// quote comes before the next line end, no phrase can start before that line
// end either, so the scan goes on from there: every character is looked at
// once or twice.
QString SearchTextParser::extractExactTokens(const QString& text, QStringList* exactTokens)
{
    exactTokens->clear();
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    int copied = 0;
    int s = 0;
    while (s < n) {
        if (text.at(s) != QLatin1Char('"') || (s > 0 && !isBlank(text.at(s - 1)))) {
            ++s;
            continue;
        }
        int end = -1;
        int i = s + 1;
        for (; i < n; ++i) {
            const QChar c = text.at(i);
            // A quote followed by more of a word does not close the phrase.
            if (c == QLatin1Char('"') && (i + 1 == n || isBlank(text.at(i + 1)))) {
                end = i + 1;
                break;
            }
            if (isLineEnd(c))
                break;
        }
        if (end < 0) {
            s = i;
            continue;
        }
        out += text.midRef(copied, s - copied);
        // `end` is one past the closing quote. In a "b c" d the opening quote is at 2 and `end` is
        // 7, so the 3 characters from position 3 are taken. An empty pair of quotes gives an empty
        // phrase.
        exactTokens->append(text.mid(s + 1, end - s - 2));
        copied = end;
        s = end;
    }
    out += text.midRef(copied);
    return out;
}

QString SearchTextParser::extractISO(const QString& text, SearchValue* value, bool* found)
{
    static const QRegularExpression pattern(QStringLiteral("\\biso\\s?\\d+(?!\\S)"),
                                            QRegularExpression::CaseInsensitiveOption);
    *found = false;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    bool ok = false;
    // "iso 400" leaves " 400" after the first three characters, hence the trim. The steps stay in
    // one expression because midRef points into the temporary that captured returns. A number too
    // large for int leaves the text unchanged.
    const int iso = match.captured(0).midRef(3).trimmed().toInt(&ok);
    if (!ok)
        return text;
    *value = SearchValue(std::make_unique<SVDSimple>(QVariant(iso), false));
    *found = true;
    return removeMatch(text, match);
}

QString SearchTextParser::extractFStop(const QString& text, SearchValue* value, bool* found)
{
    static const QRegularExpression pattern(QStringLiteral("\\bf/\\d{1,3}(\\.\\d{0,2}|)(?!\\S)"),
                                            QRegularExpression::CaseInsensitiveOption);
    *found = false;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    const QString number = match.captured(0).mid(2);
    bool ok = false;
    const float f = number.toFloat(&ok);
    if (!ok)
        return text;
    // "f/2." asks for the range from 2 up to but not including 3, while "f/2" and "f/2.8" ask for
    // that one value.
    if (number.endsWith(QLatin1Char('.')))
        *value = SearchValue(std::make_unique<SVDRange>(QVariant(f), true, true, QVariant(f + 1.0f), true, false));
    else
        *value = SearchValue(std::make_unique<SVDSimple>(QVariant(f), false));
    *found = true;
    return removeMatch(text, match);
}

QString SearchTextParser::extractExposureTime(const QString& text, SearchValue* value, bool* found)
{
    // A fraction may stand without a unit, but a whole number needs one: "1/250" is taken and a
    // bare "8" is not.
    static const QRegularExpression pattern(
        QStringLiteral("(?<=\\s|^)(1/\\d{1,5}\\s?(s|seconds|sec|secs|)|\\d{1,5}\\s?(s|seconds|sec|secs))(?!\\S)"),
        QRegularExpression::CaseInsensitiveOption);
    *found = false;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    const QStringList parts = match.captured(0).trimmed().split(QLatin1Char(' '));
    if (parts.size() != 1 && parts.size() != 2)
        return text;
    // A unit written against the number ("8s", "1/250sec") is left out, so
    // every form gives the stored "<number> s".
    const QString part = parts.first().trimmed();
    // "1/250sec" stops at length 5 and gives "1/250 s"; "8 secs" was already split at its blank,
    // and the first part gives "8 s".
    int length = 0;
    while (length < part.size() && (part.at(length).isDigit() || part.at(length) == QLatin1Char('/')))
        ++length;
    *value = textValue(part.left(length) + QStringLiteral(" s"));
    *found = true;
    return removeMatch(text, match);
}

QString SearchTextParser::extractContactEmail(const QString& text, SearchValue* value, bool* found)
{
    static const QRegularExpression pattern(QStringLiteral("\\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,6}\\b"));
    *found = false;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    *value = textValue(match.captured(0));
    *found = true;
    return removeMatch(text, match);
}

QString SearchTextParser::extractPath(const QString& text, SearchValue* value, bool* found)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)/([^/]+|)"));
    *found = false;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    *value = textValue(match.captured(0));
    *found = true;
    return removeMatch(text, match);
}

// "photos/2020" is a fragment because of its non-numeric part, and "/photos" is one because
// dropping the slash changes the word. "2020/05/12" is not, as its three parts are all numbers,
// but four or more parts count whatever they hold.
bool SearchTextParser::isPathFragment(const QString& word)
{
    const QStringList parts = word.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() > 3)
        return true;
    if (parts.isEmpty() || (parts.size() == 1 && parts.first() == word))
        return false;
    for (const QString& part : parts) {
        if (!isDecimal(part))
            return true;
    }
    return false;
}
