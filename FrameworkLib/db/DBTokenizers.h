#pragma once

class QSqlDatabase;
struct sqlite3;

// Registers one of the catalog's full-text tokenizers on an open connection:
// kind 0 "character" (every UTF-8 character is a token), kind 1 "synonym"
// (unicode61 words, indexed also in their "_word_" form and by every tail).
// Returns false for any other kind, or when the connection offers no FTS5.
bool registerTokenizer(const QSqlDatabase& database, int kind);

// The same on a connection opened through SQLite itself.
bool registerTokenizer(sqlite3* handle, int kind);
