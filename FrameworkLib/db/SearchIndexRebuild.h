#pragma once

struct sqlite3;

// The search tokenizer once made a term of every tail of a word, however
// long; it now cuts a word past its limit to fewer, shorter terms. A row
// indexed the old way can no longer be changed or deleted: FTS5 removes the
// terms the tokenizer makes now, keeps the others, and from then on reports
// the table as damaged. Such an index is told apart by a term longer than any
// the tokenizer makes now, and is made again from the rows. Likewise the
// tokenizer once kept characters that Unicode folds into several ("ß"); an
// index holding a term with one is made again.
class SearchIndexRebuild
{
public:
    // On the writer's connection, before its first write. Looks for an old
    // term only when a row holds a text long enough to have made one, and
    // rebuilds the index in one transaction when it finds one. False when it
    // failed: the file is as it was and the next open tries again.
    static bool run(sqlite3* connection);
};
