#pragma once

#include "DBQuery.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QUuid>
#include <QVariant>

using DBQueryValues = QHash<QString, QVariant>;

// Queries that reach a processor together, in execution order, each with
// the values it runs with. The writer runs a group in one transaction.
class DBQueryGroup
{
public:
    QList<QPair<DBQuery, DBQueryValues>> queries;
    int priority = 50;
    QUuid id;
    int mode = 0;
    bool splittable = false;
    bool keepOnQuit = false;
    int targetDatabases = 1;

    void addQuery(const DBQuery& query, const DBQueryValues& values = DBQueryValues());
    // Consecutive groups of at most n queries (only for a splittable group).
    QList<DBQueryGroup> split(int n) const;
    int size() const { return queries.size(); }
    bool isEmpty() const { return queries.isEmpty(); }
};
