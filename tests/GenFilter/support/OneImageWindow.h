#pragma once

#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"

#include <QTemporaryDir>

#include <memory>

// The editing window over one image of a temporary folder, with the items
// model and undo it works on. The window goes first, the folder last.
struct OneImageWindow
{
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<ImageMediaItem> item;
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window { nullptr, nullptr };
};
