#pragma once

#include "FileConflictDisposition.h"
#include "FileConflictDispositionCallback.h"
#include "FileOp.h"
#include "FolderFileOperations.h"
#include "MediaFileOperations.h"
#include "MediaItem.h"
#include "MediaList.h"

#include <QDir>
#include <QFileInfo>
#include <QFileInfoList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Exporter;
struct ExportBatch;
struct ImageSaveOptions;

class CollectionManager;
class DestinationPresetManager;
class DestinationSettings;
class FileNamingPresetManager;
class FileNamingSettings;
class ImageMediaItem;
class IngestRunProgress;
class QWidget;

struct FileBatch;

// Runs one batch of copies: it is the batch's conflict callback, asking the
// user what to do with targets that exist (an answer for all conflicts holds
// for the rest of the run), and it runs the copy from a memory card.
//
// Beside it, the file commands behind the browser, the folder tree and the
// file reconciler: they check names, tell the media cache what is about to
// go, and start the file manager's workers. Refusals are shown through the
// message handler (message boxes unless replaced, as tests do).
class FileBatchController : public QObject, public FileConflictDispositionCallback
{
    Q_OBJECT

public:
    // Throws std::runtime_error for an empty batch. The collections and the
    // progress are only needed for a card copy.
    FileBatchController(std::shared_ptr<FileBatch> batch, CollectionManager* collections = nullptr,
                        IngestRunProgress* progress = nullptr);

    FileConflictDisposition dispositionForConflict(const QFileInfo& incoming, const QFileInfo& existing) override;

    // Confirms deleting the originals, prompts for naming answers, finds the
    // backup folder, plans the copies and starts the card copy with its
    // metadata writer. True when a copy started; *stopped tells whether the
    // user answered Stop to a conflict.
    bool copyFromCard(bool* stopped, QWidget* parent);
    // Plans the copies and starts the copy or move. False.
    bool copyOrMove();

    using MessageHandler = std::function<void(const QString& title, const QString& text)>;
    static void setMessageHandler(MessageHandler handler);

    // The dialogs the commands need, installed by the main window (tests
    // install their own answers). Without one: a conflict keeps the copy
    // beside the existing file, naming that needs answers is not run, and
    // renaming without its dialog does nothing; each with a log line.
    struct Dialogs
    {
        // Incoming and existing file, and whether the batch moves files.
        std::function<FileConflictDisposition(const QFileInfo&, const QFileInfo&, bool moves)> resolveConflict;
        // Asks for the prompted texts and folder; false when cancelled.
        std::function<bool(const ImageMediaItem& sample, bool rename, FileNamingSettings* naming,
                           DestinationSettings* destination, QWidget* parent)>
            promptNaming;
        // Lets the user edit the batch's naming and destination; true to go on.
        std::function<bool(FileBatch* batch, FileNamingPresetManager* naming, DestinationPresetManager* destination)>
            bulkRename;
        // Stops the main window's folder monitor while files are renamed.
        std::function<void()> stopFolderMonitoring;
    };
    static void setDialogs(Dialogs dialogs);
    static Dialogs dialogs();

    // Renames the items' files by the naming and destination the user sets
    // in the rename dialog; true when a rename started.
    static bool renameItemsWithDialog(const MediaList& items, FileNamingPresetManager* namingPresets,
                                      DestinationPresetManager* destinationPresets);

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
    // Deletes the folder on a worker (the trash, item by item where the trash
    // refuses it whole); `done` hears on the main thread whether it is gone.
    static bool deleteFolder(const QString& folder, std::function<void(bool gone)> done = {});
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
    static bool promptNaming(const ImageMediaItem& sample, bool rename, FileNamingSettings* naming,
                             DestinationSettings* destination, QWidget* parent);
    // A critical box over the parent (none: no parent), or the handler tests set.
    static void showMessage(const QString& title, const QString& text, QWidget* parent = nullptr);
    static void start(FileOp* operation);
    // Plans the batch's copies, asking about existing targets, and starts
    // the copy or move.
    static void runBatch(const std::shared_ptr<FileBatch>& batch);

    std::shared_ptr<FileBatch> batch_;
    CollectionManager* collections_;
    IngestRunProgress* progress_;
    FileConflictDisposition disposition_;
};
