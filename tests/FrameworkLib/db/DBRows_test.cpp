#include "DBQuery.h"
#include "DBQueryWatcher.h"
#include "InMemoryConnectionTest.h"
#include "DBRows.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Lists = QVector<QList<QVariant>>;

// The rows of reads on an in-memory database, beside what the Qt driver
// reads of the same statement on the same connection.
class DBRowsTest : public InMemoryConnectionTest
{
protected:
    DBRowsTest()
        : InMemoryConnectionTest(QStringLiteral("rows_test"))
    {
    }

    Lists driverRows(const QString& sql)
    {
        Lists rows;
        QSqlQuery query(m_database);
        EXPECT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
        while (query.next()) {
            QList<QVariant> row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            rows << row;
        }
        return rows;
    }

    // Runs the query as a reader does, batch by batch, and delivers its
    // steps only at the end: the watcher then takes the batches as one block.
    DBRows read(DBQuery query, int batchSize, Lists* lists = nullptr, int* deliveries = nullptr)
    {
        DBRows rows;
        int heard = 0;
        DBQueryWatcher watcher(query);
        QObject::connect(&watcher, &DBQueryWatcher::rowsAvailable, [&](const DBRows& block) {
            rows.append(block);
            ++heard;
        });
        if (lists)
            QObject::connect(&watcher, &DBQueryWatcher::resultsAvailable, [lists](const Lists& l) { *lists += l; });
        query.setBatchSize(batchSize);
        EXPECT_TRUE(query.prepare(m_cache));
        EXPECT_TRUE(query.exec({}));
        if (query.beginExtraction()) {
            while (query.fetch(DBQuery::FetchBatch)) {
            }
            query.endExtraction();
        }
        QCoreApplication::processEvents();
        query.reset();
        if (deliveries)
            *deliveries = heard;
        return rows;
    }
};

// Each kind of value SQLite keeps comes out of the block as the Qt driver
// reads it, its type too: integers as 64 bits, reals as doubles, text as a
// string (also one with a NUL inside), bytes as bytes, NULL as a null
// string. Rows read through the driver itself are kept as it gave them.
TEST_F(DBRowsTest, EachValueIsWhatTheQtDriverReads)
{
    const QString sql = QStringLiteral(
        "SELECT 7, -9223372036854775808, 9223372036854775807, 0.5, 1e300, 'Zoë', '', 'a' || char(0) || 'b', "
        "x'00ff', x'', NULL");
    const Lists expected = driverRows(sql);
    ASSERT_EQ(expected.size(), 1);
    ASSERT_EQ(expected.first().size(), 11);
    EXPECT_EQ(expected.first().at(0).userType(), int(QMetaType::LongLong));
    EXPECT_EQ(expected.first().at(3).userType(), int(QMetaType::Double));
    EXPECT_EQ(expected.first().at(7).toString().size(), 3);
    EXPECT_EQ(expected.first().at(8).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_TRUE(expected.first().at(10).isNull());

    const auto viaDriver = [](BasicQueryGroup&, int index, QHash<QString, QVariant>&) { return index + 1; };
    for (const DBQuery& query : { DBQuery(sql), DBQuery(QStringList { sql }, viaDriver) }) {
        SCOPED_TRACE(query.isMultiStatement() ? "" : "one statement");
        Lists lists;
        const DBRows rows = read(query, 1000, &lists);
        ASSERT_EQ(rows.rowCount(), 1);
        ASSERT_EQ(rows.columnCount(), 11);
        for (int column = 0; column < 11; ++column) {
            SCOPED_TRACE(column);
            const QVariant want = expected.first().at(column);
            const QVariant got = rows.value(0, column);
            EXPECT_EQ(got, want);
            EXPECT_EQ(got.userType(), want.userType());
            EXPECT_EQ(got.isNull(), want.isNull());
            // As a number too: a real rounds as the driver's value does.
            EXPECT_EQ(rows.integer(0, column), want.toLongLong());
        }
        EXPECT_EQ(lists, expected);
    }
    const DBRows direct = read(DBQuery(sql), 1000);
    EXPECT_EQ(direct.type(0, 0), DBRows::Integer);
    EXPECT_EQ(direct.integer(0, 1), std::numeric_limits<qint64>::min());
    EXPECT_EQ(direct.utf8(0, 5), QByteArray("Zo\xc3\xab"));
    EXPECT_EQ(direct.type(0, 9), DBRows::Blob);
    EXPECT_EQ(direct.type(0, 10), DBRows::Null);
}

// Batches fetched before the watcher's thread takes them reach it as one
// block in the order of the rows, each text where it was, whatever the
// batch size.
TEST_F(DBRowsTest, BatchesTakenTogetherKeepTheRowsInOrder)
{
    driverRows(QStringLiteral("CREATE TABLE N(I INTEGER)"));
    driverRows(QStringLiteral("WITH RECURSIVE C(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM C WHERE I < 7) "
                              "INSERT INTO N SELECT I FROM C"));
    const QString sql =
        QStringLiteral("SELECT I, printf('row %d', I), CASE WHEN I % 2 THEN x'01' ELSE NULL END, I * 0.5 FROM N");
    const Lists expected = driverRows(sql);
    ASSERT_EQ(expected.size(), 7);
    for (const int batch : { 1, 3, 7, 100 }) {
        SCOPED_TRACE(batch);
        int deliveries = 0;
        const DBRows rows = read(DBQuery(sql), batch, nullptr, &deliveries);
        EXPECT_EQ(rows.toLists(), expected);
        EXPECT_EQ(rows.utf8(6, 1), QByteArray("row 7"));
        EXPECT_EQ(deliveries, 1);
    }
}

// Texts and blobs of megabytes among small ones come out whole and typed as
// the driver reads them, in the order of the rows, whether the block was
// filled at once or batch by batch.
TEST_F(DBRowsTest, BigValuesAmongSmallOnesAreReadWhole)
{
    driverRows(QStringLiteral("CREATE TABLE B(I INTEGER, T TEXT, D BLOB)"));
    driverRows(QStringLiteral("INSERT INTO B VALUES (1, 'a', x''), "
                              "(2, replace(hex(zeroblob(600000)), '00', '\u00eb'), randomblob(3145728)), "
                              "(3, '', randomblob(5)), (4, NULL, randomblob(1048576))"));
    const QString sql = QStringLiteral("SELECT I, T, D FROM B ORDER BY I");
    const Lists expected = driverRows(sql);
    ASSERT_EQ(expected.size(), 4);
    ASSERT_EQ(expected.at(1).at(1).toString().size(), 600000);
    ASSERT_EQ(expected.at(1).at(2).toByteArray().size(), 3145728);
    for (const int batch : { 1, 100 }) {
        SCOPED_TRACE(batch);
        const DBRows rows = read(DBQuery(sql), batch);
        ASSERT_EQ(rows.rowCount(), 4);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(row).arg(column).toStdString());
                const QVariant want = expected.at(row).at(column);
                const QVariant got = rows.value(row, column);
                EXPECT_TRUE(got == want);
                EXPECT_EQ(got.userType(), want.userType());
                EXPECT_EQ(got.isNull(), want.isNull());
            }
        }
        EXPECT_EQ(rows.type(1, 1), DBRows::Text);
        EXPECT_EQ(rows.type(1, 2), DBRows::Blob);
        EXPECT_EQ(rows.utf8(1, 1), expected.at(1).at(1).toString().toUtf8());
        EXPECT_EQ(rows.utf8(3, 2), expected.at(3).at(2).toByteArray());
    }
}

