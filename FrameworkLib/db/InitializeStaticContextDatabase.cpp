/*
 * Opens and closes a named in-memory SQLite connection, then removes it.
 */
#include "InitializeStaticContextDatabase.h"

#include <QSqlDatabase>

void initializeStaticContextDatabase()
{
    const QString name = QStringLiteral("InitializeStaticContextDatabase");
    {
        // This handle must be destroyed before removeDatabase(), which otherwise warns that the
        // connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setConnectOptions(QString());
        database.setDatabaseName(QStringLiteral(":memory:"));
        database.open();
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}
