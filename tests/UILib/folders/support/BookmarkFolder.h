#pragma once

#include "FolderView.h"
#include "WaitFor.h"

#include <QPersistentModelIndex>

#include <memory>

// Bookmarks a folder in the view and waits for the answer, which comes from
// the pool: the folder model index, invalid when refused or not answered.
inline QModelIndex bookmarkFolder(FolderView& view, const QString& path)
{
    struct Answer
    {
        bool given = false;
        QPersistentModelIndex source;
    };
    // Shared: an answer later than the wait still has somewhere to go.
    const auto answer = std::make_shared<Answer>();
    view.addRootPath(path, [answer](const QModelIndex& source) {
        answer->given = true;
        answer->source = source;
    });
    waitFor([&] { return answer->given; }, 10000);
    return answer->source;
}
