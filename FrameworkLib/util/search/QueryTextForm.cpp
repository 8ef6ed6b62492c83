/*
 * Turns a query into lines of text and back, leaving the form of each value to SearchValue.
 * Reading starts from the default form and replaces only what it can make out, so damaged text
 * gives fewer criteria and not an error.
 */
#include "QueryTextForm.h"

#include <QStringList>

QString QueryTextForm::encode() const
{
    if (terms.isEmpty())
        return QString();
    const QChar modeChar = mode == 0 ? QLatin1Char('*') : (mode == 1 ? QLatin1Char('+') : QLatin1Char('!'));
    // The defaults give the header "0:0.1&+".
    QStringList lines { QStringLiteral("0:%1.%2&").arg(major).arg(minor) + modeChar };
    for (const auto& term : terms)
        lines.append(QStringLiteral("%1:").arg(term.first) + term.second.toText());
    return lines.join(QLatin1Char('\n'));
}

QueryTextForm QueryTextForm::decode(const QString& text)
{
    QueryTextForm form;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("0:")))
        return form;
    const QStringList header = lines.first().mid(2).split(QLatin1Char('&'));
    if (header.size() >= 2) {
        const QStringList version = header.at(0).split(QLatin1Char('.'));
        if (version.size() == 2) {
            bool majorOk = false;
            bool minorOk = false;
            const int major = version.at(0).toInt(&majorOk);
            const int minor = version.at(1).toInt(&minorOk);
            // Both numbers are taken or neither: "2.x" leaves 0.1 in place. The mode below is read
            // even then, but not when the version lacks its two parts.
            if (majorOk && minorOk) {
                form.major = major;
                form.minor = minor;
            }
            form.mode = header.at(1).startsWith(QLatin1Char('*')) ? 0 : 1;
        }
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Only the first colon separates, so the value text may contain colons itself.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const qint64 property = line.leftRef(colon).toLongLong();
        if (property == -1)
            continue;
        form.terms.append({ property, SearchValue::fromText(line.mid(colon + 1)) });
    }
    return form;
}
