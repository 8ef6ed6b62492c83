/*
 * Builds the actions and menus for the thumbnails of a view and lends out the control frames drawn
 * over them. Frames come from a free list through reserveControlFrame and go back through
 * releaseControlFrame; their clicks end in the selection model or in a signal. A context menu is
 * assembled anew at each opening: showContextMenu stores the clicked item as context, adds the
 * parts that suit it, runs the menu and clears the context again. The single-item handlers read
 * that stored context, so they do nothing outside an open menu. The model, the exporter, the
 * editors and the copy-paster are handed in by setters and tested before use.
 */
#include "ThumbnailControlMaster.h"

#include "ClickableGraphicsWidget.h"
#include "ColorLabelPicker.h"
#include "CopyPaster.h"
#include "MenuText.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "ExternalEditorModel.h"
#include "FilterSortSettings.h"
#include "FlagPicker.h"
#include "LogToConsole.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataRotatorGraphicsWidget.h"
#include "ShowInShell.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "StarRatingGraphicsWidget.h"
#include "StyleManager.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailGroupView.h"
#include "VideoPlayer.h"
#include "WindowUtils.h"

#include <QActionGroup>
#include <QDateTime>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QMenu>
#include <QPen>

namespace {

// The fields "Select Matching" offers, in menu order.
const int kMatchRoles[] = {260, 280, 278, 279, 261, 268, 269, 286, 270, 281, 267, 283, 285, 284, 272, 288};

// Gives "deleteSelected" its keys back however the menu ends.
class BorrowedShortcut
{
public:
    BorrowedShortcut() = default;
    BorrowedShortcut(const BorrowedShortcut&) = delete;
    BorrowedShortcut& operator=(const BorrowedShortcut&) = delete;
    // Moves the keys of owner to entry. The owner loses them first, because Qt treats one key
    // sequence on two enabled actions of the same window as ambiguous and triggers neither.
    // Neither pointer may be null here.
    void borrow(QAction* owner, QAction* entry)
    {
        owner_ = owner;
        entry_ = entry;
        keys_ = owner->shortcuts();
        owner->setShortcuts({});
        entry->setShortcuts(keys_);
    }
    bool active() const { return owner_; }
    ~BorrowedShortcut()
    {
        // Taken off the entry before the owner gets them back, so that the two never hold the same
        // keys at once. The guarded pointers turn null if an action was destroyed in the meantime,
        // and that side is then skipped.
        if (entry_)
            entry_->setShortcuts({});
        if (owner_)
            owner_->setShortcuts(keys_);
    }

private:
    QPointer<QAction> owner_;
    QPointer<QAction> entry_;
    QList<QKeySequence> keys_;
};

} // namespace

