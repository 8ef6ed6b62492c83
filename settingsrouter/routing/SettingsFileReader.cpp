#include "SettingsFileReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

bool readValues(const QByteArray& bytes, QString& set, QString& filter)
{
    set.clear();
    filter.clear();
    QXmlStreamReader xml(bytes);
    bool found = false;
    while (!found && !xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("setting")) {
            set = xml.attributes().value(QStringLiteral("set")).toString();
            filter = xml.attributes().value(QStringLiteral("filter")).toString();
            found = true;
        }
    }
    if (!xml.hasError() || found)
        return found && !set.isEmpty() && !filter.isEmpty();

    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isArray() || json.array().isEmpty())
        return false;
    const QJsonValue first = json.array().first();
    if (!first.isObject() || !first.toObject().value(QStringLiteral("header")).isObject())
        return false;
    const QJsonObject header = first.toObject().value(QStringLiteral("header")).toObject();
    if (!header.contains(QStringLiteral("set")) || !header.contains(QStringLiteral("filter")))
        return false;
    set = header.value(QStringLiteral("set")).toString();
    filter = header.value(QStringLiteral("filter")).toString();
    return !set.isEmpty() && !filter.isEmpty();
}

bool readValues(const QString& path, QString& set, QString& filter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return readValues(file.readAll(), set, filter);
}

bool isPlainFolderName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}
