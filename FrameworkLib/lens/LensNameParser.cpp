/*
 * Builds four regular expressions from shared pieces and tries them on the lower-cased name; the
 * first match yields its three numbers through the group indices kept with the rule. Parentheses
 * inside a piece count as capture groups, so adding or dropping a pair shifts the indices of the
 * rules that use it.
 */
#include "LensNameParser.h"

namespace {

const QString optionalBlanks = QStringLiteral("\\s*");
const QString blanks = QStringLiteral("\\s+");
const QString wordStart = QStringLiteral("(\\s+|^)");
const QString number = QStringLiteral("([0-9]+[0-9\\.,]*)");
const QString rangeSuffix = QStringLiteral("\\s*(-[0-9]+[0-9\\.,]*)?\\s*");
const QString millimetres = QStringLiteral("\\s*mm\\s*");
const QString optionalMillimetres = QStringLiteral("\\s*(mm)?\\s*");
const QString separator = QStringLiteral("\\s*[/=]\\s*");
const QString aperturePrefix = QStringLiteral("(f/|f=|f|1/|1:)");
const QString optionalAperturePrefix = QStringLiteral("(f/|f=|f|1/|1:)?");
const QString apertureOrTStopPrefix = QStringLiteral("(f/|f=|f|1/|1:|t)");
const QString ratioPrefix = QStringLiteral("1:");
const QString anything = QStringLiteral(".*");

// Accepts a decimal comma: "3,5" gives 3.5. Text that is no number, such as "3.5.6", gives 0.
double toNumber(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace

// In the first rule, group 1 belongs to wordStart, 4 to "mm" and 5 to the aperture prefix, which
// leaves 2, 3 and 6 for the numbers.
LensNameParser::LensNameParser()
{
    // Focal length first, then an aperture with a prefix: "18-55mm f/3.5-5.6".
    rules.push_back({QRegularExpression(wordStart + number + rangeSuffix + optionalMillimetres + blanks
                                        + aperturePrefix + number + rangeSuffix),
                     {2, 3, 6}});
    // "1:" aperture first, then the focal length: "1:4-5.6 50-200mm".
    rules.push_back({QRegularExpression(blanks + ratioPrefix + number + rangeSuffix + blanks
                                        + optionalAperturePrefix + number + rangeSuffix),
                     {4, 5, 1}});
    // Aperture, "/" or "=", focal length: "2.8-3.5/25-45".
    rules.push_back({QRegularExpression(number + rangeSuffix + separator + number + rangeSuffix), {3, 4, 1}});
    // Focal length with "mm", any text, then an f-number or T-stop.
    rules.push_back({QRegularExpression(number + rangeSuffix + millimetres + anything + apertureOrTStopPrefix
                                        + number + rangeSuffix),
                     {1, 2, 4}});
}

const LensNameParser& LensNameParser::instance()
{
    // The language makes a local static once, even when several threads arrive together.
    static const LensNameParser parser;
    return parser;
}

bool LensNameParser::parse(const QString& name, double& minFocal, double& maxFocal, double& aperture) const
{
    if (name.isEmpty())
        return false;
    // The patterns are written in lower case, so "F/4" and "MM" match only after this.
    const QString lower = name.toLower();
    for (const Rule& rule : rules) {
        const QRegularExpressionMatch match = rule.expression.match(lower);
        if (!match.hasMatch())
            continue;
        minFocal = toNumber(match.captured(rule.groups[0]));
        const QString suffix = match.captured(rule.groups[1]);
        // For "18-55mm f/3.5-5.6" the suffix is "-55", and mid(1) drops the hyphen. Without a
        // suffix the lens has one focal length, so both ends are equal.
        maxFocal = suffix.isEmpty() ? minFocal : toNumber(suffix.mid(1));
        aperture = toNumber(match.captured(rule.groups[2]));
        return true;
    }
    return false;
}
