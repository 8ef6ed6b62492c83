/*
 * Turns menu actions into calls on the collection manager, the keyword manager and QuickExport,
 * which do the actual work. Two menus are filled by their about-to-show handlers, and the trigger
 * handlers read the choice back from the data of the chosen entry. An action applies either to the
 * selection or to contextIndex_ alone, and a removal takes its target from the model's current
 * filter. The managers come in through setLibraryManagers() and may be null, so the handlers test
 * them at the time of use.
 */
#include "ThumbnailControlMaster.h"

#include "CollectionManager.h"
#include "CollectionNameDialog.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "FilterSortSettings.h"
#include "FolderItemsModel.h"
#include "KeywordManager.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "Preset.h"
#include "QuickExport.h"
#include "VirtualPath.h"

#include <QAction>
#include <QActionGroup>
#include <QItemSelectionModel>
#include <QMenu>

// The collection, keyword and quick-export parts of the thumbnail menu.

void ThumbnailControlMaster::setLibraryManagers(CollectionManager* collections, KeywordManager* keywords,
                                                FolderItemsModel* folders)
{
    // The pointers are kept without ownership, so the managers have to outlive their use here.
    collections_ = collections;
    keywords_ = keywords;
    folders_ = folders;
}

void ThumbnailControlMaster::onRemoveFromCollectionSelected()
{
    // Without a model there is no filter to name the collection, so that case ends here just like
    // a missing manager.
    const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
    if (!collections_ || !filters) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: removing from a collection needs the collection manager"));
        return;
    }
    // The collection comes from the current filter, not from the menu entry. The filter's
    // recursive flag goes along with it; the keyword removals pass no such flag.
    collections_->removeCollectionFromSelectedImages(filters->selectedCollectionOrKeyword(), filters->recursive());
}

void ThumbnailControlMaster::onRemoveFromKeywordSelected()
{
    const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
    if (!keywords_ || !filters) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: removing a keyword needs the keyword manager"));
        return;
    }
    keywords_->removeKeywordFromSelectedImages(filters->selectedCollectionOrKeyword());
}

void ThumbnailControlMaster::onRemoveFromCollectionSingle()
{
    const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
    if (!collections_ || !filters) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: removing from a collection needs the collection manager"));
        return;
    }
    // An invalid context index ends quietly, while a missing manager or filter is logged.
    if (contextIndex_.isValid())
        collections_->removeCollectionFromImage(filters->selectedCollectionOrKeyword(), contextIndex_,
                                                filters->recursive());
}

void ThumbnailControlMaster::onRemoveFromKeywordSingle()
{
    const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
    if (!keywords_ || !filters) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: removing a keyword needs the keyword manager"));
        return;
    }
    if (contextIndex_.isValid())
        keywords_->removeKeywordFromImage(filters->selectedCollectionOrKeyword(), contextIndex_);
}

void ThumbnailControlMaster::onAddToQuickCollectionSingle()
{
    if (!collections_) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: the quick collection needs the collection manager"));
        return;
    }
    // With no item to add there is nothing to announce either, so this returns before the
    // notification.
    if (!contextIndex_.isValid())
        return;
    collections_->notifyCollectionAdded(collections_->addCollectionToImage(collections_->quickCollection(), contextIndex_));
}

void ThumbnailControlMaster::onQuickExportMenuAboutToShow()
{
    // sender() is only set while a signal is being delivered, so calling this slot directly does
    // nothing.
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu)
        return;
    QuickExport::fillProfileMenu(
        menu, exportPresets_, true,
        [this](QAction* entry) {
            // The entry is connected straight to the slot, because the slot finds out which entry
            // was chosen through sender().
            connect(entry, &QAction::triggered, this, &ThumbnailControlMaster::onQuickExportActionTriggered);
        },
        [this] {
            // The opener may be unset, as when the page was handed no preferences manager;
            // choosing the entry then has no effect.
            if (openPreferences_)
                openPreferences_(QStringLiteral("Export"));
        });
}

void ThumbnailControlMaster::onQuickExportActionTriggered()
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry || !exportPresets_ || !model_)
        return;
    if (!exporter_) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: Quick Export needs the exporter"));
        return;
    }
    // The export takes a list, so a lone context item is wrapped in a list of one. With five items
    // selected and contextSelected() false, one item goes to the export, not five or six.
    const QModelIndexList indexes = contextSelected() ? model_->selectionModel()->selectedIndexes()
                                                      : QModelIndexList{QModelIndex(contextIndex_)};
    // The entry's data is handed on as an int; data that does not convert would arrive as 0.
    QuickExport::runQuickExport(model_, indexes, exporter_, exportPresets_, nullptr, menuParent_,
                                entry->data().toInt(), beforeQuickExport_, afterQuickExport_);
}

void ThumbnailControlMaster::onAddToCollectionMenuAboutToShow()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu)
        return;
    // Sub-collections are submenus of their own, which clear() leaves.
    qDeleteAll(menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    // Deletes the actions the menu owns, unless another widget shows them too.
    menu->clear();
    // Whatever is still in the group after clear() has to go as well, or old entries would pile up
    // with each opening. actions() returns a copy of the list, so removing from the group does not
    // disturb the loop.
    for (QAction* a : collectionGroup_->actions()) {
        collectionGroup_->removeAction(a);
        a->deleteLater();
    }
    // Without a folder model the menu stays empty, without the new-collection entry too.
    if (!folders_)
        return;
    const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
    folders_->fillCollectionMenu(menu, collectionGroup_, filters ? filters->pathsFilter() : QSet<VirtualPath>());
    menu->addSeparator();
    menu->addAction(actions_.value(QStringLiteral("newCollection")));
}

void ThumbnailControlMaster::onAddToCollectionActionTriggered(QAction* action)
{
    if (action && collections_)
        addToCollection(VirtualPath(action->data().toString()));
}

// Expects collections_ to be set; both callers test it first.
void ThumbnailControlMaster::addToCollection(const VirtualPath& collection)
{
    const bool added = contextSelected() ? collections_->addCollectionToSelectedImages(collection)
                                         : collections_->addCollectionToImage(collection, contextIndex_);
    // The result is passed on even when nothing was added, so the manager hears of both outcomes.
    collections_->notifyCollectionAdded(collection, added);
}

void ThumbnailControlMaster::onNewCollection()
{
    if (!collections_ || !folders_) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: a new collection needs the collection manager and the "
                                    "folder model"));
        return;
    }
    // Declared outside the loop so that the dialog gets the same string again when it has to
    // reopen.
    QString name;
    // Asks until a collection is created or the dialog is cancelled. A blank name or a refused
    // creation brings the dialog back; cancelling leaves with nothing created or added.
    for (;;) {
        if (!CollectionNameDialog::getCollectionName(menuParent_, name, nullptr))
            return;
        if (!name.trimmed().isEmpty() && folders_->createCollection(folders_->collectionsRootIndex(), name.trimmed()))
            break;
    }
    // The name is trimmed exactly as for the creation, so both mean the same collection: " Trips "
    // is created and addressed as "Trips". The name alone is enough as a path because the
    // collection was made directly under the root.
    addToCollection(VirtualPath(VirtualPath::CollectionScheme, name.trimmed()));
}
