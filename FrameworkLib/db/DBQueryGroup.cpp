/*
 * Gathers queries under one combined priority and mode, and cuts a splittable group into
 * consecutive runs.
 */
#include "DBQueryGroup.h"

void DBQueryGroup::addQuery(const DBQuery& query, const DBQueryValues& values)
{
    queries.append(qMakePair(query, values));
    // A query can only lower the number: 70 leaves the default 50, 10 makes it 10.
    priority = qMin(priority, query.priority());
    mode |= query.mode();
}

QList<DBQueryGroup> DBQueryGroup::split(int n) const
{
    QList<DBQueryGroup> groups;
    if (n <= 0)
        return groups;
    if (!splittable) {
        groups.append(*this);
        return groups;
    }
    for (int start = 0; start < queries.size(); start += n) {
        DBQueryGroup part;
        part.priority = priority;
        part.id = id;
        part.mode = mode;
        // mid() stops at the list's end: 7 queries with n = 3 give groups of 3, 3 and 1.
        part.queries = queries.mid(start, n);
        groups.append(part);
    }
    return groups;
}
