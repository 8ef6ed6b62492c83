/*
 * Declares the manager that joins a spot-fix model to its items on the preview, along with the
 * state a move needs between events. Work starts with setModel; from then on the private slots
 * follow the model's signals and the regions' gestures. Rows are plain numbers that shift when
 * rows are inserted or removed, so callers shouldn't hold on to them or to the item pointers
 * across model changes.
 */
#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QVector>

class QAbstractItemModel;
class QGraphicsSceneContextMenuEvent;
class QTimer;
class SpotFixControl;
class SpotFixInfo;
class SpotRegionConnector;
class SpotRegionGraphicsObject;
class SpotRegionPathManager;

// The pins of the current image's spot fixes on the preview: for every row
// of the spot-fix model a target region, a source region and the connector
// between them. One layer (row) is active; only it shows its source and
// connector. Drags and bursts of arrow-key nudges edit the model and become
// one "Moved" undo step each; outlines come from the path manager, deferred
// while something moves.
class SpotPinManager : public QObject
{
    Q_OBJECT

public:
    // The numbers matter: they are stored in the settings, stepped through by
    // rotateShowRegionsPolicy and used as positions in the context menu.
    enum ShowRegionsPolicy { Auto = 0, Always = 1, Active = 2, Never = 3 };
    Q_ENUM(ShowRegionsPolicy)

    explicit SpotPinManager(SpotFixControl* control);
    ~SpotPinManager() override;

    // Null detaches the current model and removes its pins.
    void setModel(QAbstractItemModel* model);
    ShowRegionsPolicy showRegionsPolicy() const { return policy; }
    void setShowRegionsPolicy(ShowRegionsPolicy policy);
    int activeLayer() const { return active; }
    void setActiveLayer(int layer);
    bool autoShow() const { return autoShown; }
    void setAutoShow(bool show);
    void deleteLayer(int row);
    void updateImageSize();
    int pinCount() const { return pins.size(); }
    SpotRegionGraphicsObject* targetAt(int row) const;
    SpotRegionGraphicsObject* sourceAt(int row) const;
    SpotRegionConnector* connectorAt(int row) const;
    SpotRegionPathManager* paths() const { return pathManager; }
    bool isMovePending() const;

    double layerSize(int row) const;
    void setLayerSize(int row, double size);
    int layerFeather(int row) const;
    void setLayerFeather(int row, int feather);
    int layerOpacity(int row) const;
    void setLayerOpacity(int row, int opacity);
    int layerBlendMode(int row) const;
    void setLayerBlendMode(int row, int mode);

signals:
    void showRegionsPolicyChanged(SpotPinManager::ShowRegionsPolicy showRegionsPolicy);
    void layerDataChanged(int layer);
    void activeLayerChanged(int activeLayer);
    void regionHoverChanged(bool hovering);
    // Only a request: the manager removes nothing itself when Delete All is chosen.
    void resetRequested();

public slots:
    void deleteActiveLayer();
    void nudgeActiveLayer(int key, Qt::KeyboardModifiers modifiers);
    void rotateShowRegionsPolicy();

private slots:
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onMoveBegin(int index, const QPointF& scenePos);
    void onMove(int index, const QPointF& scenePos);
    void onMoveEnd(int index, const QPointF& scenePos);
    void onClicked(int index);
    void onContextMenu(int index, QGraphicsSceneContextMenuEvent* event);
    void onPathReady(int row, const QPainterPath& path);
    void activateLastLayer();
    void commitMove();

private:
    // Holds plain pointers, so a copy refers to the same items. deletePin is what frees them.
    struct Pin
    {
        SpotRegionGraphicsObject* target = nullptr;
        SpotRegionGraphicsObject* source = nullptr;
        SpotRegionConnector* connector = nullptr;
    };

    bool policyShows(const Pin& pin) const;
    void applyPolicy(const Pin& pin);
    void placePin(const Pin& pin, const SpotFixInfo& spot);
    void connectRegion(SpotRegionGraphicsObject* region);
    void deletePin(Pin& pin);
    void renumber();
    QModelIndex indexAt(int row) const;
    SpotFixInfo spotAt(int row) const;
    void writeSpot(int row, const SpotFixInfo& spot);

    SpotRegionPathManager* pathManager;
    QTimer* activateTimer;
    ShowRegionsPolicy policy = Auto;
    SpotFixControl* control;
    // Turns null by itself if the model is destroyed, which is why it is tested before use.
    QPointer<QAbstractItemModel> model;
    QSize imageSize{0, 0};
    // The position in the list is the model row.
    QList<Pin> pins;
    // Row of the active layer, or -1 for none.
    int active = -1;
    // Picks the end that arrow keys move: true for the target, false for the source.
    bool lastDraggedTarget = true;
    // Has an effect only under the Auto policy.
    bool autoShown = false;
    // Distance from the region's origin to the pointer during a drag, and zero again after it.
    QPointF grabOffset;
    // While it runs, a nudge burst is open: its undo step is pending and outlines are deferred.
    QTimer* commitTimer;
    // Kept so that setModel can undo exactly the links it made to the old model.
    QList<QMetaObject::Connection> connections;
};
