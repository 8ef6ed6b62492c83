#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class DBDeferredLinks;
class DBDirectStatement;
class DBSlotTable;
class DBParameter;

// What a direct query's step function works with while its query runs: the
// prepared statements, the query's values (read, never copied), and the few
// values the steps find on the way (ids, the current element of a list).
// Each name's value sits in its slot (DBParameter): a statement binds by
// index from its slots, and the query's values are looked up once per name,
// by index when they carry their table by slot (DBSlotTable).
class DBDirectRun
{
public:
    using Values = QHash<QString, QVariant>;

    DBDirectRun(const QVector<DBDirectStatement*>& statements, const Values& values);

    DBDirectStatement& statement(int index) { return *m_statements.at(index); }
    // Binds every parameter of the statement by its own name, a value set
    // on this run first, NULL without either, and returns index.
    int bind(int index);
    bool bound() const { return m_bound; }
    // A value for the parameters of this name from now on.
    void set(const DBParameter& name, const QVariant& value);
    // The value of `from` for the parameters of `name` from now on, bound
    // as that one is (its text in UTF-8 when the values carry it).
    void setFrom(const DBParameter& name, const DBParameter& from);
    // Valid until the next call on this run.
    const QVariant& value(const DBParameter& name);
    // Walks the list under key: sets its next element under name and
    // returns true, or returns false at its end. The list is not copied.
    bool next(const DBParameter& key, const DBParameter& name);
    bool atEnd(const DBParameter& key);
    // The list under key, not copied; null without one.
    const QVariantList* list(const DBParameter& key);
    // Where value links go to be inserted later; null when the query
    // inserts them itself.
    DBDeferredLinks* deferredLinks() const { return m_deferredLinks; }
    void setDeferredLinks(DBDeferredLinks* links) { m_deferredLinks = links; }
    // The id the statement's row or its insert gave; false without one.
    bool foundId(int index, qint64& id);
    bool lastInsertId(int index, qint64& id);

private:
    struct Slot
    {
        const QVariant* given = nullptr;
        bool lookedUp = false;
        bool isSet = false;
        QVariant found;
        // The slot whose text in the query's table a set value is; -1 for
        // none.
        int textOf = -1;
        // The next element of the list under this name, and the list when
        // it had to be converted.
        int position = 0;
        QVariantList converted;
    };

    // Slots are reached before any is held: reaching a new one may move them.
    void reach(int slot);
    const QVariant* given(int index, Slot& slot, const QString& name);
    const QVariant& valueOf(int slot, const QString& name);
    const QVariantList* listOf(int index, const QString& name);

    const QVector<DBDirectStatement*>& m_statements;
    const Values& m_values;
    const DBSlotTable* m_table = nullptr;
    QVector<Slot> m_slots;
    bool m_bound = true;
    DBDeferredLinks* m_deferredLinks = nullptr;
};
