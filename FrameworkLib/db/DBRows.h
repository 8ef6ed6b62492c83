#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class DBRowsData;

// The rows a read fetched, held in one block: each value as SQLite gave it,
// text and bytes side by side in one buffer. A read of some hundred rows
// makes a few allocations instead of a list and a string per row, and the
// block is handed to the watcher's thread whole. Implicitly shared. Rows and
// values are counted in qsizetype: a block grows as far as memory allows.
class DBRows
{
public:
    enum Type : quint8 { Null, Integer, Real, Text, Blob, Other };

    DBRows();
    explicit DBRows(int columns);
    DBRows(const DBRows& other);
    DBRows& operator=(const DBRows& other);
    ~DBRows();

    int columnCount() const;
    qsizetype rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }

    Type type(qsizetype row, int column) const;
    // The value as the Qt driver reads it: an integer as 64 bits, a real as
    // a double, text as a string, a blob as bytes and NULL as a null string.
    QVariant value(qsizetype row, int column) const;
    // The value as a number, as the driver's value converts it.
    qint64 integer(qsizetype row, int column) const;
    // Text as SQLite holds it, UTF-8, without a string made of it, valid
    // while the block lives; a blob's bytes. Empty for any other value.
    QByteArray utf8(qsizetype row, int column) const;
    QList<QVariant> row(qsizetype row) const;
    QVector<QList<QVariant>> toLists() const;

    // Filling, one row's values in column order; a row is complete when it
    // holds columnCount() values.
    // Room for `rows` rows at once, as far as kReserveCells values: a larger
    // hint takes only that, and the rows past it make room as they come.
    void reserveRows(qsizetype rows);
    static constexpr qsizetype kReserveCells = qsizetype(1) << 20;
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char* utf8, int size);
    void appendBlob(const char* bytes, int size);
    // Any other value, kept as it is (rows read through the Qt driver).
    void appendValue(const QVariant& value);
    // The rows of another block with as many columns, after these.
    void append(const DBRows& other);
    void clear();

private:
    QSharedDataPointer<DBRowsData> d;
};

Q_DECLARE_METATYPE(DBRows)
