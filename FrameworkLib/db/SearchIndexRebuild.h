#pragma once

struct sqlite3;

// The search tokenizer once made a term of every tail of a word, however
// long; it now cuts a word past its limit to fewer terms. A row indexed the
// old way can no longer be changed or deleted: FTS5 removes the terms the
// tokenizer makes now, keeps the others, and from then on reports the table
// as damaged. Files of the schema version before the cut have their search
// index made again from the rows, once; the new version marks that done.
class SearchIndexRebuild
{
public:
    static const int kOldTermsVersion = 58;
    static const int kVersion = 59;

    // A file of this version opens with the program's schema version.
    static bool carriesOver(int stored, int version) { return stored == kOldTermsVersion && version == kVersion; }
    // On the writer's connection, before its first write. Rebuilds the index
    // when a row could hold a word past the limit, and stamps the version,
    // in one transaction; a file of another version is left alone. False
    // when it failed: the file is as it was and the next start tries again.
    static bool run(sqlite3* connection);
};
