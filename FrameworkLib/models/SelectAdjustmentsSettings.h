#pragma once

#include "SelectLayerAdjustments.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>

class AdjustmentCategory;
class MediaParams;

// Which adjustments take part when the settings of one image are copied to
// others: one selection for the image-wide (base) categories, and either one
// layer selection for every layer or, per layer, one selection per layer
// position. A category without an entry counts as its selectedByDefault.
//
// After every change: base selections hold only base ids, layer selections
// only layer ids, there is at least one layer selection, and without
// perLayer exactly one, included.
class SelectAdjustmentsSettings : public QObject
{
    Q_OBJECT
public:
    explicit SelectAdjustmentsSettings(QObject *parent = nullptr);

    // Every category in table order. Does not build the table: call
    // initializeCategories first when no settings object exists yet.
    static QList<AdjustmentCategory *> categories();
    static void initializeCategories();

    const QHash<int, bool> &baseAdjustments() const { return m_baseAdjustments; }
    void setBaseAdjustments(const QHash<int, bool> &adjustments);
    bool perLayer() const { return m_perLayer; }
    void setPerLayer(bool perLayer);
    const QList<SelectLayerAdjustments> &layerAdjustments() const { return m_layerAdjustments; }
    void setLayerAdjustments(const QList<SelectLayerAdjustments> &adjustments);

    // The part of an edit that the selection covers: every registered value
    // except those of deselected categories, so that applying it to another
    // edit changes only the selected adjustments.
    MediaParams selectiveCopy(const MediaParams &source) const;

    // Merges the JSON form into this selection; members of the wrong type
    // and unknown names are skipped.
    void fromJson(const QJsonObject &json);
    void toJson(QJsonObject &json) const;

signals:
    void dataChanged();

private:
    void normalize();

    QHash<int, bool> m_baseAdjustments;
    bool m_perLayer = false;
    QList<SelectLayerAdjustments> m_layerAdjustments;
};
