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
    // How many segments of one level FTS5 merges into one of the next. At
    // its default (4) the segments of a first scan's dozen transactions were
    // merged and written out again while the scan went on, which cost about
    // as much as writing them the first time. Sixteen at a time writes each
    // term out fewer times over the file's life; a search then looks into a
    // few more segments, which measured no slower.
    static const int kMergeWidth = 16;
    // How many segments one level may hold before FTS5 merges them all at
    // once, in the transaction that wrote the last. At its default (16,
    // the merge width now) that whole merge came in one commit, some 50 MB
    // of log for a large catalog; above the width the merges go a few pages
    // with each write, as at FTS5's own width.
    static const int kWholeMergeSegments = 32;

    // Sets each setting the file's table holds another value of; true when
    // it holds these afterwards. A file without the table needs none.
    static bool apply(sqlite3* connection);
    // The limit the file's table keeps now: FTS5's own default without a
    // setting of its own, -1 without the table.
    static int pendingBytes(sqlite3* connection);
    // The merge width and the whole-merge count the file's table keeps now,
    // the same way.
    static int mergeWidth(sqlite3* connection);
    static int wholeMergeSegments(sqlite3* connection);
};
