#include "DBRows.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Bytes of a value this long or longer are kept as their own array: a big
// blob is then neither copied into the buffer nor again out of it, and the
// buffer's offsets stay within their range whatever the rows hold.
const int kApartBytes = 1 << 20;
// A buffer no longer than this takes any value shorter than kApartBytes.
const int kBufferLimit = std::numeric_limits<int>::max() / 2;

// One value: its type, and a number, where its bytes lie in the buffer, or
// its index among the other values (an Other value, or a text or blob kept
// as an array of its own: apart).
struct Cell
{
    DBRows::Type type;
    bool apart;
    union {
        qint64 integer;
        double real;
        struct
        {
            int offset;
            int size;
        } bytes;
        qsizetype other;
    };
};
static_assert(sizeof(Cell) == 16, "a value takes 16 bytes");

Cell cellOf(DBRows::Type type)
{
    Cell cell;
    cell.type = type;
    cell.apart = false;
    cell.integer = 0;
    return cell;
}

} // namespace

class DBRowsData : public QSharedData
{
public:
    int columns = 0;
    // Not Qt's containers: theirs end at 2 GB, some 134 million values.
    std::vector<Cell> cells;
    QByteArray buffer;
    std::vector<QVariant> others;

    const Cell& at(qsizetype row, int column) const
    {
        Q_ASSERT(row >= 0 && column >= 0 && column < columns);
        return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }

    qsizetype addOther(const QVariant& value)
    {
        others.push_back(value);
        return qsizetype(others.size()) - 1;
    }

    void addBytes(DBRows::Type type, const char* bytes, int size)
    {
        Cell cell = cellOf(type);
        if (size >= kApartBytes || buffer.size() > kBufferLimit) {
            cell.apart = true;
            cell.other = addOther(QVariant(QByteArray(bytes, size)));
        } else {
            cell.bytes.offset = buffer.size();
            cell.bytes.size = size;
            buffer.append(bytes, size);
        }
        cells.push_back(cell);
    }

    // The bytes of a text or blob, shared with the block where kept apart.
    QByteArray bytesOf(const Cell& cell) const
    {
        if (cell.apart)
            return others.at(std::size_t(cell.other)).toByteArray();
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

qsizetype DBRows::rowCount() const
{
    return d->columns > 0 ? qsizetype(d->cells.size()) / d->columns : 0;
}

DBRows::Type DBRows::type(qsizetype row, int column) const
{
    return d->at(row, column).type;
}

QVariant DBRows::value(qsizetype row, int column) const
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
        if (cell.apart)
            return d->others.at(std::size_t(cell.other));
        // SQLite hands no bytes for an empty blob, which the driver makes a
        // null array.
        if (cell.bytes.size == 0)
            return QVariant(QByteArray());
        return QVariant(QByteArray(d->buffer.constData() + cell.bytes.offset, cell.bytes.size));
    case Other:
        return d->others.at(std::size_t(cell.other));
    }
    return QVariant();
}

qint64 DBRows::integer(qsizetype row, int column) const
{
    // Any other value as the driver's value converts it: a real rounds.
    const Cell& cell = d->at(row, column);
    if (cell.type == Integer)
        return cell.integer;
    return value(row, column).toLongLong();
}

QByteArray DBRows::utf8(qsizetype row, int column) const
{
    const Cell& cell = d->at(row, column);
    if (cell.type == Other) {
        const QVariant& value = d->others.at(std::size_t(cell.other));
        if (value.userType() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.userType() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
    }
    if (cell.type != Text && cell.type != Blob)
        return QByteArray();
    return d->bytesOf(cell);
}

QList<QVariant> DBRows::row(qsizetype row) const
{
    QList<QVariant> values;
    values.reserve(d->columns);
    for (int column = 0; column < d->columns; ++column)
        values.append(value(row, column));
    return values;
}

QVector<QList<QVariant>> DBRows::toLists() const
{
    // Value lists, in Qt's container, end at some 268 million rows.
    QVector<QList<QVariant>> lists;
    const qsizetype rows = rowCount();
    lists.reserve(int(std::min<qsizetype>(rows, std::numeric_limits<int>::max() / 8)));
    for (qsizetype r = 0; r < rows; ++r)
        lists.append(row(r));
    return lists;
}

void DBRows::reserveRows(qsizetype rows)
{
    if (rows <= 0 || d->columns <= 0)
        return;
    const qsizetype cells = rows > kReserveCells / d->columns ? kReserveCells : rows * d->columns;
    d->cells.reserve(d->cells.size() + std::size_t(cells));
}

void DBRows::appendNull()
{
    d->cells.push_back(cellOf(Null));
}

void DBRows::appendInteger(qint64 value)
{
    Cell cell = cellOf(Integer);
    cell.integer = value;
    d->cells.push_back(cell);
}

void DBRows::appendReal(double value)
{
    Cell cell = cellOf(Real);
    cell.real = value;
    d->cells.push_back(cell);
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
    Cell cell = cellOf(Other);
    cell.other = d->addOther(value);
    d->cells.push_back(cell);
}

void DBRows::append(const DBRows& other)
{
    if (other.isEmpty())
        return;
    // Appended to itself through a shared copy: the block detaches from it
    // before it grows, and the copy's values are read where they stay.
    if (&other == this) {
        const DBRows copy(other);
        append(copy);
        return;
    }
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Buffers too long to join keep the other's bytes apart, value by value.
    const bool join = d->buffer.size() <= kBufferLimit - other.d->buffer.size();
    const int bufferBase = d->buffer.size();
    const qsizetype otherBase = qsizetype(d->others.size());
    if (join)
        d->buffer.append(other.d->buffer);
    d->others.insert(d->others.end(), other.d->others.begin(), other.d->others.end());
    // Grown by doubling, not to the size of each batch: a block that takes
    // batch after batch would otherwise be copied whole at each one.
    const std::size_t cells = d->cells.size() + other.d->cells.size();
    if (cells > d->cells.capacity())
        d->cells.reserve(std::max(cells, 2 * d->cells.capacity()));
    for (Cell cell : other.d->cells) {
        if (cell.type == Other || cell.apart) {
            cell.other += otherBase;
        } else if (cell.type == Text || cell.type == Blob) {
            if (join) {
                cell.bytes.offset += bufferBase;
            } else {
                const QByteArray bytes = other.d->bytesOf(cell);
                cell.apart = true;
                // An empty blob stays a null array, as the driver reads it.
                const bool nullBlob = cell.type == Blob && bytes.isEmpty();
                cell.other =
                    d->addOther(QVariant(nullBlob ? QByteArray() : QByteArray(bytes.constData(), bytes.size())));
            }
        }
        d->cells.push_back(cell);
    }
}

void DBRows::clear()
{
    const int columns = d->columns;
    d = new DBRowsData;
    d->columns = columns;
}
