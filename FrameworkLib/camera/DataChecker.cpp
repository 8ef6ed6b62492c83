/*
 * Turns attribute text from an XML reader into values and appends whatever it rejects to one list,
 * so a reader can run on and ask for the errors together afterwards.
 */
#include "DataChecker.h"

#include <cmath>

void DataChecker::checkAttributes(const QXmlStreamAttributes& attributes, const QStringList& allowed)
{
    // The loop goes on after a hit, so two unknown attributes give two entries, in document order.
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (!allowed.contains(attribute.name().toString()))
            list.append(attribute.name().toString());
    }
}

bool DataChecker::toBool(const QStringRef& value)
{
    if (value == QLatin1String("true"))
        return true;
    if (value != QLatin1String("false"))
        list.append(value.toString());
    return false;
}

int DataChecker::toInt(const QStringRef& value, int minimum, int maximum)
{
    bool ok = false;
    const int result = value.toInt(&ok, 10);
    // With minimum 1 and maximum 8, "9" parses but is recorded and gives 0. That 0 may itself lie
    // outside the range, so a failure shows in hasErrors(), not in the result.
    if (ok && result >= minimum && result <= maximum)
        return result;
    list.append(value.toString());
    return 0;
}

double DataChecker::toDouble(const QStringRef& value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    // Qt reads "nan" and "inf": a coefficient like that would reach the
    // correction's index arithmetic, so it counts as no number.
    if (ok && std::isfinite(result))
        return result;
    list.append(value.toString());
    return 0;
}

void DataChecker::unexpectedTokenType(const QString& elementName)
{
    list.append(QStringLiteral("Unexpected token type: %1").arg(elementName));
}

void DataChecker::unexpectedElement(const QStringRef& name)
{
    list.append(QStringLiteral("Unexpected element: %1").arg(name.toString()));
}

void DataChecker::prematureEnd()
{
    list.append(QStringLiteral("Found premature end of stream"));
}
