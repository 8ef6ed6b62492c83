#pragma once

#include <QString>

// Which processor a statement needs: a SELECT reads, anything else writes.
enum DBQueryMode : int { Read = 1, Write = 2 };

inline int queryModeOf(const QString& statement)
{
    return statement.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ? Read : Write;
}
