#pragma once

#include "TransformParameters.h"
#include "Transformer.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QSet>
#include <QSize>
#include <QString>

class MainWidget;
class MediaItemsModel;
class QTimer;

// Switches the transform of the current image off while an in-preview tool
// (brush, spot fix, vignette, bokeh, overlays) is open, by hiding the
// transform layer and the layers after it, and back on when no tool is open
// or the current image or layer changes. Every switch is one undo step. While
// off it keeps the transform so the preview can draw the crop outline on the
// untransformed image, and keeps the view's centre on the same image point.
//
// The hidden layers are part of the stored edit, so the transform is also
// switched back on when the application quits and when the minder goes.
// Main thread only.
class TransformMinder : public QObject
{
    Q_OBJECT

public:
    TransformMinder(MainWidget* mainWidget, MediaItemsModel* model, QObject* parent = nullptr);
    ~TransformMinder() override;

    bool isLocked() const;
    // The crop outline in untransformed image coordinates while locked.
    QPolygonF lockedOutline() const;

signals:
    void lockedChanged(bool locked);

public slots:
    void toolActiveChanged(const QString& tool, bool active);
    void onCurrentLayerChanged(int currentLayer, int previousLayer);

private slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void update();

private:
    void scheduleUpdate();
    void disableTransform();
    void enableTransform();

    Transformer transformer;
    QPointer<MainWidget> mainWidget;
    QPointer<MediaItemsModel> model;
    QSet<QString> activeTools;
    QTimer* updateTimer = nullptr;
    QPersistentModelIndex current;
    int currentLayer = -1;
    QPersistentModelIndex locked;
    int lockedLayer = -1;
    QSet<QString> hiddenLayers;
    TransformParameters heldParameters;
    int lockedOrientation = 0;
    QSize lockedImageSize{-1, -1};
    QPointF savedCentre;
    QPointF pendingCentre;
};
