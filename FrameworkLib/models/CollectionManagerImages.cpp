// The collections manager's slots that put collections on images and take
// them off, through the browser's item model (one change and one undo step
// of the model per call), with the short notices that confirm them.
#include "CollectionManager.h"

#include "LvMessageBox.h"
#include "MediaItemsModel.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// Returns a copy, so callers can add to it or take from it freely; an image changes only once the
// set goes back through writeCollections.
QSet<VirtualPath> collectionsAt(const MediaItemsModel* model, const QModelIndex& index)
{
    // Anything but a collection set counts as none.
    return model->data(index, MediaItemsModel::CollectionsRole).value<QSet<VirtualPath>>();
}

// The question used when no other confirmer is set. The title doubles as the label of the
// confirming button, which is also the default, so Enter agrees. Any other way of leaving the box
// counts as no.
bool askBeforeRemoving(const QString& title, const QString& message)
{
    LvMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, nullptr);
    box.addButton(CollectionManager::tr("Cancel"), QMessageBox::NoRole);
    QPushButton* remove = box.addButton(title, QMessageBox::YesRole);
    box.setDefaultButton(remove);
    box.exec();
    return box.clickedButton() == remove;
}

} // namespace

void CollectionManager::setConfirmer(const Confirmer& confirmer)
{
    // Keeps m_confirmer callable: removeCollectionsFromImages calls it without a check, and
    // calling an empty std::function throws.
    m_confirmer = confirmer ? confirmer : Confirmer(askBeforeRemoving);
}

QModelIndexList CollectionManager::selectedIndexes() const
{
    // Without a model or selection model the list is empty, which the callers treat like an empty
    // selection.
    if (!m_model || !m_model->selectionModel())
        return {};
    return m_model->selectionModel()->selectedIndexes();
}

// The two lists run in parallel: sets[i] is the whole new set for indexes[i], not a difference, so
// it must include the collections the image keeps. Callers check m_model first. An empty list ends
// here, with neither a usage event nor a change to the model.
bool CollectionManager::writeCollections(const QModelIndexList& indexes, const QList<QSet<VirtualPath>>& sets,
                                         const char* event)
{
    if (indexes.isEmpty())
        return false;
    QList<QVariant> values;
    for (const QSet<VirtualPath>& set : sets)
        values << QVariant::fromValue(set);
    // One event per call, however many images it covers.
    track(event);
    return m_model->setItemsProperty(indexes, values, MediaItemsModel::CollectionsRole);
}

// This slot and the next four only wrap their arguments; addCollectionsToImages does the work, and
// with nothing selected it returns false.
bool CollectionManager::addCollectionToSelectedImages(VirtualPath collection)
{
    return addCollectionsToImages({ collection }, selectedIndexes());
}

bool CollectionManager::addCollectionsToSelectedImages(VirtualPathSet collections)
{
    return addCollectionsToImages(collections, selectedIndexes());
}

bool CollectionManager::addCollectionsToImage(VirtualPathSet collections, QModelIndex modelIndex)
{
    return addCollectionsToImages(collections, { modelIndex });
}

bool CollectionManager::addCollectionToImages(VirtualPath collection, QModelIndexList modelIndexes)
{
    return addCollectionsToImages({ collection }, modelIndexes);
}

bool CollectionManager::addCollectionToImage(VirtualPath collection, QModelIndex modelIndex)
{
    return addCollectionsToImages({ collection }, { modelIndex });
}

// Only images that lack something are written. Adding Y to one image with {X} and another with {X,
// Y} writes {X, Y} to the first and skips the second.
bool CollectionManager::addCollectionsToImages(VirtualPathSet collections, QModelIndexList modelIndexes)
{
    if (collections.isEmpty() || !m_model)
        return false;
    QModelIndexList changed;
    QList<QSet<VirtualPath>> sets;
    for (const QModelIndex& index : modelIndexes) {
        const QSet<VirtualPath> held = collectionsAt(m_model, index);
        const QSet<VirtualPath> wanted = held + collections;
        // A union never loses members, so a larger size is enough to show that something was
        // missing.
        if (wanted.size() > held.size()) {
            changed << index;
            sets << wanted;
        }
    }
    if (changed.isEmpty())
        return false;
    writeCollections(changed, sets, "Images Added");
    return true;
}

