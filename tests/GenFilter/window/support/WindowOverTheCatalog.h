#pragma once

#include "BookmarkFolder.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "GroupedMediaItemsModel.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "Undoer.h"
#include "WaitFor.h"

#include <QApplication>
#include <QModelIndexList>
#include <QTest>

// The images of the grouped model, group by group.
inline QModelIndexList imageIndexes(const MediaItemsModel& model)
{
    QModelIndexList indexes;
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            indexes << model.index(row, 0, parent);
    }
    return indexes;
}

// The catalog window as the program makes it, over the browser's grouped
// model and its undo; the catalog and scanner are the test program's. The
// window owns its model, as the program's window does: the model's commands
// (Bulk Rename among them) are the window's own and answer its keys.
struct WindowOverTheCatalog
{
    Undoer undoer;
    LumivaneWindow window { nullptr, nullptr };
    GroupedMediaItemsModel& model = *new GroupedMediaItemsModel(&window);

    // Starts the window and shows it at 1400 x 900; false when it is not
    // exposed.
    bool open()
    {
        window.setMediaItemsModel(&model);
        window.setUndoer(&undoer);
        window.Init();
        window.resize(1400, 900);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Adds the folder to the Folders panel's tree and clicks it as the user
    // does; true once the grid's model holds `images` images.
    bool showFolder(const QString& folder, int images)
    {
        FolderView* view = window.foldersPanel()->folderView();
        if (!bookmarkFolder(*view, folder).isValid())
            return false;
        QModelIndex node;
        if (!waitFor([&] {
                const QModelIndex source = view->folderModel()->indexForPath(folder, 0);
                if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == folder)
                    node = view->proxyModel()->mapFromSource(source);
                return node.isValid();
            })
            || !waitFor([&] { return window.foldersPanel()->isExpanded(); }))
            return false;
        QApplication::processEvents();
        view->scrollTo(node);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(node).center());
        return waitFor([&] { return imageIndexes(model).size() == images; }, 60000);
    }
};
