#include "DBDirectRun.h"

#include "DBDirectStatement.h"

DBDirectRun::DBDirectRun(const QVector<DBDirectStatement*>& statements, const Values& values)
    : m_statements(statements)
    , m_values(values)
{
}

QVariant DBDirectRun::value(const QString& name) const
{
    const auto found = m_found.constFind(name);
    return found != m_found.constEnd() ? found.value() : m_values.value(name);
}

int DBDirectRun::bind(int index)
{
    static const QVariant null;
    DBDirectStatement& target = statement(index);
    const QVector<QString>& names = target.parameterNames();
    for (int i = 0; i < names.size(); ++i) {
        // Bound in place: text is not copied, and both hashes outlive the run.
        const QVariant* value = &null;
        const auto found = m_found.constFind(names.at(i));
        if (found != m_found.constEnd()) {
            value = &found.value();
        } else {
            const auto given = m_values.constFind(names.at(i));
            if (given != m_values.constEnd())
                value = &given.value();
        }
        m_bound = target.bind(i + 1, *value) && m_bound;
    }
    return index;
}

const QVariantList* DBDirectRun::listOf(const QString& key, QVariantList& converted) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return nullptr;
    if (found->userType() == QMetaType::QVariantList)
        return static_cast<const QVariantList*>(found->constData());
    converted = found->toList();
    return &converted;
}

bool DBDirectRun::atEnd(const QString& key) const
{
    QVariantList converted;
    const QVariantList* list = listOf(key, converted);
    return !list || m_positions.value(key) >= list->size();
}

bool DBDirectRun::next(const QString& key, const QString& name)
{
    QVariantList converted;
    const QVariantList* list = listOf(key, converted);
    int& position = m_positions[key];
    if (!list || position >= list->size())
        return false;
    set(name, list->at(position++));
    return true;
}

bool DBDirectRun::foundId(int index, qint64& id)
{
    return statement(index).firstColumn(id);
}

bool DBDirectRun::lastInsertId(int index, qint64& id)
{
    id = statement(index).lastInsertId();
    return id != 0;
}
