#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class DBDirectStatement;

// What a direct query's step function works with while its query runs: the
// prepared statements, the query's values (read, never copied), and the few
// values the steps find on the way (ids, the current element of a list).
class DBDirectRun
{
public:
    using Values = QHash<QString, QVariant>;

    DBDirectRun(const QVector<DBDirectStatement*>& statements, const Values& values);

    DBDirectStatement& statement(int index) { return *m_statements.at(index); }
    // Binds every parameter of the statement by its own name, a value set
    // on this run first, and returns index.
    int bind(int index);
    bool bound() const { return m_bound; }
    // A value for the parameters of this name from now on.
    void set(const QString& name, const QVariant& value) { m_found.insert(name, value); }
    QVariant value(const QString& name) const;
    // Walks the list under key: sets its next element under name and
    // returns true, or returns false at its end. The list is not copied.
    bool next(const QString& key, const QString& name);
    bool atEnd(const QString& key) const;
    // The id the statement's row or its insert gave; false without one.
    bool foundId(int index, qint64& id);
    bool lastInsertId(int index, qint64& id);

private:
    const QVariantList* listOf(const QString& key, QVariantList& converted) const;

    const QVector<DBDirectStatement*>& m_statements;
    const Values& m_values;
    Values m_found;
    QHash<QString, int> m_positions;
    bool m_bound = true;
};
