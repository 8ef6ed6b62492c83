#pragma once

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

// One line of an ingest marker: a file this computer copied from a card
// folder, by name, size and modification time. Records match files by name
// (case-sensitive) and size; the time is kept but never compared.
class IngestFileRecord
{
public:
    IngestFileRecord() = default;
    explicit IngestFileRecord(const QFileInfo& file);
    // One marker line: name TAB size TAB ISO time; other lines give a record
    // with an empty name, which matches no file.
    explicit IngestFileRecord(const QString& line);

    QString toLine() const;
    QString name() const { return name_; }
    qint64 size() const { return size_; }
    QDateTime modified() const { return modified_; }
    bool matches(const QFileInfo& file) const;
    bool operator==(const IngestFileRecord& other) const;

private:
    QString name_;
    qint64 size_ = -1;
    QDateTime modified_;
};

// ".lumivaneingest.<host name>": each computer keeps its own marker.
QString ingestMarkerFileName();
// The records of one marker file; empty when it is missing or unreadable.
// The file is only read, so markers on read-only cards count too.
QList<IngestFileRecord> readIngestRecords(const QString& path);
QList<IngestFileRecord> readIngestMarker(const QDir& folder);
