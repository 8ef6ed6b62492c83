// The window's Delete command. The panel or tool that holds the "Delete"
// context (the layers panel, the folder tree, a curve's point) deletes its
// own selection; otherwise the browser's selected images leave the
// collection it shows, or go to the Trash.
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CollectionManager.h"
#include "ContextGrabber.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FilterSortSettings.h"
#include "FolderMonitor.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaItemsModel.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QPushButton>

namespace {

const char* const kOrganizing = QT_TRANSLATE_NOOP("FilterWindow", "Organizing");

} // namespace

void LumivaneWindow::createDeleteCommand()
{
    auto* action = new QAction(tr("Delete Selected"), this);
    action->setObjectName(QStringLiteral("deleteSelected"));
    action->setShortcutContext(Qt::WindowShortcut);
    ShortcutManager* shortcuts = ShortcutManager::instance();
    if (shortcuts) {
        // The user's keys, like every other command's.
        if (!shortcuts->addWindowAction(action->objectName(), action->text(),
                                        { QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) }, action)) {
            LogToConsole(QStringLiteral("FilterWindow: the command identifier \"deleteSelected\" is taken"));
            delete action;
            return;
        }
        shortcuts->setDefaultCategory(action->objectName(), { tr(kOrganizing) });
    } else {
        action->setShortcuts({ QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) });
    }
    addAction(action);
    connect(action, &QAction::triggered, this, &LumivaneWindow::deleteSelected);
}

void LumivaneWindow::deleteSelected()
{
    // The focused panel first: its selection is what the user means.
    if (BaseGraphicsApplication* application = BaseGraphicsApplication::app())
        if (ContextGrabber* grabber = application->contextGrabber(QStringLiteral("Delete"))) {
            grabber->requestAction(-1, Qt::NoModifier);
            return;
        }
    // Only the catalog program has images of its own to delete.
    if (launchMode() != IHostAdapter::Standalone)
        return;
    MediaItemsModel* model = mediaItemsModel();
    FilterSortSettings* filters = model ? model->filterSortSettings() : nullptr;
    if (!model || !filters)
        return;
    // A shot arriving or a file operation running would race the Trash.
    const bool monitoring = m_folderMonitor && m_folderMonitor->isMonitoring();
    const bool busy = monitoring || (fileManager() && fileManager()->minder()->inProgress());

    if (filters->isSmartCollectionFilter()) {
        bool trash = false;
        if (m_smartCollectionTrashAsker) {
            trash = m_smartCollectionTrashAsker();
        } else {
            LvMessageBox box(this);
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(tr("Cannot Delete from Smart Collection"));
            box.setText(tr("Images cannot be removed from a Smart Collection as long as they match the criteria. "
                           "Would you like to delete the file?"));
            QPushButton* move = box.addButton(tr("Move to the Trash"), QMessageBox::YesRole);
            QPushButton* keep = box.addButton(tr("Do Nothing"), QMessageBox::NoRole);
            box.setDefaultButton(keep);
            box.exec();
            trash = box.clickedButton() == move;
        }
        if (trash && !busy)
            model->deleteSelectedItems(false);
        return;
    }
    if (filters->isCollectionFilter()) {
        // Out of the collection only; no file is touched.
        if (m_collections)
            m_collections->removeCollectionFromSelectedImages(filters->selectedCollectionOrKeyword(),
                                                              filters->recursive());
        else
            passOver(QStringLiteral("Delete from a collection"), QStringLiteral("the collection manager"));
        return;
    }
    if (!busy)
        model->deleteSelectedItems(true);
}