void CollectionManager::removeCollectionFromSelectedImages(VirtualPath collection, bool recursive)
{
    removeCollectionsFromImages({ collection }, selectedIndexes(), recursive);
}

void CollectionManager::removeCollectionsFromSelectedImages(VirtualPathSet collections, bool recursive)
{
    removeCollectionsFromImages(collections, selectedIndexes(), recursive);
}

void CollectionManager::removeCollectionFromImages(VirtualPath collection, QModelIndexList modelIndexes, bool recursive)
{
    removeCollectionsFromImages({ collection }, modelIndexes, recursive);
}

void CollectionManager::removeCollectionFromImage(VirtualPath collection, QModelIndex modelIndex, bool recursive)
{
    removeCollectionsFromImages({ collection }, { modelIndex }, recursive);
}

// The question comes before the images are looked at, so it appears even when none of them holds
// the collections.
void CollectionManager::removeCollectionsFromImages(VirtualPathSet collections, QModelIndexList modelIndexes, bool recursive)
{
    if (collections.isEmpty() || modelIndexes.isEmpty() || !m_model)
        return;
    const QString object = modelIndexes.size() == 1 ? tr("this image") : tr("these %1 images").arg(modelIndexes.size());
    if (!m_confirmer(tr("Remove from Collection"), tr("Are you sure you want to remove %1 from this collection?").arg(object)))
        return;
    QModelIndexList changed;
    QList<QSet<VirtualPath>> sets;
    for (const QModelIndex& index : modelIndexes) {
        // Read after the answer, because the question box runs an event loop in which the sets
        // could have changed.
        const QSet<VirtualPath> held = collectionsAt(m_model, index);
        QSet<VirtualPath> kept;
        for (const VirtualPath& path : held) {
            // With A to remove from {A, A/B, C}, recursive keeps {C}; otherwise {A/B, C} stays.
            const bool matches = std::any_of(collections.begin(), collections.end(), [&](const VirtualPath& c) {
                return recursive ? isBelowCollection(path, c) : path == c;
            });
            if (!matches)
                kept.insert(path);
        }
        if (kept.size() < held.size()) {
            changed << index;
            sets << kept;
        }
    }
    // May be empty when no image matched; writeCollections then does nothing.
    writeCollections(changed, sets, "Images Removed");
}

void CollectionManager::toggleCollectionOnSelectedImages(VirtualPath collection)
{
    const QModelIndexList selected = selectedIndexes();
    // std::all_of is true for an empty range, so without this return an empty selection would be
    // announced as a removal.
    if (selected.isEmpty() || !m_model)
        return;
    const bool allHold = std::all_of(selected.begin(), selected.end(), [&](const QModelIndex& index) {
        return collectionsAt(m_model, index).contains(collection);
    });
    // A mixed selection is filled up first: if two of three images hold the collection, the third
    // gets it, and only the next toggle removes it from all.
    if (!allHold) {
        notifyCollectionAdded(collection, addCollectionsToSelectedImages({ collection }));
        return;
    }
    // Every image is known to hold the collection here, so each set shrinks and none needs
    // filtering out. Writing directly also bypasses the confirmer.
    QList<QSet<VirtualPath>> sets;
    for (const QModelIndex& index : selected) {
        QSet<VirtualPath> kept = collectionsAt(m_model, index);
        kept.remove(collection);
        sets << kept;
    }
    writeCollections(selected, sets, "Images Removed");
    notifyCollectionRemoved(collection);
}

void CollectionManager::notifyCollectionAdded(const VirtualPath& collection, bool added)
{
    // last() must not be called on an empty list, so a path without levels gives no notice.
    if (collection.fragments().isEmpty())
        return;
    const QString name = collection.fragments().last();
    emit notificationRequested(added ? tr("Added to %1").arg(name) : tr("Already in %1").arg(name));
}

void CollectionManager::notifyCollectionAdded(bool added)
{
    // An empty quick collection path therefore gives no notice either.
    notifyCollectionAdded(m_quickCollection, added);
}

void CollectionManager::notifyCollectionRemoved(const VirtualPath& collection)
{
    if (collection.fragments().isEmpty())
        return;
    emit notificationRequested(tr("Removed from %1").arg(collection.fragments().last()));
}
