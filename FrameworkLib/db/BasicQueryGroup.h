#pragma once

#include <QList>
#include <QSqlQuery>

// The prepared statements of one query, in execution order; also the list of
// free statements of one text in a connection's statement cache.
using BasicQueryGroup = QList<QSqlQuery>;
