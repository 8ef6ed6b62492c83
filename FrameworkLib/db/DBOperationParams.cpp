/*
 * Supplies the shared catalog settings; auto_vacuum stays unset and access stays Writable.
 */
#include "DBOperationParams.h"

DBOperationParams DBOperationParams::catalogParams()
{
    DBOperationParams params;
    params.user_version = -1;
    params.cache_size = 10000;
    params.synchronous = 1;
    params.journal_mode = QStringLiteral("WAL");
    params.foreign_keys = true;
    params.temp_store = 2;
    return params;
}