// Creates the long-lived actions and submenus once; the menu builders later pick them by key.
// Everything that updateFileActionsEnabled touches has to exist when this is done, since the
// setters call it.
ThumbnailControlMaster::ThumbnailControlMaster(const QString& name, VideoPlayer* videoPlayer, QObject* parent)
    : QObject(parent)
    , name_(name)
    , videoPlayer_(videoPlayer)
{
    // The object name doubles as the settings group, so it must be set before the settings are
    // read below. With the name "grid" the group is "ThumbnailControlMaster-grid", which keeps the
    // stored values of differently named objects apart.
    setObjectName(QStringLiteral("%1-%2").arg(QLatin1String(metaObject()->className()), name));
    // These menus have no parent widget, so nothing in Qt deletes them; the destructor does it by
    // hand.
    editInMenu_ = new QMenu(tr("Edit in..."));
    editCopyInMenu_ = new QMenu(tr("Edit Copy in..."));

    // Many commands exist twice: one entry works on the selection or its current item, the other
    // on the clicked thumbnail alone. "trashSelection" and "trash" carry the same text but lead to
    // different slots, so a menu builder has to take the key that fits its case.
    addAction(QStringLiteral("trashSelection"), tr("Move to the Trash"), &ThumbnailControlMaster::onDeleteSelectedFiles);
    addAction(QStringLiteral("deleteCopies"), tr("Delete Virtual Copies"),
              &ThumbnailControlMaster::onDeleteSelectedVirtualCopies);
    addAction(QStringLiteral("jumpToFolderSelection"), tr("Jump to Folder"), &ThumbnailControlMaster::onJumpToFolderSelected);
    addAction(QStringLiteral("jumpToMasterSelection"), tr("Jump to Master"), &ThumbnailControlMaster::onJumpToMasterSelected);
    addAction(QStringLiteral("export"), tr("Export..."), &ThumbnailControlMaster::onExportSingle);
    addAction(QStringLiteral("rename"), tr("Rename..."), &ThumbnailControlMaster::onRenameSingle);
    addAction(QStringLiteral("bulkRename"), tr("Bulk Rename..."), &ThumbnailControlMaster::onBulkRenameSingle);
    addAction(QStringLiteral("duplicate"), tr("Duplicate"), &ThumbnailControlMaster::onDuplicateSingle);
    addAction(QStringLiteral("copyFile"), tr("Copy File"), &ThumbnailControlMaster::onMarkForCopySingle);
    addAction(QStringLiteral("cutFile"), tr("Cut File"), &ThumbnailControlMaster::onMarkForCutSingle);
    addAction(QStringLiteral("removeFromCollection"), tr("Remove from Collection"),
              &ThumbnailControlMaster::onRemoveFromCollectionSingle);
    addAction(QStringLiteral("removeKeyword"), tr("Remove Keyword"), &ThumbnailControlMaster::onRemoveFromKeywordSingle);
    addAction(QStringLiteral("removeFromCollectionSelection"), tr("Remove from Collection"),
              &ThumbnailControlMaster::onRemoveFromCollectionSelected);
    addAction(QStringLiteral("removeKeywordSelection"), tr("Remove Keyword"),
              &ThumbnailControlMaster::onRemoveFromKeywordSelected);
    addAction(QStringLiteral("newCollection"), tr("New Collection..."), &ThumbnailControlMaster::onNewCollection);
    quickExportSelection_ = new QMenu(tr("Quick Export"));
    quickExportItem_ = new QMenu(tr("Quick Export"));
    addToCollectionSelection_ = new QMenu(tr("Add to Collection"));
    addToCollectionItem_ = new QMenu(tr("Add to Collection"));
    // The content of these submenus is prepared by the handler on each opening, not here. One
    // handler serves both the selection's and the item's variant.
    for (QMenu* m : {quickExportSelection_, quickExportItem_})
        connect(m, &QMenu::aboutToShow, this, &ThumbnailControlMaster::onQuickExportMenuAboutToShow);
    for (QMenu* m : {addToCollectionSelection_, addToCollectionItem_})
        connect(m, &QMenu::aboutToShow, this, &ThumbnailControlMaster::onAddToCollectionMenuAboutToShow);
    collectionGroup_ = new QActionGroup(this);
    // Not exclusive, so a check mark on one collection leaves those on the others alone. The group
    // also gives one triggered signal for all of its entries, however often they are rebuilt.
    collectionGroup_->setExclusive(false);
    connect(collectionGroup_, &QActionGroup::triggered, this, &ThumbnailControlMaster::onAddToCollectionActionTriggered);
    addAction(QStringLiteral("jumpToFolder"), tr("Jump to Folder"), &ThumbnailControlMaster::onJumpToFolderSingle);
    addAction(QStringLiteral("jumpToMaster"), tr("Jump to Master"), &ThumbnailControlMaster::onJumpToMasterSingle);
    addAction(QStringLiteral("audition"), tr("Audition Presets"), &ThumbnailControlMaster::onAuditionSingle);
    addAction(QStringLiteral("trash"), tr("Move to the Trash"), &ThumbnailControlMaster::onDeleteSingleFile);
    addAction(QStringLiteral("deleteCopy"), tr("Delete Virtual Copy"), &ThumbnailControlMaster::onDeleteSingleVirtualCopy);
    addAction(QStringLiteral("reveal"), showInShellText(), &ThumbnailControlMaster::onShowInShellSingle);
    addAction(QStringLiteral("convert"), tr("Convert to DNG"), &ThumbnailControlMaster::onConvertToDNGSingle);
    addAction(QStringLiteral("createVirtualCopy"), tr("Create Virtual Copy"),
              &ThumbnailControlMaster::onCreateVirtualCopySingle);
    addAction(QStringLiteral("rotateLeft"), tr("Rotate Left"), &ThumbnailControlMaster::onRotateLeft);
    addAction(QStringLiteral("rotateRight"), tr("Rotate Right"), &ThumbnailControlMaster::onRotateRight);
    addAction(QStringLiteral("flipHorizontal"), tr("Flip Horizontal"), &ThumbnailControlMaster::onFlipHorizontal);
    addAction(QStringLiteral("flipVertical"), tr("Flip Vertical"), &ThumbnailControlMaster::onFlipVertical);
    addAction(QStringLiteral("addToQuickCollection"), tr("Add to Quick Collection"),
              &ThumbnailControlMaster::onAddToQuickCollectionSingle);
    addAction(QStringLiteral("editVideo"), tr("Edit in External Editor"), &ThumbnailControlMaster::onEditVideoSingle);
    QAction* cancel = addAction(QStringLiteral("cancelAudition"), tr("Cancel Audition"), nullptr);
    connect(cancel, &QAction::triggered, this, &ThumbnailControlMaster::cancelAudition);
    // The entries that are disabled while a file operation runs. Each key must have been
    // registered above: an unknown one would put a null pointer in the list, which
    // updateFileActionsEnabled dereferences. A new action that changes files belongs here too.
    for (const char* key : {"trashSelection", "deleteCopies", "export", "rename", "bulkRename", "duplicate", "copyFile", "cutFile",
                            "trash", "deleteCopy", "convert"})
        fileActions_.append(actions_.value(QLatin1String(key)));

    // Remembers the last field chosen on any frame. createControlFrame gives it to new frames and
    // the destructor stores it for the next session.
    connect(this, &ThumbnailControlMaster::metadataClicked, this, [this](int value) { metadataValue_ = value; });

    // The group is exclusive by default, so checking one flag unchecks the last one. The loop
    // starts at 0 and goes up by one, which makes the list position equal to the flag value;
    // updateTagActionChecks relies on that, and the same holds for the ratings and color labels
    // below.
    flagGroup_ = new QActionGroup(this);
    for (const int flag : {0, 1, 2}) {
        // QT_TR_NOOP only marks the literals for the translation tools; the lookup happens in the
        // tr call, which could not be scanned for a text it receives through a variable.
        static const char* const names[] = {QT_TR_NOOP("Unset"), QT_TR_NOOP("Pick"), QT_TR_NOOP("Reject")};
        QAction* a = flagGroup_->addAction(tr(names[flag]));
        a->setCheckable(true);
        a->setData(flag);
        connect(a, &QAction::triggered, this, &ThumbnailControlMaster::onSetFlag);
        flagActions_.append(a);
    }
    ratingGroup_ = new QActionGroup(this);
    for (int rating = 0; rating <= 5; ++rating) {
        QAction* a = ratingGroup_->addAction(QString::number(rating));
        a->setCheckable(true);
        a->setData(rating);
        connect(a, &QAction::triggered, this, &ThumbnailControlMaster::onSetRating);
        ratingActions_.append(a);
    }
    colorLabelGroup_ = new QActionGroup(this);
    for (int label = 0; label <= 5; ++label) {
        QAction* a = colorLabelGroup_->addAction(ColorLabelPicker::colorLabelIcon(label, false),
                                                 ColorLabelPicker::colorLabelDisplayName(label));
        a->setCheckable(true);
        a->setData(label);
        connect(a, &QAction::triggered, this, &ThumbnailControlMaster::onSetColorLabel);
        colorLabelActions_.append(a);
    }

    SharedSettings settings;
    settings.beginGroup(objectName());
    // The member's current value serves as the default, so a first start without a stored entry
    // keeps it.
    metadataValue_ = settings.value(QStringLiteral("metadataValue"), metadataValue_).toInt();
    settings.endGroup();
}

// Writes the chosen field under the same group and key that the constructor reads, then frees the
// parentless menus. The actions need no such care, being children of this object.
ThumbnailControlMaster::~ThumbnailControlMaster()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("metadataValue"), metadataValue_);
    settings.endGroup();
    delete editInMenu_;
    delete editCopyInMenu_;
    delete quickExportSelection_;
    delete quickExportItem_;
    delete addToCollectionSelection_;
    delete addToCollectionItem_;
}

// Creates an action owned by this object and files it under key. Without a slot the action is left
// unconnected for the caller to wire up. Keys must be unique: a second insert would replace the
// first action in the table, though the first would live on as a child.
QAction* ThumbnailControlMaster::addAction(const QString& key, const QString& text,
                                           void (ThumbnailControlMaster::*slot)())
{
    auto* a = new QAction(text, this);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    actions_.insert(key, a);
    return a;
}

void ThumbnailControlMaster::setVideoPlayer(VideoPlayer* videoPlayer)
{
    videoPlayer_ = videoPlayer;
}

