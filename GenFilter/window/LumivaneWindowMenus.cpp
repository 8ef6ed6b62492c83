// The menus' own commands and submenus: Quick Export by profile, Select
// Matching, the selective copy, capture times, watermarks and sequences,
// the print manager whose "Print..." the File menu holds, and the copy and
// paste commands, which wait for an image to copy from or paste onto.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "AdjustCaptureTime.h"
#include "BaseGraphicsApplication.h"
#include "CopySettingsDialog.h"
#include "EditWatermarks.h"
#include "ExportPresetManager.h"
#include "FileTypes.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "PreferencesManager.h"
#include "PresetControls.h"
#include "PrintManager.h"
#include "PrintPresetManager.h"
#include "QuickExport.h"
#include "SequenceEditor.h"
#include "SequenceGenerator.h"
#include "WatermarkPresetManager.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

namespace {

// Identifiers looked up in m_actions. connectMenuCommands disables all four, and each is enabled
// again by its own event: the two copies by a current image, "pasteSettings" by a finished copy,
// "pasteSettingsFromPrevious" by leaving an image.
const char* const kCopyAndPaste[] = { "copySettings", "copyAllSettings", "pasteSettings", "pasteSettingsFromPrevious" };
// Commands that change the selection as a whole. connectMenuCommands makes each of them clear the
// "Delete" context, together with the Select Matching entries.
const char* const kSelectionCommands[] = { "selectAll", "deselectAll", "deselectAllOthers", "invertSelection" };

// Keeps the order of the list and drops whatever is not an image. A null entry casts to null and
// is dropped too, so callers get no null pointers: image, other item, image comes out as two
// images.
QList<ImageMediaItemPtr> imagesOf(const MediaList& items)
{
    QList<ImageMediaItemPtr> images;
    for (const MediaItemPtr& item : items)
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(item))
            images << image;
    return images;
}

} // namespace

// Without the items model no print manager is made, because the selection callback and the
// enabling of the print action both read the model. Missing presets only cost the dialog its
// preset row.
void LumivaneWindow::createPrintManager()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model) {
        passOver(QStringLiteral("PrintManager"), QStringLiteral("the browser's item model"));
        return;
    }
    // Print over the selection, the dialog's renders through the window's
    // render manager; the pre-cache pause is handed over once the
    // speculator exists.
    m_printManager = new PrintManager([model] { return imagesOf(model->selectedMediaItems()); }, m_renderManager,
                                      nullptr, this);
    if (m_presets)
        m_printManager->setWatermarks(m_presets->managerOf<WatermarkPresetManager>());
    if (auto* printPresets = m_presets ? m_presets->managerOf<PrintPresetManager>() : nullptr) {
        // The manager receives a factory, not a widget: no row is built here, and each call makes
        // a new one under the parent it is given.
        m_printManager->setPresets(printPresets, [](PresetManager* manager, QWidget* parent) -> QWidget* {
            auto* row = new PresetControls(parent);
            row->setPresetManager(manager);
            return row;
        });
    } else {
        LogToConsole(QStringLiteral("LumivaneWindow: no print presets; the print dialog has no preset row"));
    }
    QAction* print = m_printManager->printAction();
    // An action attached to the window can answer a shortcut whether or not a menu holding it is
    // open.
    addAction(print);
    if (QItemSelectionModel* selection = model->selectionModel()) {
        // Print is enabled exactly while something is selected. The model's reset is followed as
        // well, since Qt's selection model empties itself on a reset without emitting
        // selectionChanged, which would leave Print enabled over nothing. With the action as
        // context object, both connections end when it is destroyed.
        auto follow = [print, selection] { print->setEnabled(selection->hasSelection()); };
        connect(selection, &QItemSelectionModel::selectionChanged, print, follow);
        connect(model, &QAbstractItemModel::modelReset, print, follow);
        // The signals report later changes only, so the starting state is set by hand.
        follow();
    }
}

