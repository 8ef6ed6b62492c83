/*
 * Turns a ToneCurveRecord into a small XML document and back, in memory and on disk. Writing goes
 * from a normalised record to the document and then to the save file. Reading checks the size,
 * parses into a copy and hands the record over only once the whole document has passed.
 */
#include "ToneCurveFile.h"

#include "CheckedSaveFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QByteArray ToneCurveFile::toXml(ToneCurveRecord record)
{
    // record is a by-value copy, so the caller's own points stay as they were.
    record.normalise();
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartElement(QStringLiteral("tone_curve"));
    for (int c = 0; c < 4; ++c)
    {
        writer.writeStartElement(QStringLiteral("channel"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(c));
        writer.writeCharacters(record.channelText(c));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // The declaration names no encoding: the document is ASCII throughout.
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n") + body.trimmed() + '\n';
}

bool ToneCurveFile::fromXml(const QByteArray& xml, ToneCurveRecord& record)
{
    if (xml.size() > kMaxBytes)
        return false;
    // Starting from the caller's values matters: parseChannel leaves a channel alone when its text
    // has the wrong prefix.
    ToneCurveRecord read = record;
    QXmlStreamReader reader(xml);
    int counted = 0;
    while (!reader.atEnd())
    {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("tone_curve") || name == QLatin1String("characteristic_curve"))
        {
            ++counted;
            continue;
        }
        if (name != QLatin1String("channel"))
            continue;
        const QString index = reader.attributes().value(QLatin1String("index")).toString();
        // The length is tested first so that at(0) is not reached for a missing or empty index. An
        // index of "4" or "10" is skipped and not counted.
        if (index.size() != 1 || index.at(0) < QLatin1Char('0') || index.at(0) > QLatin1Char('3'))
            continue;
        ++counted;
        // Also moves the reader to the channel's end tag. Nested elements add their text instead
        // of raising an error.
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        read.parseChannel(index.at(0).unicode() - '0', text);
    }
    // A document from toXml counts 1 root + 4 channels = 5.
    if (reader.hasError() || counted != 5)
        return false;
    read.normalise();
    record = read;
    return true;
}

bool ToneCurveFile::write(const QString& path, const ToneCurveRecord& record, QString* error)
{
    // A file the user chose: never written through another user's link.
    CheckedSaveFile file(path);
    file.setChosenByUser();
    // The new content is committed only after opening and writing have both succeeded.
    if (file.open(QIODevice::WriteOnly) && file.write(toXml(record)) >= 0 && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool ToneCurveFile::read(const QString& path, ToneCurveRecord& record, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > kMaxBytes)
    {
        if (error)
            *error = QStringLiteral("The file is larger than a tone curve can be.");
        return false;
    }
    // Asking for one byte more than the limit lets fromXml refuse a file that grew after the size
    // test.
    if (fromXml(file.read(kMaxBytes + 1), record))
        return true;
    if (error)
        *error = QStringLiteral("The file is not a tone curve.");
    return false;
}
