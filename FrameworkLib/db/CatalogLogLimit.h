#pragma once

struct sqlite3;

// Keeps a catalog's write-ahead log bounded on the connection that writes
// it. SQLite's own checkpoint after a commit folds what it can back into the
// file but never waits for a reader, and the log starts again from its
// beginning only when no reader is inside it at the next write: with reads
// following one another all through a scan it would grow by every page
// written. Past a limit, the commit's checkpoint waits for the readers of
// that moment (new ones read the file, not the log), folds the whole log
// back and empties it. Belongs to the connection it is installed on and
// must outlive its use there.
class CatalogLogLimit
{
public:
    // SQLite's own threshold for folding the log back, in frames (pages).
    static const int kFoldFrames = 1000;
    // Past this many frames a commit waits for the log's readers.
    static const int kRestartFrames = 4096;
    // The log's file is cut back to this size when it starts again from a
    // passive checkpoint.
    static const long long kFileBytes = 16ll << 20;

    // Replaces the connection's own checkpoint after a commit and sets the
    // file's size limit. False when the limit could not be set.
    bool install(sqlite3* connection);

private:
    static int afterCommit(void* self, sqlite3* connection, const char* database, int frames);
    void checkpoint(sqlite3* connection, const char* database, int frames);

    // After a wait that failed, the next one only once the log has grown by
    // another step: a reader that never lets go must not stall every commit.
    int m_nextRestart = kRestartFrames;
};
