/*
 * Fills a set of callables with the library's default folder work. Renaming, moving and copying
 * only log and answer false. Creating looks for a name clash and a refused link before it makes
 * the folder, and tells a failure as title and text. Trashing runs on a worker thread and reports
 * back through a watcher.
 */
#include "FolderFileOperations.h"

#include "LogToConsole.h"
#include "PlatformHelpers.h"
#include "SharedFolderLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

FolderFileOperations FolderFileOperations::standard()
{
    FolderFileOperations ops;
    ops.renameFolder = [](const QString& folder, const QString&) {
        LogToConsole(QStringLiteral("FolderItemsModel::renameItem: no file manager operations; '%1' stays").arg(folder));
        return false;
    };
    ops.moveFolder = [](const QString& folder, const QString& target, bool move) {
        LogToConsole(QStringLiteral("FolderItemsModel: no file manager operations for folder %1; '%2' not %3 '%4'")
                         .arg(move ? QStringLiteral("moving") : QStringLiteral("copying"), folder,
                              move ? QStringLiteral("moved into") : QStringLiteral("copied into"), target));
        return false;
    };
    ops.createFolder = [](const QString& parent, const QString& name, QStringList& problem) {
        const QDir dir(parent);
        // exists() follows links, so it answers false for a dangling one; isSymLink() catches that
        // case, where the name is taken all the same.
        if (QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink()) {
            problem = QStringList { QObject::tr("New Folder Failed"), QObject::tr("An item by that name already exists") };
            return false;
        }
        // Never through another user's link in a folder others may write in.
        const QString refused = SharedFolderLinks::refusedLinkOn(parent);
        if (!refused.isEmpty()) {
            problem = QStringList { QObject::tr("New Folder Failed"),
                                    QObject::tr("Could not create '%1': %2.").arg(name, SharedFolderLinks::refusal(refused)) };
            return false;
        }
        // mkdir makes one level only: a missing parent fails here and is not created.
        if (!dir.mkdir(name)) {
            problem = QStringList { QObject::tr("New Folder Failed"), QObject::tr("Could not create '%1'").arg(name) };
            return false;
        }
        return true;
    };
    ops.moveFolderToTrash = [](const QString& folder, std::function<void(bool)> done) {
        auto* watcher = new QFutureWatcher<bool>();
        // Connected before setFuture, so that a quick finish is not missed. The watcher is also
        // the context object, so done runs in the watcher's thread, which needs an event loop.
        QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, done]() {
            const bool moved = watcher->result();
            watcher->deleteLater();
            if (done)
                done(moved);
        });
        watcher->setFuture(QtConcurrent::run([folder]() { return moveToTrash(QFileInfo(folder)); }));
    };
    return ops;
}
