/*
 * Turns files into marker lines and back, and reads a folder's marker into a list of records. A
 * line is split at its tabs, and a record is built even from a line that does not fit, so the list
 * has one entry for each line read.
 */
#include "IngestFileRecord.h"
#include "OwnFile.h"

#include <QFile>
#include <QSysInfo>
#include <QStringList>
#include <QTextStream>

IngestFileRecord::IngestFileRecord(const QFileInfo& file)
    : name_(file.fileName())
    , size_(file.size())
    , modified_(file.lastModified())
{
}

IngestFileRecord::IngestFileRecord(const QString& line)
    : name_(QString(""))
    , size_(0)
    , modified_(QDateTime::currentDateTime())
{
    // Empty parts are kept so that a line with an empty time still counts three fields.
    const QStringList parts = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return;
    name_ = parts.at(0);
    bool ok = false;
    size_ = parts.at(1).toLongLong(&ok, 10);
    if (!ok)
        size_ = 0;
    modified_ = QDateTime::fromString(parts.at(2), Qt::ISODate);
}

QString IngestFileRecord::toLine() const
{
    return name_ + QLatin1Char('\t') + QString::number(size_) + QLatin1Char('\t') + modified_.toString(Qt::ISODate);
}

bool IngestFileRecord::matches(const QFileInfo& file) const
{
    return !name_.isEmpty() && name_ == file.fileName() && size_ == file.size();
}

bool IngestFileRecord::operator==(const IngestFileRecord& other) const
{
    // Unlike matches, this accepts empty names, so two records from malformed lines are equal.
    return name_ == other.name_ && size_ == other.size_;
}

QString ingestMarkerFileName()
{
    return QStringLiteral(".lumivaneingest.%1").arg(QSysInfo::machineHostName());
}

QList<IngestFileRecord> readIngestRecords(const QString& path)
{
    QList<IngestFileRecord> records;
    // Only a marker of the user's own, never what a link at its name leads to.
    QFile file(path);
    if (!file.exists() || !OwnFile::open(file, QIODevice::ReadOnly | QIODevice::Text))
        return records;
    QTextStream stream(&file);
    // Names can hold non-ASCII letters; the fixed codec keeps their reading independent of the
    // computer's locale.
    stream.setCodec("UTF-8");
    while (!stream.atEnd())
        records.append(IngestFileRecord(stream.readLine()));
    return records;
}

QList<IngestFileRecord> readIngestMarker(const QDir& folder)
{
    return readIngestRecords(folder.absoluteFilePath(ingestMarkerFileName()));
}