// Switches everything that depends on the model: the control state stored under this object's
// name, the watch on the current item and the matching actions. A file operation flagged for the
// former model no longer counts, so the file actions are enabled again. Null is allowed and leaves
// the matching lists empty.
void ThumbnailControlMaster::setModel(MediaItemsModel* model)
{
    model_ = model;
    FilterSortSettings* filters = model ? model->filterSortSettings() : nullptr;
    controlState_ = filters ? filters->thumbnailControlState(name_) : nullptr;
    fileOperationInProgress_ = false;
    updateFileActionsEnabled();
    // Moving the current item away from a name being typed commits it.
    disconnect(currentWatch_);
    if (model)
        currentWatch_ = connect(model->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                [this](const QModelIndex&, const QModelIndex& previous) {
                                    // Only a move away from the very item being edited commits. If
                                    // item 5 is being renamed and the current item goes from 5 to
                                    // 6, previous equals the edited index and the text is
                                    // committed; a later move from 6 to 7 does nothing here.
                                    if (editingIndex_.isValid() && editingIndex_ == previous && inlineEditor_)
                                        inlineEditor_->commitEditing();
                                });
    // The old actions are destroyed before the lists are cleared and refilled, otherwise each
    // change of model would leave another set behind as children of this object.
    qDeleteAll(selectMatching_);
    qDeleteAll(deselectMatching_);
    selectMatching_.clear();
    deselectMatching_.clear();
    if (!model)
        return;
    // Each field gets two actions with the same label, one that selects and one that deselects.
    // The role travels in the action's data, where matchFromMenu picks it up, so no slot per field
    // is needed.
    for (const int role : kMatchRoles) {
        auto* select = new QAction(MediaItemsModel::roleDisplayName(role), this);
        select->setData(role);
        connect(select, &QAction::triggered, this, &ThumbnailControlMaster::onSelectMatchingSingle);
        selectMatching_.append(select);
        auto* deselect = new QAction(MediaItemsModel::roleDisplayName(role), this);
        deselect->setData(role);
        connect(deselect, &QAction::triggered, this, &ThumbnailControlMaster::onDeselectMatchingSingle);
        deselectMatching_.append(deselect);
    }
}

// The two arguments differ on null: a null exporter is stored and switches single export off,
// while null presets leave the present ones in place.
void ThumbnailControlMaster::setExporter(Exporter* exporter, ExportPresetManager* presets)
{
    exporter_ = exporter;
    if (presets)
        exportPresets_ = presets;
}

void ThumbnailControlMaster::setExternalEditorModel(ExternalEditorModel* editors)
{
    editors_ = editors;
    // Whether "Edit Copy in..." is enabled depends on the number of editors, so it has to be
    // worked out again.
    updateFileActionsEnabled();
}

void ThumbnailControlMaster::setCopyPaster(CopyPaster* copyPaster)
{
    copyPaster_ = copyPaster;
}

CopyPaster* ThumbnailControlMaster::copyPaster() const
{
    return copyPaster_;
}

// Can be called again with another opener. The action is created only once and looks at the stored
// function when clicked, so it uses the latest one. Its existence is also what makes
// showBackgroundContextMenu show a menu at all.
void ThumbnailControlMaster::setPreferencesOpener(std::function<void(const QString&)> opener)
{
    openPreferences_ = std::move(opener);
    if (!customizeControls_) {
        customizeControls_ = new QAction(tr("Customize Controls..."), this);
        connect(customizeControls_, &QAction::triggered, this, [this] {
            if (openPreferences_)
                openPreferences_(QStringLiteral("Controls"));
        });
    }
}

QGraphicsWidget* ThumbnailControlMaster::createRatingPicker(QGraphicsItem* parent)
{
    return new StarRatingGraphicsWidget(parent);
}

void ThumbnailControlMaster::setRatingPickerSmall(QGraphicsWidget* picker, bool small)
{
    // A picker of another class is ignored, so callers may pass any QGraphicsWidget or null.
    if (auto* stars = qobject_cast<StarRatingGraphicsWidget*>(picker))
        stars->setSmall(small);
}

// --- the frame pool ---

ThumbnailControlFrame* ThumbnailControlMaster::createControlFrame()
{
    // The new frame goes straight into the free list. Whoever wants to use it has to take it out
    // of there, as reserveControlFrame does; using the returned pointer alone would leave the
    // frame free to be handed out a second time.
    auto* frame = new ThumbnailControlFrame(this, frameParent_);
    frame->setModel(model_);
    freeFrames_.append(frame);
    // Every frame of the view shows the one field chosen on any of them.
    MetadataRotatorGraphicsWidget* metadata = frame->metadataWidget();
    metadata->setValue(metadataValue_);
    // A click travels from the frame's widget to this object's signal and from there to the
    // widgets of all frames, the clicked one included, and to the lambda in the constructor that
    // remembers the value.
    connect(metadata, &MetadataRotatorGraphicsWidget::clicked, this, &ThumbnailControlMaster::metadataClicked);
    connect(this, &ThumbnailControlMaster::metadataClicked, metadata, &MetadataRotatorGraphicsWidget::setValue);
    // Flag, rating and color label follow one pattern: the lambda only chooses between the call
    // for the whole selection and the call for this item, and applyTagging decides which of the
    // two applies. The inner lambda may capture by reference because it is run before applyTagging
    // returns.
    connect(frame, &ThumbnailControlFrame::setFlag, this, [this, frame](FlagPicker::FlagState flag) {
        applyTagging(frame, [&](MediaItemsSelectionModel* selection, bool many) {
            return many ? selection->setFlagState(flag, true) : selection->setFlagState(QModelIndex(frame->index()), flag);
        });
    });
    connect(frame, &ThumbnailControlFrame::setRating, this, [this, frame](int rating) {
        applyTagging(frame, [&](MediaItemsSelectionModel* selection, bool many) {
            return many ? selection->setStarRating(rating, true)
                        : selection->setStarRating(QModelIndex(frame->index()), rating);
        });
    });
    connect(frame, &ThumbnailControlFrame::setColorLabel, this, [this, frame](ColorLabelPicker::ColorLabel label) {
        applyTagging(frame, [&](MediaItemsSelectionModel* selection, bool many) {
            return many ? selection->setColorLabel(label, true)
                        : selection->setColorLabel(QModelIndex(frame->index()), label);
        });
    });
    // Not while files are moved; a selected thumbnail converts the selection.
    connect(frame, &ThumbnailControlFrame::convertToDng, this, [this, frame] {
        if (!frame->index().isValid() || fileOperationInProgress_ || !model_)
            return;
        auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
        // If the thumbnail is selected but the selection model offers no conversion action, the
        // signal for the single item is sent instead.
        if (selection->isSelected(frame->index()) && selection->convertToDNGAction())
            selection->convertToDNGAction()->trigger();
        else
            emit convertToDNG(frame->index());
    });
    ClickableGraphicsWidget* line = frame->metadataWidget();
    connect(line, &ClickableGraphicsWidget::editingFinished, this, &ThumbnailControlMaster::onMetadataEditingFinished);
    return frame;
}

