#pragma once

#include "AbstractMediaItemHandler.h"

#include <QHash>
#include <QObject>
#include <QVector>

// The simpler undo of the main window: every item has its own history of
// whole copies, moved back and forth only for the items named. A history
// starts with the copy taken before an item's first change; each change the
// models make adds the copy after it. Restores are sent as from this model
// (origin 3), so they never add a step. An item deleted keeps its history:
// put back, it goes back through its changes as before.
class UndoRedoModel : public QObject, public MediaItemHandler<3>
{
    Q_OBJECT
public:
    // Filled in by the receiver of aboutToPush (the media-items model keeps
    // its current layer there); 0 when nobody does.
    using ExternalState = int;

    struct State
    {
        MediaItemPtr item;
        ExternalState externalState = 0;
    };

    struct History
    {
        QVector<State> states;
        int index = 0;
    };

    // States kept per item by default; the oldest go beyond it.
    static constexpr int DefaultMaximumStates = 100;

    explicit UndoRedoModel(QObject* parent = nullptr);
    ~UndoRedoModel() override;

    void setMaximumStates(int states) { m_maximumStates = qMax(2, states); }
    // The item's history; empty when it has none.
    History history(const MediaItemPtr& item) const { return m_histories.value(item.get()); }
    int historyCount() const { return m_histories.size(); }

    // Starts the history of each listed item that has none with its copy as
    // it is now. The window calls it for the items it is about to edit: an
    // edit may reach an item before its first change notice does, and the
    // copy taken then would already hold it.
    void track(const MediaList& items) { startHistories(items); }

public slots:
    // One step back (forward) for each listed item that can move; true when
    // at least one moved.
    bool undo(MediaList mis);
    bool redo(MediaList mis);

signals:
    void aboutToUndo(UndoRedoModel::State newState);
    void undone();
    void aboutToRedo(UndoRedoModel::State newState);
    void redone();
    void aboutToPush(UndoRedoModel::ExternalState& currentExternalState);
    void pushed();

protected:
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    void mediaItemsRenderParamsUpdated(int origin, const MediaList& items) override;
    void mediaItemUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values) override;
    void mediaItemRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params) override;
    void mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int number, const QVariant& value) override;
    void mediaItemRenderParamChanged(int origin, const MediaItemPtr& item, int key, const QVariant& value) override;
    void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value) override;
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override;
    void mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params) override;
    void mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value) override;
    void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value) override;
    void mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                            const QVector<QVariant>& values) override;

private:
    // A change the models are about to make to these items: their copies
    // as they are now start their histories.
    void startFromTheModels(int origin, const MediaList& items);
    // A recorded change of the listed items: they become the step the next
    // update notice pushes.
    void pendFromTheModels(int origin, const MediaList& items);
    // A new edit of the listed items: those it moves to another layer are
    // a step of their own.
    void newEdits(int origin, const MediaList& items, const QVariant& edit);
    void startHistories(const MediaList& items);
    void pushStep(const MediaList& items);
    State stateOf(const MediaItemPtr& item);
    // Whether a new edit of the item makes another layer current.
    static bool switchesLayer(const MediaItemPtr& item, const QVariant& edit);
    bool move(const MediaList& items, int step);

    // Keyed by the item's identity; the key's entry holds the item alive.
    QHash<const MediaItem*, History> m_histories;
    QHash<const MediaItem*, MediaItemPtr> m_keys;
    MediaList m_pendingItems;
    int m_maximumStates = DefaultMaximumStates;
};

Q_DECLARE_METATYPE(UndoRedoModel::State)
