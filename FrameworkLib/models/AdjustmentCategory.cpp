/*
 * Builds one category row by copying the constructor's arguments into members; with no setters in
 * the class, a row stays as built.
 */
#include "AdjustmentCategory.h"

AdjustmentCategory::AdjustmentCategory(int id, const QString &name, const QString &label,
                                       bool isBase, bool panelCategory, bool selectedByDefault,
                                       const QList<int> &keys)
    : m_id(id)
    , m_name(name)
    , m_label(label)
    , m_isBase(isBase)
    , m_panelCategory(panelCategory)
    , m_selectedByDefault(selectedByDefault)
    , m_keys(keys)
{
}
