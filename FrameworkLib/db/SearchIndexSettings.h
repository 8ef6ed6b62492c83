#pragma once

struct sqlite3;

// Settings of the catalog's full-text table that FTS5 keeps in the file.
// The table holds a transaction's new terms in memory and writes them out as
// one segment when it commits; past the buffer's limit it writes a segment
// before then, and every segment is merged again later. At FTS5's default
// limit (1 MB) a scan's transaction of 2,000 items became four or five
// segments, each written out and merged again.
class SearchIndexSettings
{
public:
    // Room for the new terms of the writer's largest transactions.
    static const int kPendingBytes = 32 << 20;

    // Sets the limit when the file's table has another one; true when it
    // holds this one afterwards. A file without the table needs none.
    static bool apply(sqlite3* connection);
    // The limit the file's table keeps now: FTS5's own default without a
    // setting of its own, -1 without the table.
    static int pendingBytes(sqlite3* connection);
};
