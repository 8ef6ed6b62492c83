#pragma once

#include "DBOp.h"
#include "DBQuery.h"

#include <QStringList>

class DBQueryWatcher;

// Reads the paths of every folder the catalog knows, in batches, in the
// case-insensitive order of the folder tree.
class DBOpGetFolders : public DBOp
{
    Q_OBJECT
public:
    explicit DBOpGetFolders(QObject* parent = nullptr);

    void start() override;

signals:
    void foldersRetrieved(QStringList folders);

private slots:
    void onQueryFinished(bool hasResults);
    void onQueryCanceled();
    void onResultsFetched();
    void onResultsAvailable(const QVector<QList<QVariant>> records);
    void onQueryFailed();

private:
    DBQuery m_query;
    DBQueryWatcher* m_watcher;
};
