#pragma once

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QVariant>

class QItemSelectionModel;

// The browser's model of media items as the edit models see it: the items
// with their edits, histories and display parameters by role, the item
// selection (its current index is the current image), and the recording of
// undo steps. The browser's item models implement it.
class MediaItemsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        MediaItemRole = 257,            // the item as a MediaItemPtr
        ReplaceParamsRole = 310,        // write: a MediaParams that replaces the item's edit
        ReplaceKeepingCropRole = 311,   // write: applied keeping the crop
        MediaParamsRole = 315,          // read: the item's current edit; write: merged from the first layer
        MergeFromCurrentLayerRole = 316,
        MergeAsNewLayersRole = 317,
        HistoryRole = 318,              // the item's MediaParamsHistory
        HistoryIndexRole = 319,         // the current step of the history (int)
        DisplayParamsRole = 325,        // the item's DisplayParams
        DisplayModeRole = 326,          // display parameter: the display mode (64 layer mask, 0 normal)
        LayerToShowRole = 327,          // display parameter: the layer shown in the preview
        LayerMaskModeRole = 329,        // display parameter: the display mode is the layer-mask mode
        CurrentLayerRole = 331,         // the current layer of the item's edit (int)
        SynchronizedLayerRole = 357,    // write: taken as CurrentLayerRole
    };

    // The display mode that shows a layer's mask.
    static constexpr int LayerMaskDisplayMode = 64;

    using QAbstractItemModel::QAbstractItemModel;

    // The item selection: current image and selected images.
    virtual QItemSelectionModel *selectionModel() const = 0;

    // A value of the preview's display parameters (LayerToShowRole,
    // LayerMaskModeRole); invalid for other roles.
    virtual QVariant displayParamValue(int role) const = 0;
    // Sets a display parameter (DisplayModeRole, LayerToShowRole) and emits
    // dataChanged for the index with that role.
    virtual void setDisplayParam(const QModelIndex &index, const QVariant &value, int role) = 0;

    // Records one undo step for the items behind the indexes with their
    // current edits. The description is a translated text or a parameter key
    // (int). With all false, items whose edit equals their latest step are
    // left out of the step.
    virtual void setRenderParamsAt(const QModelIndexList &indexes, const QVariant &description,
                                   bool all) = 0;

signals:
    void undoableChanged();
};
