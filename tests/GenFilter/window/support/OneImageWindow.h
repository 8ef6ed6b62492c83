#pragma once

#include "EditWindowOverModel.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"
#include "WindowTestItems.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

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

    // A 600 x 400 JPEG of the ImageMagick gradient made in the folder as the
    // one catalogued item, the window started over it and the item opened in
    // the preview as a user opens it; false when any of that fails.
    bool openJpeg(const QString& name, const QString& gradient)
    {
        return openMade(name, { "-size", "600x400", gradient });
    }

    // The same for a 600 x 400 JPEG that ImageMagick makes from these
    // arguments (the file's path goes last).
    bool openMade(const QString& name, const QStringList& convertArguments)
    {
        path = folder.filePath(name);
        if (QProcess::execute("convert", QStringList(convertArguments) << path) != 0)
            return false;
        item = scannedJpegItem(folder.path(), name, QSize(600, 400));
        item->setFilePath(FilePathString(path));
        item->mediaFile().setHash(QUuid::createUuid());
        model.appendMediaItem(item);
        attachWindow(window, model, undoer);
        window.Init();
        return openFirstCellInPreview(window);
    }
};
