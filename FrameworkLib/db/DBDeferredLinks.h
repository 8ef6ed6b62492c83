#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class DBStatementCache;

// The links of new items to their attribute values (MediaAttribs and
// EditAttribs) that the items' queries of one writer pass leave here, to be
// inserted together once the pass's other statements have run, many rows to
// a statement. A statement of several rows keeps a statement journal, and at
// each such statement the search index writes out the terms it holds: one
// at the end of the pass costs one such write, not one an item.
class DBDeferredLinks
{
public:
    // The most rows one statement inserts.
    static constexpr int kRowsPerStatement = 256;

    void addMediaLink(const QVariant& mediaId, const QVariant& valueId);
    void addEditLink(const QString& editId, const QVariant& valueId);
    bool isEmpty() const { return m_media.empty() && m_edit.empty(); }
    void clear();
    // Inserts every link and forgets them all; false at the first statement
    // that fails, with SQLite's reason in error.
    bool write(DBStatementCache& cache, QString& error);

private:
    struct Link
    {
        QVariant owner;
        QVariant value;
        // The edit's id, which orders the edit links.
        QString key;
    };
    static bool writeRows(DBStatementCache& cache, const QString& table, const std::vector<Link>& links,
                          QString& error);

    std::vector<Link> m_media;
    std::vector<Link> m_edit;
};