// Runs apply for the selection if the frame's item belongs to it, otherwise for that item alone.
// With items 1, 2 and 3 selected, a click on 2 tags all three and a click on 7 tags only 7. When
// apply returns false, the frame is told to refresh its tagging, so that it does not go on showing
// a value that was not taken over.
void ThumbnailControlMaster::applyTagging(ThumbnailControlFrame* frame,
                                          const std::function<bool(MediaItemsSelectionModel*, bool)>& apply)
{
    if (!model_ || !frame->index().isValid())
        return;
    auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
    const bool many = selection->isSelected(frame->index());
    if (!apply(selection, many))
        frame->refreshTagging();
}

// Hands out a free frame bound to index, creating one only if the pool is empty; wasNew tells the
// caller which it was. A frame is either in the free list or in the reserved set, never in both.
// The frame released last is reused first. The caller has to return it with releaseControlFrame.
ThumbnailControlFrame* ThumbnailControlMaster::reserveControlFrame(const QModelIndex& index, bool& wasNew)
{
    wasNew = freeFrames_.isEmpty();
    if (wasNew)
        createControlFrame();
    ThumbnailControlFrame* frame = freeFrames_.takeLast();
    reservedFrames_.insert(frame);
    frame->setIndex(QPersistentModelIndex(index));
    return frame;
}

void ThumbnailControlMaster::releaseControlFrame(ThumbnailControlFrame* frame)
{
    // Removing from the reserved set doubles as the check: null, a frame that is already free and
    // a frame that was never lent out all end here. Without it a double release would list the
    // frame twice, and two thumbnails would later share it.
    if (!frame || !reservedFrames_.remove(frame))
        return;
    // The frame drops its item before it waits in the pool, and goes back under the common parent
    // in case it was placed under another item while in use.
    frame->setIndex(QPersistentModelIndex());
    frame->setParentItem(frameParent_);
    freeFrames_.append(frame);
}

// Free frames hang below the old parent, so they are deleted and new ones are made on demand below
// the new one. Reserved frames are not touched here; on release they move to whichever parent is
// set by then.
void ThumbnailControlMaster::setFrameParent(QGraphicsItem* item)
{
    if (frameParent_) {
        qDeleteAll(freeFrames_);
        freeFrames_.clear();
    }
    frameParent_ = item;
}

void ThumbnailControlMaster::setFileOperationInProgress(bool inProgress)
{
    fileOperationInProgress_ = inProgress;
    updateFileActionsEnabled();
}

// Applies the file operation state to all entries that depend on it. "Edit Copy in..." has a
// second condition, at least one editor, so it stays disabled with no editor model or an empty one
// even when no operation is running.
void ThumbnailControlMaster::updateFileActionsEnabled()
{
    for (QAction* a : qAsConst(fileActions_))
        a->setEnabled(!fileOperationInProgress_);
    quickExportSelection_->setEnabled(!fileOperationInProgress_);
    quickExportItem_->setEnabled(!fileOperationInProgress_);
    editCopyInMenu_->setEnabled(!fileOperationInProgress_ && editors_ && editors_->rowCount() > 0);
}

// --- the context menu ---

QAction* ThumbnailControlMaster::shortcutAction(const char* identifier) const
{
    // This window's own: another window's would act on that window's images.
    QAction* a = ShortcutManager::instance()->actionForWindow(QLatin1String(identifier), this);
    // The missing identifier is logged and null is returned, so callers have to expect null.
    if (!a)
        LogToConsole(QStringLiteral("ThumbnailControlMaster: no shortcut action \"%1\"").arg(QLatin1String(identifier)));
    return a;
}

// Tells whether the clicked thumbnail belongs to the selection. With no context menu open the
// stored index is invalid and the answer is false.
bool ThumbnailControlMaster::contextSelected() const
{
    return model_ && contextIndex_.isValid() && model_->selectionModel()->isSelected(contextIndex_);
}

// True only if index is selected together with at least one other. A lone selected item counts as
// single, and so does an unselected item next to a selection of ten; both get the single-item
// menu.
bool ThumbnailControlMaster::isPartOfMultipleSelection(const QModelIndex& index) const
{
    if (!model_ || !index.isValid())
        return false;
    const QItemSelectionModel* selection = model_->selectionModel();
    return selection->isSelected(index) && selection->selectedIndexes().size() > 1;
}

// The entry point for a thumbnail. The position is first moved to the nearest point that lies on a
// screen, and with no last action given the menu ends with the customize entry, if there is one.
void ThumbnailControlMaster::showContextMenu(QWidget* parent, const QPoint& globalPos,
                                             const QPersistentModelIndex& index, ThumbnailControlFrame* frame)
{
    showContextMenu(parent, nearestPointOnAScreen(globalPos), QModelIndex(index), nullptr, nullptr, frame, QString());
}

// For a click beside the thumbnails. The return value says whether a menu was shown, so the caller
// can handle the click otherwise when it is false.
bool ThumbnailControlMaster::showBackgroundContextMenu(QWidget* parent, const QPoint& globalPos,
                                                       const QModelIndex& current)
{
    if (!customizeControls_)
        return false;
    showContextMenu(parent, nearestPointOnAScreen(globalPos), current, customizeControls_, nullptr, nullptr, QString());
    return true;
}

