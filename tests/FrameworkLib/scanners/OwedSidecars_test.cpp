#include "OwedSidecars.h"

#include "ConsoleLines.h"
#include "DBManager.h"
#include "ScannerTestCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Puts a view in place of a table of the catalog's main file while the
// catalog is closed, and the table back when it goes: reads naming it are
// prepared, and fail as they run (as on a damaged file or a disk error).
class HiddenTable
{
public:
    explicit HiddenTable(const QString& table)
        : m_table(table)
    {
        DBManager::shutdown();
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hidden-table"));
        m_database.setDatabaseName(QDir(ScannerTestCatalog::folder()).filePath(QStringLiteral("lumivane.db")));
        renamed = m_database.open() && rename(m_table, m_table + QStringLiteral("Hidden"))
            && exec(QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %1Hidden WHERE json('not json') IS NOT NULL")
                        .arg(m_table));
        m_database.close();
        opened = DBManager::initialize(DBManager::WaitForThreads);
    }
    ~HiddenTable()
    {
        DBManager::shutdown();
        if (renamed && m_database.open() && exec(QStringLiteral("DROP VIEW %1").arg(m_table)))
            rename(m_table + QStringLiteral("Hidden"), m_table);
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("hidden-table"));
        DBManager::initialize(DBManager::WaitForThreads);
    }
    bool renamed = false;
    bool opened = false;

private:
    bool exec(const QString& sql)
    {
        QSqlQuery query(m_database);
        return query.exec(sql);
    }
    bool rename(const QString& from, const QString& to)
    {
        return exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
    }
    QString m_table;
    QSqlDatabase m_database;
};

struct LookUpEnd
{
    int found = 0;
    int abandoned = 0;
};

LookUpEnd lookUp()
{
    LookUpEnd end;
    OwedSidecars owed;
    QObject::connect(&owed, &OwedSidecars::found, [&end](const MediaList&) { ++end.found; });
    QObject::connect(&owed, &OwedSidecars::abandoned, [&end] { ++end.abandoned; });
    if (!owed.start())
        return end;
    for (int i = 0; i < 1000 && end.found + end.abandoned == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // Whatever else the read posts is in by now.
    QCoreApplication::processEvents();
    return end;
}

} // namespace

// The look-up ends once: a catalog that owes nothing answers with nothing
// found, and one whose read fails is given up and told in the log, never
// taken for a catalog owing nothing.
TEST(OwedSidecarsTest, AFailedReadIsToldAndNeverTakenForNothingOwed)
{
    ASSERT_TRUE(ScannerTestCatalog::open());
    {
        SCOPED_TRACE("a whole catalog");
        ConsoleLines log;
        const LookUpEnd end = lookUp();
        EXPECT_EQ(end.found, 1);
        EXPECT_EQ(end.abandoned, 0);
        EXPECT_EQ(log.count(QStringLiteral("OwedSidecars: the catalog could not be read")), 0);
    }
    {
        SCOPED_TRACE("a read that fails");
        HiddenTable hidden(QStringLiteral("FolderEdits"));
        ASSERT_TRUE(hidden.renamed);
        ASSERT_TRUE(hidden.opened);
        ConsoleLines log;
        const LookUpEnd end = lookUp();
        EXPECT_EQ(end.found, 0) << log.text().toStdString();
        EXPECT_EQ(end.abandoned, 1);
        EXPECT_EQ(log.count(QStringLiteral("OwedSidecars: the catalog could not be read")), 1) << log.text().toStdString();
    }
}
