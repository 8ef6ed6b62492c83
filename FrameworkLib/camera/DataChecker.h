#pragma once

#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

// Collects the validation problems a profile-file reader finds while it walks
// a QXmlStreamReader, with the value conversions such readers need. It only
// records; it never stops the reader. Well-formedness errors stay with the
// stream reader itself.
class DataChecker
{
public:
    bool hasErrors() const { return list.size() > 0; }
    const QStringList& errors() const { return list; }
    void clear() { list.clear(); }

    // Records the local name of every attribute not in allowed.
    void checkAttributes(const QXmlStreamAttributes& attributes, const QStringList& allowed);

    // Exactly "true" or "false"; anything else is recorded and gives false.
    bool toBool(const QStringRef& value);
    // A base-10 integer within [minimum, maximum]; otherwise recorded, 0.
    int toInt(const QStringRef& value, int minimum, int maximum);
    // A decimal number, finite only: "nan" and "inf" are recorded like any
    // other text that is not a number, and give 0.
    double toDouble(const QStringRef& value);

    void unexpectedTokenType(const QString& elementName);
    void unexpectedElement(const QStringRef& name);
    void prematureEnd();

private:
    QStringList list;
};
