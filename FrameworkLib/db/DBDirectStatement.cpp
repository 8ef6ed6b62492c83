/*
 * Wraps one SQLite statement from prepare to finalize. The constructor prepares it and records
 * each parameter's name and slot; a run then goes bind, exec(), next() while rows are wanted, and
 * finish(). m_running notes that a reset is due before the next bind, and m_hasRow guards next()
 * and firstColumn(). Strings, blobs and UTF-8 text are bound in place, so their owners must keep
 * them until finish() drops the bindings. The connection is borrowed and has to stay open until
 * finalize() or the destructor.
 */
#include "DBDirectStatement.h"

#include "DBParameter.h"
#include "DBRows.h"

#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

DBDirectStatement::DBDirectStatement(sqlite3* connection, const QString& sql)
    : m_connection(connection)
    , m_sql(sql)
{
    if (!connection) {
        m_error = QStringLiteral("no open connection");
        return;
    }
    // This copy has to live until the rest of the text is checked, since tail points into it. The
    // length includes the closing zero, which lets SQLite read the text without copying it first.
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(connection, text.constData(), text.size() + 1, SQLITE_PREPARE_PERSISTENT, &m_statement,
                           &tail) != SQLITE_OK) {
        fail("prepare");
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return;
    }
    // SQLite prepares the first statement of a text alone: the rest would
    // be passed over without a word, where the Qt driver refuses the text.
    const bool rest = tail && !QByteArray(tail).trimmed().isEmpty();
    // Blanks after the closing semicolon pass, but a second statement or even a comment there is
    // refused. A text of blanks or comments alone prepares without an error yet yields no
    // statement. SQLite reports success in both cases, so the error code is set by hand.
    if (!m_statement || rest) {
        m_error = m_statement ? QStringLiteral("prepare: more than one statement in the text")
                              : QStringLiteral("prepare: no statement in the text");
        m_errorCode = SQLITE_MISUSE;
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return;
    }
    const int count = sqlite3_bind_parameter_count(m_statement);
    m_names.reserve(count);
    m_slots.reserve(count);
    // SQLite counts parameters from 1 and these lists from 0: parameter 1 is m_names[0]. A name
    // used twice in the text is one parameter and is listed once.
    for (int i = 1; i <= count; ++i) {
        m_names.append(QString::fromUtf8(sqlite3_bind_parameter_name(m_statement, i)));
        m_slots.append(DBParameter(m_names.last()).slot());
    }
}

DBDirectStatement::~DBDirectStatement()
{
    finalize();
}

void DBDirectStatement::finalize()
{
    // Finalizing null does nothing, so the destructor may follow an explicit finalize(). From then
    // on bind() and exec() return false.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_hasRow = false;
    m_running = false;
}

// Must be called straight after the failing call, because the next call on the connection can
// replace SQLite's message and code. What is stored here stays until the next failure: neither a
// good run nor finish() clears it.
void DBDirectStatement::fail(const char* what)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(m_connection)));
    m_errorCode = sqlite3_extended_errcode(m_connection);
}

