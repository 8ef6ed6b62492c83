#include "DBRows.h"

#include <limits>

namespace {

// Bytes of a value this long or longer are kept as their own array: a big
// blob is then neither copied into the buffer nor again out of it, and the
// buffer's offsets stay within their range whatever the rows hold.
const int kApartBytes = 1 << 20;
// A buffer no longer than this takes any value shorter than kApartBytes.
const int kBufferLimit = std::numeric_limits<int>::max() / 2;

// One value: its type, and a number or where its bytes lie in the buffer
// (offset -1: size is the index of its own array among the other values),
// or its index among the other values.
struct Cell
{
    DBRows::Type type;
    union {
        qint64 integer;
        double real;
        struct
        {
            int offset;
            int size;
        } bytes;
        int other;
    };
};

} // namespace

class DBRowsData : public QSharedData
{
public:
    int columns = 0;
    QVector<Cell> cells;
    QByteArray buffer;
    QVector<QVariant> others;

    const Cell& at(int row, int column) const { return cells.at(row * columns + column); }

    void addBytes(DBRows::Type type, const char* bytes, int size)
    {
        Cell cell;
        cell.type = type;
        if (size >= kApartBytes || buffer.size() > kBufferLimit) {
            cell.bytes.offset = -1;
            cell.bytes.size = others.size();
            others.append(QVariant(QByteArray(bytes, size)));
        } else {
            cell.bytes.offset = buffer.size();
            cell.bytes.size = size;
            buffer.append(bytes, size);
        }
        cells.append(cell);
    }

    // The bytes of a text or blob, shared with the block where kept apart.
    QByteArray bytesOf(const Cell& cell) const
    {
        if (cell.bytes.offset < 0)
            return others.at(cell.bytes.size).toByteArray();
        return QByteArray::fromRawData(buffer.constData() + cell.bytes.offset, cell.bytes.size);
    }
};

DBRows::DBRows()
    : d(new DBRowsData)
{
}

DBRows::DBRows(int columns)
    : d(new DBRowsData)
{
    d->columns = columns;
}

DBRows::DBRows(const DBRows& other) = default;
DBRows& DBRows::operator=(const DBRows& other) = default;
DBRows::~DBRows() = default;

int DBRows::columnCount() const
{
    return d->columns;
}

int DBRows::rowCount() const
{
    return d->columns > 0 ? d->cells.size() / d->columns : 0;
}

DBRows::Type DBRows::type(int row, int column) const
{
    return d->at(row, column).type;
}

QVariant DBRows::value(int row, int column) const
{
    const Cell& cell = d->at(row, column);
    switch (cell.type) {
    case Null:
        return QVariant(QVariant::String);
    case Integer:
        return QVariant(cell.integer);
    case Real:
        return QVariant(cell.real);
    case Text: {
        const QByteArray bytes = d->bytesOf(cell);
        return QVariant(QString::fromUtf8(bytes.constData(), bytes.size()));
    }
    case Blob:
        if (cell.bytes.offset < 0)
            return d->others.at(cell.bytes.size);
        // SQLite hands no bytes for an empty blob, which the driver makes a
        // null array.
        if (cell.bytes.size == 0)
            return QVariant(QByteArray());
        return QVariant(QByteArray(d->buffer.constData() + cell.bytes.offset, cell.bytes.size));
    case Other:
        return d->others.at(cell.other);
    }
    return QVariant();
}

qint64 DBRows::integer(int row, int column) const
{
    // Any other value as the driver's value converts it: a real rounds.
    const Cell& cell = d->at(row, column);
    if (cell.type == Integer)
        return cell.integer;
    return value(row, column).toLongLong();
}

QByteArray DBRows::utf8(int row, int column) const
{
    const Cell& cell = d->at(row, column);
    if (cell.type == Other) {
        const QVariant& value = d->others.at(cell.other);
        if (value.userType() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.userType() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
    }
    if (cell.type != Text && cell.type != Blob)
        return QByteArray();
    return d->bytesOf(cell);
}

QList<QVariant> DBRows::row(int row) const
{
    QList<QVariant> values;
    values.reserve(d->columns);
    for (int column = 0; column < d->columns; ++column)
        values.append(value(row, column));
    return values;
}

QVector<QList<QVariant>> DBRows::toLists() const
{
    QVector<QList<QVariant>> lists;
    const int rows = rowCount();
    lists.reserve(rows);
    for (int r = 0; r < rows; ++r)
        lists.append(row(r));
    return lists;
}

void DBRows::reserveRows(int rows)
{
    d->cells.reserve(rows * d->columns);
}

void DBRows::appendNull()
{
    Cell cell;
    cell.type = Null;
    cell.integer = 0;
    d->cells.append(cell);
}

void DBRows::appendInteger(qint64 value)
{
    Cell cell;
    cell.type = Integer;
    cell.integer = value;
    d->cells.append(cell);
}

void DBRows::appendReal(double value)
{
    Cell cell;
    cell.type = Real;
    cell.real = value;
    d->cells.append(cell);
}

void DBRows::appendText(const char* utf8, int size)
{
    d->addBytes(Text, utf8, size);
}

void DBRows::appendBlob(const char* bytes, int size)
{
    d->addBytes(Blob, bytes, size);
}

void DBRows::appendValue(const QVariant& value)
{
    Cell cell;
    cell.type = Other;
    cell.other = d->others.size();
    d->others.append(value);
    d->cells.append(cell);
}

void DBRows::append(const DBRows& other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Buffers too long to join keep the other's bytes apart, value by value.
    const bool join = d->buffer.size() <= kBufferLimit - other.d->buffer.size();
    const int bufferBase = d->buffer.size();
    const int otherBase = d->others.size();
    if (join)
        d->buffer.append(other.d->buffer);
    d->others += other.d->others;
    d->cells.reserve(d->cells.size() + other.d->cells.size());
    for (Cell cell : qAsConst(other.d->cells)) {
        if (cell.type == Text || cell.type == Blob) {
            if (cell.bytes.offset < 0) {
                cell.bytes.size += otherBase;
            } else if (join) {
                cell.bytes.offset += bufferBase;
            } else {
                const QByteArray bytes = other.d->bytesOf(cell);
                cell.bytes.offset = -1;
                cell.bytes.size = d->others.size();
                // An empty blob stays a null array, as the driver reads it.
                const bool nullBlob = cell.type == Blob && bytes.isEmpty();
                d->others.append(QVariant(nullBlob ? QByteArray() : QByteArray(bytes.constData(), bytes.size())));
            }
        } else if (cell.type == Other) {
            cell.other += otherBase;
        }
        d->cells.append(cell);
    }
}

void DBRows::clear()
{
    const int columns = d->columns;
    d = new DBRowsData;
    d->columns = columns;
}