// Has to run before connectMenuCommands, which takes the Select Matching entries from the menu
// built here. A plug-in server gets none of these parts; elsewhere a part whose source is missing
// is passed over and the others are still built.
void LumivaneWindow::createMenuParts()
{
    const int mode = launchMode();
    if (mode == IHostAdapter::PluginServer)
        return;
    // Rebuilt at each opening from the export profiles of the moment.
    m_quickExportMenu = new QMenu(tr("Quick Export"), this);
    m_quickExportMenu->setObjectName(QStringLiteral("quickExportSubmenu"));
    connect(m_quickExportMenu, &QMenu::aboutToShow, this, &LumivaneWindow::onQuickExportMenuAboutToShow);

    if (mode == IHostAdapter::Standalone) {
        // The cast gives null both for a missing selection model and for one of another class, so
        // either case ends in the passOver branch below.
        auto* selection = mediaItemsModel()
                              ? qobject_cast<MediaItemsSelectionModel*>(mediaItemsModel()->selectionModel())
                              : nullptr;
        if (selection && !selection->selectMatchingActions().isEmpty()) {
            m_selectMatchingMenu = new QMenu(tr("Select Matching"), this);
            m_selectMatchingMenu->setObjectName(QStringLiteral("selectMatchingSubmenu"));
            // The menu only shows these actions and does not take ownership of them.
            // connectMenuCommands later reads the same objects back from the menu.
            m_selectMatchingMenu->addActions(selection->selectMatchingActions());
            // Stays in the Edit menu whatever its text suggests.
            m_selectMatchingMenu->menuAction()->setMenuRole(QAction::NoRole);
        } else {
            passOver(QStringLiteral("Select Matching"), QStringLiteral("the browser's selection model"));
        }
    }

    auto* watermarks = m_presets ? m_presets->managerOf<WatermarkPresetManager>() : nullptr;
    if (watermarks) {
        m_watermarksAction = new QAction(tr("Watermarks..."), this);
        connect(m_watermarksAction, &QAction::triggered, this, &LumivaneWindow::editWatermarks);
    } else {
        passOver(QStringLiteral("Watermarks..."), QStringLiteral("the watermark presets"));
    }
    if (m_presets && m_presets->sequenceGenerator()) {
        m_sequenceAction = new QAction(tr("Sequence..."), this);
        connect(m_sequenceAction, &QAction::triggered, this, &LumivaneWindow::editSequence);
    } else {
        passOver(QStringLiteral("Sequence..."), QStringLiteral("the file-naming sequences"));
    }
}

// The copy and paste part serves every launch mode, the selection part all but the plug-in server.
// The early return also protects followCurrentForCopyAndPaste, which uses m_actions unchecked and
// is connected only past this point.
void LumivaneWindow::connectMenuCommands()
{
    if (!m_actions)
        return;
    // On macOS Qt can move an entry whose text looks like a settings command into the application
    // menu. NoRole keeps these two where they were put.
    for (const char* name : { "copySettings", "pasteSettings" })
        if (QAction* action = m_actions->action(QLatin1String(name)))
            action->setMenuRole(QAction::NoRole);
    // Nothing to copy from or paste onto until an image is current.
    for (const char* name : kCopyAndPaste)
        if (QAction* action = m_actions->action(QLatin1String(name)))
            action->setEnabled(false);
    MediaItemsModel* model = mediaItemsModel();
    if (QItemSelectionModel* selection = model ? model->selectionModel() : nullptr) {
        connect(selection, &QItemSelectionModel::currentChanged, this,
                &LumivaneWindow::followCurrentForCopyAndPaste);
        // currentChanged does not report an image that is already current, so the handler is
        // called once by hand. This must follow the disabling above, or its result would be
        // undone. The invalid previous index leaves "pasteSettingsFromPrevious" disabled, as no
        // image has been left yet.
        followCurrentForCopyAndPaste(selection->currentIndex(), QModelIndex());
    }
    // A full copy of a current image leaves something to paste.
    if (QAction* copyAll = m_actions->action(QStringLiteral("copyAllSettings")))
        connect(copyAll, &QAction::triggered, this, [this] {
            QAction* paste = m_actions->action(QStringLiteral("pasteSettings"));
            // With no current image the command had nothing to copy, so the paste stays as it was.
            if (paste && currentMediaItem())
                paste->setEnabled(true);
        });

    if (launchMode() == IHostAdapter::PluginServer)
        return;
    QList<QAction*> selecting;
    for (const char* name : kSelectionCommands)
        if (QAction* action = m_actions->action(QLatin1String(name)))
            selecting << action;
    if (m_selectMatchingMenu)
        selecting += m_selectMatchingMenu->actions();
    for (QAction* action : qAsConst(selecting))
        connect(action, &QAction::triggered, this, &LumivaneWindow::clearDeleteContext);
}

