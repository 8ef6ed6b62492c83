/*
 * Runs one SELECT and passes its rows on through foldersRetrieved(), batch by batch, while one
 * watcher reports progress and end. The end can come by three slots (fetched, finished without
 * results, failed), and each checks isRunning() first.
 */
#include "DBOpGetFolders.h"

#include "DBQueryWatcher.h"

DBOpGetFolders::DBOpGetFolders(QObject* parent)
    : DBOp(parent)
    , m_watcher(new DBQueryWatcher(this))
{
    connect(m_watcher, &DBQueryWatcher::finished, this, &DBOpGetFolders::onQueryFinished);
    connect(m_watcher, &DBQueryWatcher::canceled, this, &DBOpGetFolders::onQueryCanceled);
    connect(m_watcher, &DBQueryWatcher::resultsFetched, this, &DBOpGetFolders::onResultsFetched);
    connect(m_watcher, &DBQueryWatcher::resultsAvailable, this, &DBOpGetFolders::onResultsAvailable);
    connect(m_watcher, &DBQueryWatcher::failed, this, &DBOpGetFolders::onQueryFailed);
}

void DBOpGetFolders::start()
{
    m_query.cancel();
    // The second sort key settles paths that differ only in case: /A/ and /a/ tie under NOCASE,
    // and the plain path then decides.
    m_query = DBQuery(QStringLiteral("SELECT F.Path FROM Folders F ORDER BY F.Path COLLATE NOCASE, F.Path"), priority());
    m_watcher->setQuery(m_query);
    execQuery(m_query);
}

void DBOpGetFolders::onQueryFinished(bool hasResults)
{
    // When there are results, done is left to onResultsFetched(); an error is left to
    // onQueryFailed().
    if (!hasResults && !m_query.hasError() && isRunning())
        notifyDone();
}

void DBOpGetFolders::onResultsAvailable(const QVector<QList<QVariant>> records)
{
    QStringList folders;
    for (const QList<QVariant>& record : records) {
        // A record of another width ends the batch, but the folders read before it are still
        // emitted.
        if (record.size() != 1)
            break;
        folders << record.first().toString();
    }
    emit foldersRetrieved(folders);
}

void DBOpGetFolders::onResultsFetched()
{
    if (isRunning())
        notifyDone();
}

void DBOpGetFolders::onQueryFailed()
{
    if (isRunning())
        notifyDone();
}

void DBOpGetFolders::onQueryCanceled()
{
    notifyCanceled();
}
