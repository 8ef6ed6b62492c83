#pragma once

#include "FileConflictDisposition.h"
#include "FileOp.h"
#include "FolderFileOperations.h"
#include "MediaFileOperations.h"
#include "MediaItem.h"
#include "MediaList.h"

#include <QDir>
#include <QFileInfo>
#include <QFileInfoList>
#include <QString>

#include <functional>
#include <memory>

class Exporter;
struct ExportBatch;
struct ImageSaveOptions;

struct FileBatch;

// The file commands behind the browser, the folder tree and the file
// reconciler: they check names, tell the media cache what is about to go,
// and start the file manager's workers. Refusals are shown through the
// message handler (message boxes unless replaced, as tests do).
class FileBatchController
{
public:
    using MessageHandler = std::function<void(const QString& title, const QString& text)>;
    static void setMessageHandler(MessageHandler handler);
    // Answers what to do with a target that exists (incoming, existing).
    // Without one every such copy is kept beside the existing file.
    using ConflictResolver = std::function<FileConflictDisposition(const QFileInfo&, const QFileInfo&)>;
    static void setConflictResolver(ConflictResolver resolver);

    // Copies (or, within one volume and with `move`, moves) the files or the
    // items' files into the folder. True.
    static bool copyFilesToFolder(const QFileInfoList& files, const QDir& destination, bool move);
    static bool copyItemsToFolder(const MediaList& items, const QDir& destination, bool move);
    // Copies beside the original named " copy", " copy 2" ...; a list lands
    // in the folder of its first file.
    static bool duplicateFile(const QFileInfo& file);
    static bool duplicateFiles(const QFileInfoList& files);
    static bool duplicateItem(const MediaItem& item);
    static bool duplicateItemFiles(const MediaList& items);

    // Always false: the deletion runs on a worker.
    static bool deleteFiles(const QFileInfoList& files);
    static bool deleteItems(const MediaList& items);

    // Renames within the file's folder, taking its product sidecar along.
    // Refuses blank names, names starting with a dot, names with a folder
    // separator and names of other existing files.
    static bool renameFile(const QFileInfo& file, const QString& newName, bool tellScanner);
    static bool renameItemFile(const MediaItem& item, const QString& newName, bool tellScanner);

    // Always false: the work runs on a worker.
    static bool copyFolder(const QString& source, const QString& destination, bool move);
    static bool renameFolder(const QString& folder, const QString& newName);
    static bool deleteFolder(const QString& folder);
    static bool createFolder(const QString& parent, const QString& newName);

    // The sidecar of a media file follows it to this version's sidecar path
    // (a sidecar there is set aside, never overwritten); true when there was
    // none or it followed.
    static bool moveSidecarWith(const QFileInfo& oldFile, const QFileInfo& newFile, const FileOp::WatcherPtr& watcher);
    // True when no product sidecar of the file is left.
    static bool removeSidecarOf(const QFileInfo& file, const FileOp::WatcherPtr& watcher);

    // Copies an export's originals on the file manager's export worker; the
    // exporter's folderAdded hears of destination folders it makes.
    static void startExport(const ImageSaveOptions& options, const ExportBatch& batch, Exporter* exporter);

    // The folder tree's operations over these commands: renaming, moving
    // and copying folders run on the file manager's workers.
    static FolderFileOperations folderOperations();
    // The items model's renaming and pasting over these commands.
    static MediaFileOperations mediaFileOperations();

private:
    static void showMessage(const QString& title, const QString& text);
    static void start(FileOp* operation);
    // Plans the batch's copies, asking about existing targets, and starts
    // the copy or move.
    static void runBatch(const std::shared_ptr<FileBatch>& batch);
};
