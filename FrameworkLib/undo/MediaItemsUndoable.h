#pragma once

#include "AbstractMediaItemHandler.h"
#include "Undoable.h"
#include "UndoStateFragmentData.h"

#include <QHash>
#include <QObject>

class MediaItemsPool;

// The undo participant of the media-items model and the clipboard model: what
// the user changes on items (ratings, labels, picks, orientation, copyright
// and contact fields, keywords and collections, the edit, creating and
// deleting virtual copies) is recorded as copies of the items before and
// after, and written back through the item updates when a step moves.
class MediaItemsUndoable : public QObject, public Undoable, public MediaItemHandler<8>
{
    Q_OBJECT
public:
    class MediaItemsUndoStateFragmentData : public UndoStateFragmentData
    {
    public:
        MediaItemsUndoStateFragmentData() = default;
        MediaItemsUndoStateFragmentData(const QHash<QUuid, MediaItemPtr>& itemCopies,
                                        const QHash<QUuid, MediaItemPtr>& items, int layerToShow);
        MediaItemsUndoStateFragmentData(const MediaItemsUndoStateFragmentData& other);

        QString debugText() const override;
        UndoStateFragmentData* clone() const override;
        void clear() override;
        int weight() const override;

        // Item id to a private copy of the item, and to the live item.
        QHash<QUuid, MediaItemPtr> itemCopies;
        QHash<QUuid, MediaItemPtr> items;
        int layerToShow = 0;
        QHash<QUuid, MediaItemPtr> virtualCopiesToCreate;
        QHash<QUuid, MediaItemPtr> virtualCopiesToDelete;
    };

    explicit MediaItemsUndoable(QObject* parent = nullptr);
    ~MediaItemsUndoable() override;

    // The layer shown while changes are made; recorded with each copy.
    void setCurrentLayer(int layer) { m_currentLayer = layer; }

    void applyUndoState() override;
    void undoStateCommitted() override;
    UndoStateFragment invalidateUndoState(const UndoStateFragment& fragment,
                                          const UndoableInvalidateReason* reason) override;

    // The description of a step from the changed property (and the layer
    // for a current-layer change); empty when the step has none.
    static QString describe(int property, int layer, const MediaList& updated);
    // Whether a change of this property is recorded (keywords and collections
    // count as the virtual paths).
    static bool isRecordedProperty(int property);
    // The layer a new edit of the item shows when it is another than the
    // item's current one; -1 otherwise.
    static int switchedLayer(const MediaItemPtr& item, const QVariant& edit);
    // Writes the recorded properties of the copy into the live item, through
    // the item updates sent as from `sender`; false, and nothing written
    // (the edit time neither), when the item holds them all already.
    static bool restoreItem(AbstractMediaItemHandler* sender, const MediaItemPtr& live, const MediaItemPtr& copy);

signals:
    void undoableStateAboutToChange(int layerToShow);
    void undoableStateChanged();

protected:
    void mediaItemsBatch(int origin, const MediaList& items, int batchKind) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values) override;
    void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value) override;
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override;
    void mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int number, const QVariant& value) override;
    void mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value) override;
    void mediaItemRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params) override;
    void mediaItemRenderParamChanged(int origin, const MediaItemPtr& item, int key, const QVariant& value) override;
    void mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params) override;
    void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value) override;
    void mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                            const QVector<QVariant>& values) override;
    void mediaItemUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemRenderParamsUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemsRenderParamsUpdated(int origin, const MediaList& items) override;

private:
    // Copies into one of the fragments, made unshared first.
    void takeCopies(bool intoCommitted, const MediaList& items, bool firstWins);
    void resetPending();
    // A before-change notice of the models: the items' copies before it,
    // and the change the next update closes.
    void pend(const MediaList& items, int property, int layer);

    MediaItemsPool* m_pool;
    MediaList m_pendingItems;
    int m_pendingProperty;
    int m_pendingLayer = -1;
    int m_currentLayer = 0;
};