// Builds and runs the menu, and returns only once it is closed. The order matters: the context is
// stored first because the builders and the handlers read it, and it is cleared last. settingId is
// optional and only affects how a virtual copy is created.
void ThumbnailControlMaster::showContextMenu(QWidget* parent, const QPoint& globalPos, const QModelIndex& index,
                                             QAction* lastAction, QAction* extraAction, ThumbnailControlFrame* frame,
                                             const QString& settingId)
{
    contextIndex_ = QPersistentModelIndex(index);
    contextSettingId_ = settingId;
    contextFrame_ = frame;
    menuParent_ = parent;
    // An unselected thumbnail is outlined while its menu is open.
    std::unique_ptr<QGraphicsRectItem> highlight;
    if (frame && index.isValid() && !contextSelected()) {
        const QRectF r = frame->boundingRect();
        // Drawn one unit inside the frame on each side: a frame of 200 by 150 at 0,0 gets a
        // rectangle at 1,1 of 198 by 148. It is a child of the frame and disappears from the scene
        // when the pointer goes out of scope.
        highlight.reset(new QGraphicsRectItem(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2, frame));
        const StyleManager* style = StyleManager::instance();
        const QColor text = style ? style->color(QStringLiteral("Text")) : QColor();
        highlight->setPen(QPen(text.isValid() ? text : QColor(0xd8, 0xd8, 0xd8)));
    }
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("thumbnailContextMenu"));
    // Declared after the menu and so destroyed before it: the keys are back with their owner on
    // every way out of this function.
    BorrowedShortcut borrowed;
    {
        bool borrow = false;
        QAction* deleteEntry = nullptr;
        // Three cases: no item, an item within a multiple selection, or a single item. Without the
        // standalone setting none of these parts is added and the menu holds just the tagging
        // entries and the trailing actions.
        if (standalone_) {
            if (!index.isValid()) {
                const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
                // A view of a collection or a keyword is not one folder, so there is no pasting
                // into it.
                const bool library = filters
                                     && (filters->isSmartCollectionFilter() || filters->isCollectionFilter()
                                         || filters->isKeywordFilter());
                if (!library && copyPaster_)
                    menu.addAction(copyPaster_->pasteAction());
            } else if (isPartOfMultipleSelection(index)) {
                addMultipleSelectionPart(&menu, deleteEntry, borrow);
                fillEditorMenus(true);
            } else {
                addSingleItemPart(&menu, deleteEntry, borrow);
                fillEditorMenus(false);
            }
        }
        // The delete entry takes over the key only if the builder asked for it, the window has
        // such an action and the optional callback does not report the key as taken.
        QAction* owner = borrow ? shortcutAction("deleteSelected") : nullptr;
        if (owner && deleteEntry && !(deleteKeyTaken_ && deleteKeyTaken_()))
            borrowed.borrow(owner, deleteEntry);
    }
    addTaggingPart(&menu);
    if (extraAction) {
        menu.addSeparator();
        menu.addAction(extraAction);
    }
    // An explicit last action replaces the customize entry; the separator is added only if there
    // is something to follow it.
    if (QAction* last = lastAction ? lastAction : customizeControls_) {
        menu.addSeparator();
        menu.addAction(last);
    }
    // An inspector, when set, receives the finished menu in place of running it. The context is
    // still valid during that call.
    if (menuInspector_)
        menuInspector_(&menu, globalPos);
    else
        menu.exec(globalPos);
    // The slot of a chosen entry runs before exec returns, so the context can be cleared here
    // without harm to the handlers. fillEditorMenus connects both menus anew each time; without
    // these disconnects the handlers would pile up, and the third menu opened would start the
    // editor three times.
    editInMenu_->disconnect(this);
    editCopyInMenu_->disconnect(this);
    contextIndex_ = QPersistentModelIndex();
    contextSettingId_.clear();
    contextFrame_ = nullptr;
    menuParent_ = nullptr;
}

bool ThumbnailControlMaster::isAuditioningItem(const QItemSelectionModel* selection) const
{
    // Only a selected item takes part in the preview's audition.
    return auditioning_ && auditioning_() && contextIndex_.isValid() && selection
           && selection->isSelected(contextIndex_);
}

// Fills the menu for a selection of two or more. The model is known to exist, since
// isPartOfMultipleSelection has been true for the item. deleteEntry and borrowDelete are results:
// they stay as they were if the menu gets no delete entry.
void ThumbnailControlMaster::addMultipleSelectionPart(QMenu* menu, QAction*& deleteEntry, bool& borrowDelete)
{
    auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
    const FilterSortSettings* filters = model_->filterSortSettings();
    const bool smart = filters && filters->isSmartCollectionFilter();
    // A smart collection may also report itself as a collection, so it is excluded here. The
    // difference counts: items can be removed from a plain collection, while a smart one gets the
    // delete entry.
    const bool plainCollection = filters && filters->isCollectionFilter() && !smart;
    const bool keyword = filters && filters->isKeywordFilter();
    const bool library = smart || plainCollection || keyword;
    const QModelIndexList selected = selection->selectedIndexes();
    // Two questions about the selection. With two masters and one virtual copy, onlyCopies is
    // false and anyCopy is true: renaming and moving to the trash are offered, but "Edit in..."
    // and the DNG conversion are not.
    bool onlyCopies = true, anyCopy = false;
    for (const QModelIndex& i : selected) {
        const bool copy = i.data(MediaItemsModel::IsVirtualCopyRole).toBool();
        onlyCopies = onlyCopies && copy;
        anyCopy = anyCopy || copy;
    }
    // Jumping to the master and the choice between video and image editors go by the current item,
    // which need not be the one that was clicked.
    const QModelIndex current = selection->currentIndex();
    const bool currentIsCopy = current.data(MediaItemsModel::IsVirtualCopyRole).toBool();
    const bool currentIsVideo = current.data(MediaItemsModel::FileTypeRole).toInt() == VideoPlayer::kVideoFileType;
    const bool auditioning = isAuditioningItem(selection);

    const int count = model_->countTracker() ? model_->countTracker()->numSelected() : selected.size();
    menu->addAction(tr("%1 Images").arg(count))->setEnabled(false);
    menu->addSeparator();
    if (QAction* a = shortcutAction("export"))
        menu->addAction(a);
    menu->addMenu(quickExportSelection_);
    menu->addSeparator();
    bool toSix = library;
    // With nothing but virtual copies selected, the entries that rename, duplicate, copy or cut
    // files are left out. Cutting is also left out in collection and keyword views.
    if (!onlyCopies) {
        if (QAction* a = selection->renameAction())
            menu->addAction(a);
        if (QAction* a = selection->duplicateAction())
            menu->addAction(a);
        if (copyPaster_)
            menu->addAction(copyPaster_->copyAction());
        if (!library && copyPaster_)
            menu->addAction(copyPaster_->cutAction());
    }
    if (!toSix) {
        if (copyPaster_)
            menu->addAction(copyPaster_->pasteAction());
        menu->addSeparator();
        if (QAction* a = shortcutAction("createVirtualCopy"))
            menu->addAction(a);
        // During an audition that includes the clicked item, the entry to start one is replaced by
        // the entry to cancel it.
        menu->addAction(auditioning ? actions_.value(QStringLiteral("cancelAudition")) : shortcutAction("auditionPresets"));
    } else {
        menu->addSeparator();
        if (QAction* a = shortcutAction("createVirtualCopy"))
            menu->addAction(a);
        menu->addAction(auditioning ? actions_.value(QStringLiteral("cancelAudition")) : shortcutAction("auditionPresets"));
        menu->addAction(actions_.value(QStringLiteral("jumpToFolderSelection")));
    }
    if (currentIsCopy)
        menu->addAction(actions_.value(QStringLiteral("jumpToMasterSelection")));
    if (QAction* a = selection->showInShellAction())
        menu->addAction(a);
    // In a plain collection the menu offers removal from the collection in place of deletion. In a
    // keyword view both are offered, as the keyword test below is separate.
    if (!plainCollection) {
        deleteEntry = actions_.value(onlyCopies ? QStringLiteral("deleteCopies") : QStringLiteral("trashSelection"));
        menu->addAction(deleteEntry);
        borrowDelete = true;
    }
    menu->addSeparator();
    if (plainCollection)
        menu->addAction(actions_.value(QStringLiteral("removeFromCollectionSelection")));
    if (keyword)
        menu->addAction(actions_.value(QStringLiteral("removeKeywordSelection")));
    if (QAction* a = shortcutAction("addToQuickCollection"))
        menu->addAction(a);
    menu->addMenu(addToCollectionSelection_);
    if (editors_) {
        // A video is edited with the one program the video player names, and the entry is missing
        // if that path is empty. Images get the submenus with the list of editors; the one for
        // originals requires that no virtual copy is selected.
        if (currentIsVideo) {
            if (videoPlayer_ && !videoPlayer_->editorPath().isEmpty()) {
                menu->addSeparator();
                if (QAction* a = shortcutAction("editExternalEditor"))
                    menu->addAction(a);
            }
        } else {
            menu->addSeparator();
            if (!anyCopy)
                menu->addMenu(editInMenu_);
            menu->addMenu(editCopyInMenu_);
        }
    }
    if (!anyCopy && !currentIsVideo)
        if (QAction* a = selection->convertToDNGAction())
            menu->addAction(a);
}

