#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// Small helpers over catalog connections and the full-text search syntax.
namespace DBUtil {

// "PRAGMA name=value"; the outcome is not reported (read it back instead).
void setDBOperationParam(QSqlDatabase& database, const QString& name, int value);
void setDBOperationParam(QSqlDatabase& database, const QString& name, const QString& value);
void setDBOperationParam(QSqlDatabase& database, const QString& name, bool value);

// "PRAGMA name"; sets value from the first row's first column and returns
// whether there was a row. Without a row value is left as it is.
bool getDBOperationParam(QSqlDatabase& database, const QString& name, int& value);
bool getDBOperationParam(QSqlDatabase& database, const QString& name, QString& value);

// Whether a search term holds one of the characters the search table treats
// as part of a word ("!@$%^&()-+={}[];:'|\?/`~.,<>").
bool requireQuotes(const QString& text);

// The text between two double quotes, unchanged inside.
QString quoted(const QString& text);

// The MATCH text for a list of search terms. Mode 0 finds words that contain
// each term, mode 1 whole words equal to each term; any other mode leaves the
// terms as one phrase each. Every term becomes one FTS5 string (embedded
// double quotes doubled), so no term can act as an operator or column filter.
// The result is meant to be bound as a value, never spliced into SQL.
QString ftsSearchString(const QStringList& terms, int mode);

} // namespace DBUtil
