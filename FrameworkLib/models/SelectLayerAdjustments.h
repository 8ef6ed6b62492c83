#pragma once

#include <QHash>
#include <QObject>

// The categories selected for one layer position, and whether that layer
// takes part at all when layers are selected one by one. Used as a value.
class SelectLayerAdjustments : public QObject
{
public:
    explicit SelectLayerAdjustments(QObject *parent = nullptr);
    SelectLayerAdjustments(bool include, const QHash<int, bool> &adjustments);
    // A copy has no parent: it belongs to whoever holds it.
    SelectLayerAdjustments(const SelectLayerAdjustments &other);
    SelectLayerAdjustments &operator=(const SelectLayerAdjustments &other);

    bool operator==(const SelectLayerAdjustments &other) const;
    bool operator!=(const SelectLayerAdjustments &other) const { return !(*this == other); }

    bool include() const { return m_include; }
    void setInclude(bool include) { m_include = include; }
    // Category id to selected.
    const QHash<int, bool> &adjustments() const { return m_adjustments; }
    QHash<int, bool> &adjustments() { return m_adjustments; }
    void setAdjustments(const QHash<int, bool> &adjustments) { m_adjustments = adjustments; }

private:
    bool m_include = true;
    QHash<int, bool> m_adjustments;
};