// Room asked for rows by the count of their values at the bounds of 32-bit
// arithmetic: at 2^27 values (2 GB, where Qt's own containers end), where
// the product of rows and columns passes 2^31 or 2^32, and past 64 bits. A
// hint never throws nor wraps, and the rows after it are kept as written.
TEST(DBRowsBlock, RoomForRowsAtTheBoundsOfTheirCountIsOnlyAHint)
{
    const qsizetype most = std::numeric_limits<qsizetype>::max();
    const struct
    {
        qsizetype rows;
        int columns;
    } cases[] = {
        {qsizetype(1) << 24, 8},
        {(qsizetype(1) << 29) + 1, 4},
        {qsizetype(1) << 28, 16},
        {std::numeric_limits<int>::max(), 3},
        {most / 2 + 1, 2},
        {most, 7},
        {0, 5},
        {-1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows of %2").arg(c.rows).arg(c.columns).toStdString());
        DBRows rows(c.columns);
        EXPECT_NO_THROW(rows.reserveRows(c.rows));
        for (int value = 0; value < 2 * c.columns; ++value)
            rows.appendInteger(value);
        rows.appendText("end", 3);
        ASSERT_EQ(rows.rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < c.columns; ++column)
                EXPECT_EQ(rows.integer(row, column), row * c.columns + column);
        }
    }
}

// A block appended to itself holds its rows twice, each value whole: a
// number, a short text, bytes of a megabyte kept apart and a value the
// driver gave.
TEST(DBRowsBlock, ABlockAppendedToItselfHoldsItsRowsTwice)
{
    const QByteArray big(1 << 20, 'b');
    DBRows rows(4);
    rows.appendInteger(7);
    rows.appendText("seven", 5);
    rows.appendBlob(big.constData(), big.size());
    rows.appendValue(QVariant(QStringLiteral("driver")));
    rows.append(rows);
    ASSERT_EQ(rows.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows.integer(row, 0), 7);
        EXPECT_EQ(rows.value(row, 1), QVariant(QStringLiteral("seven")));
        EXPECT_EQ(rows.value(row, 2).toByteArray(), big);
        EXPECT_EQ(rows.value(row, 3), QVariant(QStringLiteral("driver")));
    }
}

} // namespace