bool DBDirectStatement::bind(int index, const QVariant& value)
{
    if (!m_statement)
        return false;
    // SQLite binds only a statement that is not running.
    if (m_running) {
        // Needed after a run that reached its end as well as one stopped at a row. The reset keeps
        // the bindings, so a parameter that is not bound again goes in with its earlier value.
        sqlite3_reset(m_statement);
        m_running = false;
    }
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        // The Qt driver's conversions, type by type: any other type goes in
        // as its text, which the column's affinity turns back into a number.
        switch (value.userType()) {
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            // SQLite keeps the pointer and not the bytes: the caller's value must stay alive and
            // unchanged until finish() or until this index is bound again.
            rc = sqlite3_bind_blob(m_statement, index, bytes->constData(), bytes->size(), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            // Unsigned values need the wider call: 4294967295 fits in 64 bits but would not fit in
            // the 32-bit bind above.
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::QDateTime: {
            const QString text = value.toDateTime().toString(Qt::ISODateWithMs);
            rc = sqlite3_bind_text16(m_statement, index, text.utf16(), text.size() * int(sizeof(QChar)),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QString text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            // The text is local to this case, so SQLite has to take its own copy. Its length is
            // given in bytes: "10:20:30.000" has 12 characters and is passed as 24.
            rc = sqlite3_bind_text16(m_statement, index, text.utf16(), text.size() * int(sizeof(QChar)),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            // The value outlives the run: finish() drops the binding.
            const auto* text = static_cast<const QString*>(value.constData());
            rc = sqlite3_bind_text16(m_statement, index, text->utf16(), text->size() * int(sizeof(QChar)),
                                     SQLITE_STATIC);
            break;
        }
        default: {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(m_statement, index, text.utf16(), text.size() * int(sizeof(QChar)),
                                     SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        fail("bind");
        return false;
    }
    return true;
}

bool DBDirectStatement::bindUtf8(int index, const char* text, int size)
{
    if (!m_statement)
        return false;
    if (m_running) {
        sqlite3_reset(m_statement);
        m_running = false;
    }
    // The size is in bytes of UTF-8, not characters: a letter such as é counts as 2.
    if (sqlite3_bind_text(m_statement, index, text, size, SQLITE_STATIC) != SQLITE_OK) {
        fail("bind");
        return false;
    }
    return true;
}

bool DBDirectStatement::exec()
{
    m_hasRow = false;
    m_stepFailed = false;
    if (!m_statement)
        return false;
    if (m_running)
        sqlite3_reset(m_statement);
    // Set before stepping, since a step that fails also leaves the statement in need of a reset.
    m_running = true;
    return step();
}

bool DBDirectStatement::next()
{
    // Without this check, a call after the last row could make SQLite start the statement over
    // from its beginning.
    if (!m_hasRow)
        return false;
    m_hasRow = false;
    // step() also succeeds at the end, so the row has to be checked as well. With two rows, exec()
    // gives the first, next() returns true once, then false with stepFailed() still false.
    return step() && m_hasRow;
}

bool DBDirectStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        return true;
    }
    // Running through without a row is a success: a plain insert makes exec() return true with
    // hasRow() false.
    if (rc == SQLITE_DONE)
        return true;
    m_stepFailed = true;
    fail("step");
    return false;
}

int DBDirectStatement::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QVariant DBDirectStatement::value(int column) const
{
    // The type is asked before any read, because reading a column in another form may convert it
    // and leave its type undefined.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB: {
        // Asked before the size: SQLite counts the bytes of the form last read.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column)));
    }
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default: {
        // Read before the byte count, as with a blob, so that the count is that of the UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)));
    }
    }
}

// Call only while a row is present. Values are appended column by column with no mark at the end
// of the row, and the text and blob pointers passed on are valid only until the statement steps or
// is reset.
void DBDirectStatement::appendRow(DBRows& rows) const
{
    const int columns = sqlite3_column_count(m_statement);
    for (int column = 0; column < columns; ++column) {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            rows.appendInteger(sqlite3_column_int64(m_statement, column));
            break;
        case SQLITE_FLOAT:
            rows.appendReal(sqlite3_column_double(m_statement, column));
            break;
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
            rows.appendBlob(bytes, sqlite3_column_bytes(m_statement, column));
            break;
        }
        case SQLITE_NULL:
            rows.appendNull();
            break;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            rows.appendText(text, sqlite3_column_bytes(m_statement, column));
            break;
        }
        }
    }
}

bool DBDirectStatement::firstColumn(qint64& value) const
{
    if (!m_hasRow || sqlite3_column_count(m_statement) < 1)
        return false;
    switch (sqlite3_column_type(m_statement, 0)) {
    case SQLITE_INTEGER:
        value = sqlite3_column_int64(m_statement, 0);
        return true;
    case SQLITE_TEXT: {
        bool ok = false;
        // The whole text has to be a number: "42" gives 42, while "42a" gives false and sets value
        // to 0. The other false returns leave value untouched.
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, 0))).toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

qint64 DBDirectStatement::lastInsertId() const
{
    // SQLite keeps this per connection, not per statement: an insert made through another
    // statement changes it, and an insert that ignored its row leaves the earlier id.
    return m_connection ? sqlite3_last_insert_rowid(m_connection) : 0;
}

void DBDirectStatement::finish()
{
    m_hasRow = false;
    m_stepFailed = false;
    m_running = false;
    if (!m_statement)
        return;
    // The reset ends the run but keeps the bindings, so they are cleared separately; otherwise the
    // statement would still point into values their owners may now free. The reset's result is not
    // needed, as it repeats an error step() has already reported.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}