// Fills the menu for one item, which may lie outside the selection. The results in deleteEntry and
// borrowDelete work as in addMultipleSelectionPart.
void ThumbnailControlMaster::addSingleItemPart(QMenu* menu, QAction*& deleteEntry, bool& borrowDelete)
{
    auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
    const FilterSortSettings* filters = model_->filterSortSettings();
    const bool smart = filters && filters->isSmartCollectionFilter();
    const bool plainCollection = filters && filters->isCollectionFilter() && !smart;
    const bool keyword = filters && filters->isKeywordFilter();
    const bool library = smart || plainCollection || keyword;
    const QModelIndex index = contextIndex_;
    // Decides between two sets of actions. The window's shortcut actions are used for the current
    // item and show their keys in the menu; for any other item they would hit the wrong thumbnail,
    // so this object's own actions, which work on the stored context, take their place.
    const bool isCurrent = index == selection->currentIndex();
    const bool isCopy = index.data(MediaItemsModel::IsVirtualCopyRole).toBool();
    const bool isVideo = index.data(MediaItemsModel::FileTypeRole).toInt() == VideoPlayer::kVideoFileType;
    const bool auditioning = isAuditioningItem(selection);
    // Returns the window's action if it is wanted and exists, otherwise this object's own one
    // under the second key. A missing shortcut action thus costs the entry its key but not its
    // function.
    const auto pick = [this](bool useShortcut, const char* identifier, const char* own) {
        QAction* a = useShortcut ? shortcutAction(identifier) : nullptr;
        return a ? a : actions_.value(QLatin1String(own));
    };

    QString title = index.data(MediaItemsModel::sortRole(MediaItemsModel::FileNameRole)).toString();
    if (title.isEmpty())
        title = index.data(MediaItemsModel::FileNameRole).toString();
    model_->appendCopyName(index, title);
    // The file's name as it stands: an "&" in it is no accelerator.
    menu->addAction(MenuText::literal(title))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(pick(isCurrent, "export", "export"));
    menu->addMenu(quickExportItem_);
    menu->addSeparator();
    menu->addAction(actions_.value(QStringLiteral("rename")));
    if (isCurrent) {
        if (QAction* a = shortcutAction("rename"))
            menu->addAction(a);
    }
    if (!isCopy) {
        if (isCurrent) {
            if (QAction* a = shortcutAction("duplicate"))
                menu->addAction(a);
        } else {
            menu->addAction(actions_.value(QStringLiteral("bulkRename")));
            menu->addAction(actions_.value(QStringLiteral("duplicate")));
        }
        // The current item's entries are the copy-paster's, with their keys.
        if (!isCurrent)
            menu->addAction(actions_.value(QStringLiteral("copyFile")));
        else if (copyPaster_)
            menu->addAction(copyPaster_->copyAction());
        // Cutting is offered outside collection and keyword views only: from the own action for an
        // item that is not current, from the copy-paster for the current one.
        if (!library && !isCurrent)
            menu->addAction(actions_.value(QStringLiteral("cutFile")));
        else if (!library && copyPaster_)
            menu->addAction(copyPaster_->cutAction());
    }
    // With a setting id in the context the own action is needed even for the current item, because
    // only onCreateVirtualCopySingle passes that id on.
    QAction* virtualCopy = pick(isCurrent && contextSettingId_.isEmpty(), "createVirtualCopy", "createVirtualCopy");
    QAction* auditionEntry = auditioning ? actions_.value(QStringLiteral("cancelAudition"))
                                         : pick(isCurrent, "auditionPresets", "audition");
    if (!library) {
        if (copyPaster_)
            menu->addAction(copyPaster_->pasteAction());
        menu->addSeparator();
        menu->addAction(virtualCopy);
        menu->addAction(auditionEntry);
    } else {
        menu->addSeparator();
        menu->addAction(virtualCopy);
        menu->addAction(auditionEntry);
        menu->addAction(actions_.value(QStringLiteral("jumpToFolder")));
    }
    if (isCopy)
        menu->addAction(actions_.value(QStringLiteral("jumpToMaster")));
    menu->addAction(isCurrent && selection->showInShellAction() ? selection->showInShellAction()
                                                                : actions_.value(QStringLiteral("reveal")));
    if (!plainCollection) {
        deleteEntry = actions_.value(isCopy ? QStringLiteral("deleteCopy") : QStringLiteral("trash"));
        menu->addAction(deleteEntry);
        // The delete key is shown only on the current item's entry. For another item the key stays
        // with its usual owner.
        borrowDelete = isCurrent;
    }
    menu->addSeparator();
    if (plainCollection)
        menu->addAction(actions_.value(QStringLiteral("removeFromCollection")));
    if (keyword)
        menu->addAction(actions_.value(QStringLiteral("removeKeyword")));
    menu->addAction(pick(isCurrent, "addToQuickCollection", "addToQuickCollection"));
    menu->addMenu(addToCollectionItem_);
    if (editors_) {
        if (!isVideo) {
            menu->addSeparator();
            if (!isCopy)
                menu->addMenu(editInMenu_);
            menu->addMenu(editCopyInMenu_);
        } else if (videoPlayer_ && !videoPlayer_->editorPath().isEmpty()) {
            menu->addSeparator();
            QAction* a = isCurrent ? shortcutAction("editExternalEditor") : nullptr;
            menu->addAction(a ? a : actions_.value(QStringLiteral("editVideo")));
        }
    }
    if (!isCopy && !isVideo)
        menu->addAction(isCurrent && selection->convertToDNGAction() ? selection->convertToDNGAction()
                                                                     : actions_.value(QStringLiteral("convert")));
}

