#pragma once

#include <functional>
#include <string>

struct sqlite3;

// Keeps a catalog's write-ahead log bounded on the connection that writes
// it. SQLite's own checkpoint after a commit folds what it can back into the
// file but never waits for a reader, and the log starts again from its
// beginning only when no reader is inside it at the next write: with reads
// following one another all through a scan it would grow by every page
// written. Past a limit, the commit's checkpoint waits for the readers of
// that moment (new ones read the file, not the log), folds the whole log
// back and has the next write start it again. Belongs to the connection it
// is installed on and must outlive its use there.
class CatalogLogLimit
{
public:
    // SQLite's own threshold for folding the log back, in frames (pages).
    static const int kFoldFrames = 1000;
    // Past this many frames a commit waits for the log's readers.
    static const int kRestartFrames = 4096;
    // The same while a run of writes goes on (deferWhile): each restart
    // copies the whole log back and syncs the file on the writer's path,
    // and a longer step copies a page written by several of the run's
    // transactions once, not once a step. The writer's transactions keep the
    // log below DBWriter::kLogFrames all the same.
    static const int kRunRestartFrames = 6144;
    // A restart a reader held up is tried again here at the latest (32 MB),
    // then a step further each time: with the writer's transactions cut to
    // keep the log below DBWriter::kLogFrames, the try comes while the log
    // is within its 40 MB bound, and a reader that lets go before it ends
    // keeps it there.
    static const int kHeldRetryFrames = 8192;
    // The log's file is cut back to this size at the first commit after it
    // starts again.
    static const long long kFileBytes = 16ll << 20;

    // Replaces the connection's own checkpoint after a commit and sets the
    // file's size limit. False when the limit could not be set.
    bool install(sqlite3* connection);

    // While `busy` says more writes wait, a commit leaves its passive
    // checkpoint for later: folding the log back after every one of a run of
    // transactions copies the same pages again and again. The log is still
    // emptied past kRunRestartFrames.
    void deferWhile(std::function<bool()> busy) { m_busy = std::move(busy); }
    bool defers() const { return bool(m_busy); }
    // Whether the file is behind its log: a checkpoint was left for later
    // (a small commit's too), or one a reader held up did not fold every
    // frame back. Cleared once a
    // checkpoint folds the whole log back.
    bool isBehind() const { return m_behind; }
    // Folds the log back into the file as far as its readers allow, without
    // waiting for them; true when the file has caught up with its log.
    bool catchUp();
    // The connection closes: nothing is left to catch up on it.
    void forget();
    // The frames the last commit added to the log; 0 before the first.
    // Told from this connection's own checkpoints: another connection's that
    // let the log start again makes it too few once.
    int lastCommitFrames() const { return m_lastCommitFrames; }
    // The frames in the log after the last commit; 0 once it was all folded
    // back, as the next write then starts it again.
    int logFrames() const { return m_logFrames; }

private:
    static int afterCommit(void* self, sqlite3* connection, const char* database, int frames);
    void checkpoint(sqlite3* connection, const char* database, int frames);

    // After a wait that failed, the next one at kHeldRetryFrames or, past
    // it, once the log has grown by another step, or as soon as a commit's
    // passive fold gets past the frame where that wait stopped (the reader
    // has gone): a reader that never lets go must not stall every commit.
    int m_nextRestart = kRestartFrames;
    int m_heldAt = 0;
    std::function<bool()> m_busy;
    // The connection and schema of the last commit, for catchUp.
    sqlite3* m_connection = nullptr;
    std::string m_database = "main";
    bool m_behind = false;
    int m_logFrames = 0;
    int m_lastCommitFrames = 0;
};
