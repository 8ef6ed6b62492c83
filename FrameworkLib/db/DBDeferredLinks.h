#pragma once

#include <QString>
#include <QVariant>

#include <QSet>

#include <vector>

class DBStatementCache;

// The attribute values new items refer to (AttributeValues) and their links
// to them (MediaAttribs and EditAttribs) that the items' queries of one
// writer pass leave here, to be inserted together once the pass's other
// statements have run, many rows to a statement: the values first, each
// once, then the links. A statement of several rows keeps a statement
// journal, and at each such statement the search index writes out the terms
// it holds: at the end of the pass that costs one such write, not one an
// item.
class DBDeferredLinks
{
public:
    // The most rows one statement inserts.
    static constexpr int kRowsPerStatement = 256;

    // A value row, kept when it is a first: every item that refers to a
    // value not yet in the catalog brings its row.
    void addValue(const QVariant& id, const QVariant& attributeId, const QVariant& value);
    void addMediaLink(const QVariant& mediaId, const QVariant& valueId);
    void addEditLink(const QString& editId, const QVariant& valueId);
    bool isEmpty() const { return m_values.empty() && m_media.empty() && m_edit.empty(); }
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
    struct Value
    {
        QVariant id;
        QVariant attribute;
        QVariant value;
    };
    static bool writeRows(DBStatementCache& cache, const QString& table, const std::vector<Link>& links,
                          QString& error);
    bool writeValues(DBStatementCache& cache, QString& error) const;

    std::vector<Value> m_values;
    QSet<qint64> m_valueIds;
    std::vector<Link> m_media;
    std::vector<Link> m_edit;
};
