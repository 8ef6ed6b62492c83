/*
 * Turns texts and variants into the escaped text form and back. A variant is written as its type
 * name, a colon and the escaped text, and read by cutting at the first colon, unescaping the rest
 * and converting it to the named type. Lists are split while still escaped, and the parts
 * unescaped afterwards; the other order would make an escaped separator look like a real one.
 */
#include "SearchValueText.h"

namespace SearchValueText {

QString escape(const QString& text, QChar extra)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default:
            if (extra == QLatin1Char(',') && c.isSpace()) {
                // A range bound is trimmed when read: white space inside it
                // is written as a code.
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                continue;
            }
            if (!extra.isNull() && c == extra)
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

QString unescape(const QStringRef& text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to pair with and is kept.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        switch (text.at(i + 1).unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case ',': out += QLatin1Char(','); break;
        case 'u': {
            bool ok = false;
            // The whole code takes six characters from the backslash on; a shorter rest or bad hex
            // digits leave ok false, and the backslash stays as plain text.
            const ushort code = i + 6 <= text.size() ? text.mid(i + 2, 4).toUShort(&ok, 16) : 0;
            if (!ok) {
                out += c;
                continue;
            }
            out += QChar(code);
            // Skips the four digits; the increment after the switch skips the "u" and the loop's
            // own the backslash.
            i += 4;
            break;
        }
        default:
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

QVector<QStringRef> split(const QStringRef& text, QChar separator)
{
    QVector<QStringRef> parts;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && separator != QLatin1Char('\\')) {
            // Steps over the escaped character, so "a\,b,c" split at commas gives "a\,b" and "c".
            ++i;
        } else if (c == separator) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

} // namespace SearchValueText

namespace {

// The shortest text that reads back as the same float ("5.6", not the
// double closest to it).
QString floatText(float f)
{
    QString text;
    // For 5.6f six digits already read back as the same float; nine are enough for every finite
    // float.
    for (int precision = 6; precision <= 9; ++precision) {
        text = QString::number(double(f), 'g', precision);
        if (text.toFloat() == f)
            break;
    }
    return text;
}

} // namespace

QString variantToText(const QVariant& value, QChar extra)
{
    if (!value.isValid())
        return QStringLiteral(":");
    const QString text = value.userType() == QMetaType::Float ? floatText(value.toFloat()) : value.toString();
    return QString::fromLatin1(QVariant::typeToName(int(value.type()))) + QLatin1Char(':')
        + SearchValueText::escape(text, extra);
}

QVariant variantFromText(const QStringRef& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QVariant();
    const QByteArray name = text.left(colon).toLatin1();
    const QVariant::Type type = QVariant::nameToType(name.constData());
    if (type == QVariant::Invalid || type == QVariant::UserType)
        return QVariant();
    // Only the first colon separates, so "QString:a:b" yields "a:b".
    QVariant result(SearchValueText::unescape(text.mid(colon + 1)));
    // canConvert looks at the types alone; convert also fails on the content, as for "int:abc".
    if (!result.canConvert(int(type)) || !result.convert(int(type)))
        return QVariant();
    return result;
}