// The copies follow the current image both ways, while the paste from the previous one is only
// ever switched on here. Moving from nothing to A enables the copies; from A to B also enables the
// previous paste; from B to nothing disables the copies and leaves that paste enabled.
void LumivaneWindow::followCurrentForCopyAndPaste(const QModelIndex& current, const QModelIndex& previous)
{
    MediaItemsModel* model = mediaItemsModel();
    MediaItemPtr item = model && current.isValid()
                            ? model->data(current, MediaItemsModel::MediaItemRole).value<MediaItemPtr>()
                            : MediaItemPtr();
    // An item with a null id counts as no image to copy from.
    const bool copyable = item && !item->id().isNull();
    for (const char* name : { "copySettings", "copyAllSettings" })
        if (QAction* action = m_actions->action(QLatin1String(name)))
            action->setEnabled(copyable);
    // The image left behind is what "Previous" pastes from now on.
    if (previous.isValid())
        if (QAction* previousPaste = m_actions->action(QStringLiteral("pasteSettingsFromPrevious")))
            previousPaste->setEnabled(true);
}

void LumivaneWindow::onQuickExportMenuAboutToShow()
{
    // The state of the export command is read at each opening. Without that action, or while it is
    // disabled, the menu is filled with false for it.
    QAction* exportAction = m_actions ? m_actions->action(QStringLiteral("export")) : nullptr;
    QuickExport::fillProfileMenu(
        m_quickExportMenu, m_presets ? m_presets->managerOf<ExportPresetManager>() : nullptr,
        exportAction && exportAction->isEnabled(),
        [this](QAction* entry) {
            connect(entry, &QAction::triggered, this, &LumivaneWindow::onQuickExportActionTriggered);
        },
        [this] {
            if (m_preferences && m_preferences->manager())
                m_preferences->manager()->showPreferences(QStringLiteral("Export"));
            else
                passOver(QStringLiteral("Customize Export..."), QStringLiteral("the preferences"));
        });
}

void LumivaneWindow::onQuickExportActionTriggered()
{
    // All profile entries share this slot, so the entry is known only through sender(). A direct
    // call has no sender and does nothing. The entry's data holds the number quickExport expects.
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    quickExport(entry->data().toInt());
}

// Copies only the settings chosen in a modal dialog. Without a current item no dialog opens, and a
// cancelled one leaves the earlier copy and the state of the paste command untouched.
void LumivaneWindow::selectiveCopySetting()
{
    MediaItemsModel* model = mediaItemsModel();
    const QModelIndex current = model && model->selectionModel() ? model->selectionModel()->currentIndex()
                                                                 : QModelIndex();
    const MediaItemPtr item = current.isValid()
                                  ? model->data(current, MediaItemsModel::MediaItemRole).value<MediaItemPtr>()
                                  : MediaItemPtr();
    if (!item)
        return;
    CopySettingsDialog dialog(this, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setMediaParams(model->data(current, MediaItemsModel::MediaParamsRole).value<MediaParams>(),
                          fileTypeForPath(item->filePath().toString()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    storeCopy(current, dialog.selectedMediaParams());
    if (QAction* paste = m_actions ? m_actions->action(QStringLiteral("pasteSettings")) : nullptr)
        paste->setEnabled(true);
}

void LumivaneWindow::clearDeleteContext()
{
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        app->removeContextGrabber(QStringLiteral("Delete"));
}

void LumivaneWindow::adjustCaptureTime()
{
    AdjustCaptureTime::adjustCaptureTime(mediaItemsModel(), this);
}

void LumivaneWindow::revertCaptureTime()
{
    AdjustCaptureTime::revertCaptureTime(mediaItemsModel(), this);
}

void LumivaneWindow::editWatermarks()
{
    auto* watermarks = m_presets ? m_presets->managerOf<WatermarkPresetManager>() : nullptr;
    if (!watermarks)
        return;
    // Non-images in the selection are left out, and an empty selection still opens the editor,
    // with an empty list. The dialog's result is not read here.
    EditWatermarks editor(imagesOf(selectedMediaItems()), watermarks, this);
    editor.setSelectButtonText(tr("Save"));
    editor.exec();
}

void LumivaneWindow::editSequence()
{
    SequenceGenerator* generator = m_presets ? m_presets->sequenceGenerator() : nullptr;
    if (!generator)
        return;
    SequenceEditor editor(generator, QString(), nullptr);
    if (editor.exec() != QDialog::Accepted)
        return;
    // Read after the dialog is accepted, so both settings below go to the sequence the editor
    // reports at its close. A cancelled dialog changes neither.
    const QString id = editor.sequenceId();
    const int number = editor.startingNumber();
    // Every number below 1 is stored as 0: 5 stays 5 and 1 stays 1, while 0 and -3 both become 0.
    generator->setStartingNumber(id, number < 1 ? 0 : number);
    generator->setAutoReset(id, editor.autoReset());
}
