#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class DBRows;
struct sqlite3;
struct sqlite3_stmt;

// One statement prepared once on a connection through SQLite's own
// interface and bound by parameter index: the catalog writer's hot inserts
// skip the Qt driver's per-run name lookups, value copies and records.
// Values go in as the Qt driver binds them, so the stored rows are the same.
// Used only on the thread of its connection.
class DBDirectStatement
{
public:
    DBDirectStatement(sqlite3* connection, const QString& sql);
    ~DBDirectStatement();
    DBDirectStatement(const DBDirectStatement&) = delete;
    DBDirectStatement& operator=(const DBDirectStatement&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    const QString& sql() const { return m_sql; }
    QString errorText() const { return m_error; }
    // SQLite's extended result code of the last failure; 0 before one.
    int errorCode() const { return m_errorCode; }
    // The parameters' names (":name"), in index order from 1.
    const QVector<QString>& parameterNames() const { return m_names; }
    // Their slots (DBParameter), in the same order.
    const QVector<int>& parameterSlots() const { return m_slots; }

    // index counts from 1. A null value binds NULL.
    bool bind(int index, const QVariant& value);
    // Binds size bytes of text already in UTF-8, not copied: they must
    // outlive the run.
    bool bindUtf8(int index, const char* text, int size);
    // Runs the statement once; true when it gave a row or ran through.
    bool exec();
    bool hasRow() const { return m_hasRow; }
    // The first column of the row as a 64-bit integer; false without a row
    // or when the column is NULL or not a number.
    bool firstColumn(qint64& value) const;
    // Steps to the next row; false past the last one or when the step failed.
    bool next();
    // The last exec() or next() failed (errorText()).
    bool stepFailed() const { return m_stepFailed; }
    int columnCount() const;
    // A column of the row as the Qt driver reads it: an integer as 64 bits,
    // a real as a double, text as a string, a blob as bytes and NULL as a
    // null string.
    QVariant value(int column) const;
    // The row's values appended to rows, typed as value() gives them.
    void appendRow(DBRows& rows) const;
    qint64 lastInsertId() const;
    // Ends the run and forgets the bound values, which it may point into.
    void finish();
    // Frees the statement: before its connection closes.
    void finalize();

private:
    bool step();
    void fail(const char* what);

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    QString m_error;
    int m_errorCode = 0;
    QVector<QString> m_names;
    QVector<int> m_slots;
    bool m_hasRow = false;
    bool m_stepFailed = false;
    // Stepped since its last reset.
    bool m_running = false;
};