// Rebuilds both editor menus from the present list. The row goes into each action's data and is
// all that the handlers get, so the list must keep its order while the menu is open. The
// connections last until showContextMenu drops them after the menu has closed.
void ThumbnailControlMaster::fillEditorMenus(bool multiple)
{
    editInMenu_->clear();
    editCopyInMenu_->clear();
    if (!editors_)
        return;
    for (int row = 0; row < editors_->rowCount(); ++row) {
        // A user's "&" is shown, not taken for a mnemonic.
        const QString name = QString(editors_->name(row)).replace(QLatin1Char('&'), QStringLiteral("&&"));
        editInMenu_->addAction(name)->setData(row);
        editCopyInMenu_->addAction(name)->setData(row);
    }
    // The flag is captured for this one opening. With several items, or without a clicked item,
    // the originals of the selection are edited; otherwise only the clicked one.
    connect(editInMenu_, &QMenu::triggered, this, [this, multiple](QAction* a) {
        if (multiple || !contextIndex_.isValid())
            editSelectedOriginals(a->data().toInt());
        else
            editContextItem(a->data().toInt());
    });
    connect(editCopyInMenu_, &QMenu::triggered, this, [this](QAction* a) { editSelectedCopies(a->data().toInt()); });
    // Editing originals stays possible during a file operation, creating copies does not. The
    // second line repeats the rule from updateFileActionsEnabled.
    editInMenu_->setEnabled(editors_->rowCount() > 0);
    editCopyInMenu_->setEnabled(editors_->rowCount() > 0 && !fileOperationInProgress_);
}

// Adds flag, rating, color label, transform and matching entries, provided there is a clicked item
// and the view's filter settings allow tagging. This part does not depend on the standalone
// setting.
void ThumbnailControlMaster::addTaggingPart(QMenu* menu)
{
    const FilterSortSettings* filters = model_ ? model_->filterSortSettings() : nullptr;
    if (!contextIndex_.isValid() || !filters || !filters->thumbnailTaggingAllowed())
        return;
    updateTagActionChecks();
    menu->addSeparator();
    // The submenus made here belong to the menu and go with it. The actions in them belong to this
    // object and are reused the next time.
    menu->addMenu(tr("Set Flag"))->addActions(flagActions_);
    menu->addMenu(tr("Set Rating"))->addActions(ratingActions_);
    menu->addMenu(tr("Set Color Label"))->addActions(colorLabelActions_);
    QMenu* transform = menu->addMenu(tr("Transform"));
    // For a selected thumbnail the window's actions transform the selection. For any other, the
    // own actions send a signal that carries just the clicked item.
    if (contextSelected()) {
        for (const char* id : {"rotateLeft", "rotateRight", "flipHorizontal", "flipVertical"})
            if (QAction* a = shortcutAction(id))
                transform->addAction(a);
    } else {
        for (const char* key : {"rotateLeft", "rotateRight", "flipHorizontal", "flipVertical"})
            transform->addAction(actions_.value(QLatin1String(key)));
    }
    menu->addSeparator();
    auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
    // In a multiple selection the selection model supplies its own matching actions. For a single
    // item the actions made in setModel compare with the clicked thumbnail, and deselecting is
    // offered as well.
    if (isPartOfMultipleSelection(contextIndex_)) {
        menu->addMenu(tr("Select Matching"))->addActions(selection->selectMatchingActions());
    } else {
        menu->addMenu(tr("Select Matching"))->addActions(selectMatching_);
        menu->addMenu(tr("Deselect Matching"))->addActions(deselectMatching_);
    }
    menu->addMenu(tr("Match Times By"))->addActions(selection->selectByActions());
}

// Puts the check marks on the values of the clicked item. A rating of 3 checks the entry at
// position 3, the fourth, as the list starts with 0. setChecked does not emit triggered, so no tag
// is written by this, and the exclusive groups clear the former marks.
void ThumbnailControlMaster::updateTagActionChecks()
{
    const int flag = contextIndex_.data(MediaItemsModel::PickFlagRole).toInt();
    if (flag >= 0 && flag < flagActions_.size())
        flagActions_.at(flag)->setChecked(true);
    const int rating = contextIndex_.data(MediaItemsModel::StarRatingRole).toInt();
    if (rating >= 0 && rating <= 5)
        ratingActions_.at(rating)->setChecked(true);
    colorLabelActions_
        .at(ColorLabelPicker::colorLabelFromString(contextIndex_.data(MediaItemsModel::ColorLabelRole).toString()))
        ->setChecked(true);
}

// Describes a menu as a list of texts, one per entry and without descending into submenus. A menu
// with "Copy File", a separator and the submenu "Set Flag" gives "Copy File", "-" and "Set Flag
// >".
QStringList ThumbnailControlMaster::actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            texts << QStringLiteral("-");
        else if (a->menu())
            texts << a->text() + QStringLiteral(" >");
        else
            texts << a->text();
    }
    return texts;
}

// --- item and selection handlers ---

void ThumbnailControlMaster::serveView(ThumbnailGroupView* view)
{
    // To be called once per view: Qt does not merge repeated connections, so after a second call
    // for the same view each rotation would be carried out twice.
    view->setFramePool(this, this);
    connect(this, &ThumbnailControlMaster::rotateLeft, view, &ThumbnailGroupView::onRotateModelIndexLeft);
    connect(this, &ThumbnailControlMaster::rotateRight, view, &ThumbnailGroupView::onRotateModelIndexRight);
    connect(this, &ThumbnailControlMaster::flipHorizontal, view, &ThumbnailGroupView::onFlipModelIndexHorizontal);
    connect(this, &ThumbnailControlMaster::flipVertical, view, &ThumbnailGroupView::onFlipModelIndexVertical);
}

// Sends one of this object's signals with the clicked item, or nothing if that item is invalid,
// for instance because its row was removed while the menu was open.
void ThumbnailControlMaster::emitForContext(void (ThumbnailControlMaster::*signal)(QModelIndex))
{
    if (contextIndex_.isValid())
        emit(this->*signal)(contextIndex_);
}

