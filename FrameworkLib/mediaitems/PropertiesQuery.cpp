#include "PropertiesQuery.h"

#include "StrictQuery.h"

#include <QStringList>

PropertiesQuery::PropertiesQuery(const QList<MediaItemsQuery::Term>& terms, int mode)
    : m_terms(terms)
    , m_mode(mode)
{
}

bool PropertiesQuery::differs(const Query& other) const
{
    if (other.isStrict())
        return true;
    const auto& o = static_cast<const PropertiesQuery&>(other);
    if (m_mode != o.m_mode || m_terms.size() != o.m_terms.size())
        return true;
    for (int i = 0; i < m_terms.size(); ++i) {
        if (m_terms[i].property != o.m_terms[i].property
            || !MediaItemsQuery::equalSearchValues(m_terms[i].value, o.m_terms[i].value))
            return true;
    }
    return false;
}

// The catalog's searches unite the criteria's edits in mode 0 and intersect
// them in mode 1; an item without a value for a property meets a negating
// criterion (it is in the complement) and no other. The test here is the
// same.
bool PropertiesQuery::matches(const Query& other) const
{
    if (!other.isStrict())
        return !differs(other);
    if (m_terms.isEmpty())
        return true;
    if (m_mode != 0 && m_mode != 1)
        return false;
    const QHash<int, QVariant>& values = static_cast<const StrictQuery&>(other).propertyValues();
    for (const MediaItemsQuery::Term& term : m_terms) {
        const QVariant value = values.value(int(term.property));
        const bool present = value.isValid() && !value.isNull();
        const bool holds = !term.value.isNull() && (present ? term.value->matches(value) : term.value->isNegated());
        if (m_mode == 0 && holds)
            return true;
        if (m_mode == 1 && !holds)
            return false;
    }
    return m_mode == 1;
}

QString PropertiesQuery::encode() const
{
    if (m_terms.isEmpty())
        return QString();
    const QChar mode = m_mode == 0 ? QLatin1Char('*') : (m_mode == 1 ? QLatin1Char('+') : QLatin1Char('!'));
    QStringList lines { QStringLiteral("0:%1.%2&").arg(m_major).arg(m_minor) + mode };
    for (const MediaItemsQuery::Term& term : m_terms)
        lines.append(QStringLiteral("%1:").arg(term.property) + term.value.toText());
    return lines.join(QLatin1Char('\n'));
}

void PropertiesQuery::clear()
{
    m_terms.clear();
    m_major = kDefaultMajor;
    m_minor = kDefaultMinor;
    m_mode = 1;
}

void PropertiesQuery::decode(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("0:")))
        return;
    const QStringList header = lines.first().mid(2).split(QLatin1Char('&'));
    if (header.size() >= 2) {
        const QStringList version = header.at(0).split(QLatin1Char('.'));
        if (version.size() == 2) {
            bool majorOk = false;
            bool minorOk = false;
            const int major = version.at(0).toInt(&majorOk);
            const int minor = version.at(1).toInt(&minorOk);
            if (majorOk && minorOk) {
                m_major = major;
                m_minor = minor;
            }
            m_mode = header.at(1).startsWith(QLatin1Char('*')) ? 0 : 1;
        }
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const qint64 property = line.leftRef(colon).toLongLong();
        if (property == -1)
            continue;
        m_terms.append({ property, SearchValue::fromText(line.mid(colon + 1)) });
    }
}
