#pragma once

#include <QString>

// The SQLite settings of one catalog connection. -1 and empty texts mean "not
// set"; read back from a file, a value that cannot be read keeps them.
struct DBOperationParams
{
    int user_version = -1;
    int cache_size = -1;
    int synchronous = -1;
    QString journal_mode;
    bool foreign_keys = false;
    QString auto_vacuum;
    // 2 keeps temporary tables and statement journals in memory.
    int temp_store = -1;

    // How the file is opened. A catalog in a folder that cannot be written
    // is only read: ReadOnly reads its log of changes (-wal) through their
    // index (-shm), which both must be there; Immutable reads the file
    // alone, locking nothing and making nothing beside it.
    enum Access { Writable, ReadOnly, Immutable };
    Access access = Writable;

    // The settings every catalog file opens with: cache_size 10000 pages,
    // synchronous 1 (NORMAL), WAL journal, foreign keys on, temporary data
    // in memory.
    static DBOperationParams catalogParams();
};
