#include "BrowserServices.h"

#include "BulkRename.h"
#include "FileBatchController.h"
#include "FileConflictDispositionView.h"
#include "FileNamingPrompt.h"
#include "FilterWindow.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

BrowserServices::BrowserServices(QWidget* window, std::function<void(const QString&)> tipShower,
                                 std::function<void()> stopFolderMonitoring)
    : QObject(window)
    , m_window(window)
    , m_tipShower(std::move(tipShower))
    , m_stopFolderMonitoring(std::move(stopFolderMonitoring))
{
}

BrowserServices::~BrowserServices()
{
    remove();
}

void BrowserServices::install()
{
    if (m_installed)
        return;
    m_installed = true;
    FileBatchController::Dialogs dialogs;
    dialogs.resolveConflict = [](const QFileInfo& incoming, const QFileInfo& existing, bool moves) {
        FileConflictDispositionView view(incoming, existing, moves);
        return view.askDisposition();
    };
    dialogs.promptNaming = [](const ImageMediaItem& sample, bool rename, FileNamingSettings* naming,
                              DestinationSettings* destination, QWidget* parent) {
        return FileNamingPrompt::prompt(sample, rename, naming, destination, 0, parent);
    };
    dialogs.bulkRename = [](FileBatch* batch, FileNamingPresetManager* naming, DestinationPresetManager* destination) {
        BulkRename dialog(batch, naming, destination, nullptr);
        return dialog.exec() == QDialog::Accepted;
    };
    dialogs.stopFolderMonitoring = m_stopFolderMonitoring;
    FileBatchController::setDialogs(dialogs);

    MediaItemsModel::setTipShower(m_tipShower);
    MediaFileOperations operations = FileBatchController::mediaFileOperations();
    if (m_renameRecorder) {
        const RenameRecorder recorder = m_renameRecorder;
        operations.renameItemFile = [recorder](const MediaItem& item, const QString& newName) {
            const QString from = item.filePath().toString();
            if (!FileBatchController::renameItemFile(item, newName, true))
                return false;
            const QString to = QFileInfo(from).absolutePath() + QLatin1Char('/') + newName;
            if (QFileInfo::exists(to) && to != from)
                recorder(item.id(), from, to);
            return true;
        };
    }
    // Only a standalone launch may change the user's files: the images of
    // an external editor's or a plug-in's run belong to the host.
    const QPointer<QWidget> owner = m_window;
    operations.moveItemsToTrash = [owner](const MediaList& items) {
        const auto* filterWindow = qobject_cast<const FilterWindow*>(owner.data());
        if (filterWindow && !filterWindow->isStandaloneLaunch()) {
            LogToConsole(QStringLiteral("[Error] - MediaItemsModel::moveSelectedToTrash: %1 file(s) of the host "
                                        "are not moved to the Trash")
                             .arg(items.size()));
            return false;
        }
        return FileBatchController::deleteItems(items);
    };
    MediaItemsModel::setProgramFileOperations(operations);
    QWidget* window = m_window;
    // The boxes of the models stand over the window.
    MediaItemsModel::setProgramMessageAsker([window](const MediaItemsModel::MessageRequest& request) {
        return MediaItemsModel::runMessageBox(request, window);
    });
}

void BrowserServices::remove()
{
    if (!m_installed)
        return;
    m_installed = false;
    FileBatchController::setDialogs({});
    MediaItemsModel::setTipShower({});
    MediaItemsModel::setProgramFileOperations(MediaFileOperations::unavailable());
    MediaItemsModel::setProgramMessageAsker({});
}
