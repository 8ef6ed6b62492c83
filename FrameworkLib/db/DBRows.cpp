#include "DBRows.h"

namespace {

// One value: its type, and a number or where its bytes lie in the buffer,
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
        cell.bytes.offset = buffer.size();
        cell.bytes.size = size;
        buffer.append(bytes, size);
        cells.append(cell);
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
    case Text:
        return QVariant(QString::fromUtf8(d->buffer.constData() + cell.bytes.offset, cell.bytes.size));
    case Blob:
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
    const Cell& cell = d->at(row, column);
    switch (cell.type) {
    case Integer:
        return cell.integer;
    case Real:
        return qint64(cell.real);
    default:
        return value(row, column).toLongLong();
    }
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
    return QByteArray::fromRawData(d->buffer.constData() + cell.bytes.offset, cell.bytes.size);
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
    const int bufferBase = d->buffer.size();
    const int otherBase = d->others.size();
    d->buffer.append(other.d->buffer);
    d->others += other.d->others;
    d->cells.reserve(d->cells.size() + other.d->cells.size());
    for (Cell cell : qAsConst(other.d->cells)) {
        if (cell.type == Text || cell.type == Blob)
            cell.bytes.offset += bufferBase;
        else if (cell.type == Other)
            cell.other += otherBase;
        d->cells.append(cell);
    }
}

void DBRows::clear()
{
    const int columns = d->columns;
    d = new DBRowsData;
    d->columns = columns;
}
