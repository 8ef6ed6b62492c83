#pragma once

#include "ImageMediaItem.h"
#include "MainScene.h"
#include "SimpleMediaItemsModel.h"

#include <QGraphicsRectItem>
#include <QItemSelectionModel>

#include <memory>

// The stand-in of the preview the brush tests work over: the item current
// in its model, and a 400 x 300 image item in a preview scene. Made before
// the brush control that lies over the image, so that it outlives it.
struct BrushTestPreview
{
    BrushTestPreview(const std::shared_ptr<ImageMediaItem>& item, const QString& sceneName) : scene(sceneName)
    {
        model.appendMediaItem(item);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        scene.setSceneRect(0, 0, 400, 300);
        image = new QGraphicsRectItem(0, 0, 400, 300);
        scene.addItem(image);
    }

    SimpleMediaItemsModel model;
    MainScene scene;
    QGraphicsRectItem* image = nullptr;
};
