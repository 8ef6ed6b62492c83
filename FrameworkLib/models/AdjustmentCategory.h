#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One row of the fixed table of adjustment categories that a copy of
// settings can take part in or leave out. Base categories cover image-wide
// adjustments, the others those of a layer.
class AdjustmentCategory : public QObject
{
    Q_OBJECT
public:
    AdjustmentCategory(int id, const QString &name, const QString &label, bool isBase,
                       bool panelCategory, bool selectedByDefault, const QList<int> &keys);

    int id() const { return m_id; }
    // The identifier used in the JSON form.
    const QString &name() const { return m_name; }
    // The translated display text.
    const QString &label() const { return m_label; }
    bool isBase() const { return m_isBase; }
    // One of the layer categories that have an adjustment panel of their own.
    bool panelCategory() const { return m_panelCategory; }
    // Whether the category counts as selected where a selection says nothing about it.
    bool selectedByDefault() const { return m_selectedByDefault; }
    // The parameter keys the category covers.
    const QList<int> &keys() const { return m_keys; }

private:
    int m_id;
    QString m_name;
    QString m_label;
    bool m_isBase;
    bool m_panelCategory;
    bool m_selectedByDefault;
    QList<int> m_keys;
};