// Common path of the three tagging slots. The value is in the data of the action that sent the
// signal, so this works only when reached through a signal; on a direct call sender() is null and
// nothing happens.
void ThumbnailControlMaster::tagFromMenu(bool (MediaItemsSelectionModel::*many)(int, bool),
                                         bool (MediaItemsSelectionModel::*one)(const QModelIndex&, int))
{
    auto* a = qobject_cast<QAction*>(sender());
    if (!a || !model_ || !contextIndex_.isValid())
        return;
    auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
    // A selected thumbnail tags the selection; any other only itself.
    if (contextSelected())
        (selection->*many)(a->data().toInt(), true);
    else
        (selection->*one)(QModelIndex(contextIndex_), a->data().toInt());
}

void ThumbnailControlMaster::onSetFlag()
{
    // The same name is passed twice, but the parameter types of tagFromMenu pick two different
    // overloads: the one for the selection and the one for a single index. The rating and color
    // label slots below do the same.
    tagFromMenu(&MediaItemsSelectionModel::setFlagState, &MediaItemsSelectionModel::setFlagState);
}

void ThumbnailControlMaster::onSetRating()
{
    tagFromMenu(&MediaItemsSelectionModel::setStarRating, &MediaItemsSelectionModel::setStarRating);
}

void ThumbnailControlMaster::onSetColorLabel()
{
    tagFromMenu(&MediaItemsSelectionModel::setColorLabel, &MediaItemsSelectionModel::setColorLabel);
}

// Reads the clicked item's value for the role in the sending action and has the selection model
// select or deselect by it. If the clicked thumbnail has four stars and the rating field is
// chosen, the value handed over is 4.
void ThumbnailControlMaster::matchFromMenu(bool select)
{
    auto* a = qobject_cast<QAction*>(sender());
    if (!a || !model_ || !contextIndex_.isValid())
        return;
    auto* selection = static_cast<MediaItemsSelectionModel*>(model_->selectionModel());
    const int role = a->data().toInt();
    QVariant value = contextIndex_.data(role);
    // Times match to the chosen unit ("Match Times By").
    if (value.type() == QVariant::DateTime)
        value = selection->truncateToSelectByUnit(value.toDateTime());
    if (select)
        selection->selectIf(role, value);
    else
        selection->deselectIf(role, value);
}

void ThumbnailControlMaster::onSelectMatchingSingle()
{
    matchFromMenu(true);
}

void ThumbnailControlMaster::onDeselectMatchingSingle()
{
    matchFromMenu(false);
}

// Goes by the selection's current item, not by the clicked one, unlike onJumpToFolderSingle.
void ThumbnailControlMaster::onJumpToFolderSelected()
{
    const QModelIndex current = model_ ? model_->selectionModel()->currentIndex() : QModelIndex();
    if (current.isValid())
        emit jumpToFolder(current);
}

void ThumbnailControlMaster::onJumpToMasterSelected()
{
    const QModelIndex current = model_ ? model_->selectionModel()->currentIndex() : QModelIndex();
    if (current.isValid())
        emit jumpToMaster(current);
}

void ThumbnailControlMaster::onDeleteSelectedFiles()
{
    if (model_)
        model_->moveSelectedToTrash(true);
}

void ThumbnailControlMaster::onDeleteSelectedVirtualCopies()
{
    if (model_)
        model_->deleteSelectedVirtualCopies();
}

void ThumbnailControlMaster::onExportSingle()
{
    if (!exporter_ || !contextIndex_.isValid())
        return;
    // The conversion gives a null pointer if the role holds no media item, hence the test before
    // the export.
    const MediaItemPtr item = contextIndex_.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (item)
        exporter_->exportItems({item}, false);
}

void ThumbnailControlMaster::onBulkRenameSingle()
{
    if (model_ && contextIndex_.isValid())
        model_->renameItem(contextIndex_);
}

void ThumbnailControlMaster::onDuplicateSingle()
{
    if (model_ && contextIndex_.isValid())
        model_->duplicateItem(contextIndex_);
}

void ThumbnailControlMaster::onMarkForCopySingle()
{
    // The flag tells the two apart: false marks the file for copying, true, as in the next slot,
    // for cutting. The list has just the clicked item, whatever else is selected.
    if (copyPaster_ && contextIndex_.isValid())
        copyPaster_->markFiles(QModelIndexList{contextIndex_}, false);
}

void ThumbnailControlMaster::onMarkForCutSingle()
{
    if (copyPaster_ && contextIndex_.isValid())
        copyPaster_->markFiles(QModelIndexList{contextIndex_}, true);
}

void ThumbnailControlMaster::onJumpToFolderSingle()
{
    emitForContext(&ThumbnailControlMaster::jumpToFolder);
}

void ThumbnailControlMaster::onJumpToMasterSingle()
{
    emitForContext(&ThumbnailControlMaster::jumpToMaster);
}

void ThumbnailControlMaster::onAuditionSingle()
{
    emitForContext(&ThumbnailControlMaster::audition);
}

void ThumbnailControlMaster::onDeleteSingleFile()
{
    if (model_ && contextIndex_.isValid())
        model_->moveItemToTrash(contextIndex_);
}

void ThumbnailControlMaster::onDeleteSingleVirtualCopy()
{
    if (model_ && contextIndex_.isValid())
        model_->deleteVirtualCopy(contextIndex_);
}

void ThumbnailControlMaster::onShowInShellSingle()
{
    if (contextIndex_.isValid())
        showInShell({filePathOf(contextIndex_)});
}

void ThumbnailControlMaster::onConvertToDNGSingle()
{
    // The same signal is sent by a frame's own convert button for an unselected thumbnail, so both
    // ways meet in the same receivers.
    emitForContext(&ThumbnailControlMaster::convertToDNG);
}

// With a setting id in the context the request goes out as a signal together with that id; without
// one the model creates the copy directly.
void ThumbnailControlMaster::onCreateVirtualCopySingle()
{
    if (!model_ || !contextIndex_.isValid())
        return;
    if (!contextSettingId_.isEmpty())
        emit createVirtualCopy(contextIndex_, contextSettingId_);
    else
        model_->createVirtualCopy(contextIndex_, true);
}

void ThumbnailControlMaster::onRotateLeft()
{
    // This and the three slots below only send a signal; the work is done by the views that
    // serveView has connected.
    emitForContext(&ThumbnailControlMaster::rotateLeft);
}

void ThumbnailControlMaster::onRotateRight()
{
    emitForContext(&ThumbnailControlMaster::rotateRight);
}

void ThumbnailControlMaster::onFlipHorizontal()
{
    emitForContext(&ThumbnailControlMaster::flipHorizontal);
}

void ThumbnailControlMaster::onFlipVertical()
{
    emitForContext(&ThumbnailControlMaster::flipVertical);
}
