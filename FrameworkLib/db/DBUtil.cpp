#include "DBUtil.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace DBUtil {

namespace {

template <typename T>
void runPragma(QSqlDatabase& database, const QString& name, const T& value)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("PRAGMA %1=%2").arg(name).arg(value));
}

bool readPragma(QSqlDatabase& database, const QString& name, QVariant& value)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(name)) || !query.next())
        return false;
    value = query.value(0);
    return true;
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& database)
{
    // The driver's variant stores the sqlite3 pointer itself, so data() points to that pointer.
    // The type name is compared first because the cast below would misread the handle of another
    // driver.
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

QString filePath(const QSqlDatabase& database)
{
    const QString name = database.databaseName();
    if (!name.startsWith(QLatin1String("file:")))
        return name;
    sqlite3* handle = database.isOpen() ? sqliteHandle(database) : nullptr;
    // SQLite gives an empty name for a database without a file; then, as for a closed connection,
    // the URI itself is returned.
    const char* opened = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return opened && *opened ? QFile::decodeName(opened) : name;
}

void setDBOperationParam(QSqlDatabase& database, const QString& name, int value)
{
    runPragma(database, name, value);
}

void setDBOperationParam(QSqlDatabase& database, const QString& name, const QString& value)
{
    runPragma(database, name, value);
}

void setDBOperationParam(QSqlDatabase& database, const QString& name, bool value)
{
    runPragma(database, name, value ? 1 : 0);
}

bool getDBOperationParam(QSqlDatabase& database, const QString& name, int& value)
{
    QVariant read;
    if (!readPragma(database, name, read))
        return false;
    if (read.userType() == QMetaType::Int) {
        value = read.toInt();
    } else {
        // A value that is no number, such as the text "wal", sets 0 and still counts as read.
        bool ok = false;
        const int converted = read.toInt(&ok);
        value = ok ? converted : 0;
    }
    return true;
}

bool getDBOperationParam(QSqlDatabase& database, const QString& name, QString& value)
{
    QVariant read;
    if (!readPragma(database, name, read))
        return false;
    value = read.toString();
    return true;
}

bool requireQuotes(const QString& text)
{
    static const QRegularExpression pattern = [] {
        const QString special = QStringLiteral("!@$%^&()-+={}[];:'|\\?/`~.,<>");
        QString cls;
        // Each character is escaped because "]", "^" and "-" have a meaning of their own inside a
        // character class.
        for (const QChar c : special)
            cls += QRegularExpression::escape(QString(c));
        return QRegularExpression(QStringLiteral("[") + cls + QStringLiteral("]"));
    }();
    return text.contains(pattern);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The term a"b becomes "a""b"* in mode 0 and "_a""b_" in mode 1. The star stands outside the
// quotes, where FTS5 takes it as a prefix search. The space between the parts is FTS5's implicit
// AND, so all terms must match.
QString ftsSearchString(const QStringList& terms, int mode)
{
    QStringList parts;
    parts.reserve(terms.size());
    for (const QString& term : terms) {
        QString escaped = term;
        escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (mode == 0)
            parts << quoted(escaped) + QLatin1Char('*');
        else if (mode == 1)
            parts << quoted(QLatin1Char('_') + escaped + QLatin1Char('_'));
        else
            parts << quoted(escaped);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace DBUtil
