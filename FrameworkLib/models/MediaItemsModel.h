#pragma once

#include "AbstractMediaItemHandler.h"
#include "DisplayParams.h"
#include "MediaFileOperations.h"
#include "MediaItem.h"
#include "MediaList.h"
#include "UniPath.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QModelIndexList>
#include <QSet>
#include <QUuid>
#include <QVariant>
#include <QVector>

#include <functional>

class DestinationPresetManager;
class FileNamingPresetManager;
class QWidget;
class FilterSortSettings;
class MediaItemsCountTracker;
class MediaItemsPool;
class MediaParams;
class PartialPreset;
class MediaParamsHistory;
class MediaItemsSelectionModel;
class MediaItemsUndoable;
class Undoable;
class QItemSelectionModel;

// The browser's item models over media items of the catalog. This base
// answers data, flags and setData by role for every subclass, writes item
// values through the item updater (so every other handler hears of them),
// keeps the preview's display parameters for the current item, records the
// undo steps of catalog changes (undoableChanged) and turns the pool's
// answers into calls of its own virtual operations, which the subclasses
// fill in with rows. It owns its filter and sort settings, its pool client
// ("MediaItems_Pool"), its selection model and its count tracker.
//
// Main thread only. Item notices that arrive on another thread are handed
// to the model's thread and announced there as changes of every role.
class MediaItemsModel : public QAbstractItemModel, public MediaItemHandler<2>
{
    Q_OBJECT

public:
    // The item-data roles of every media items model. The second names of a
    // few roles are the ones the edit models were written against.
    enum MediaItemCustomRole : int {
        MediaItemRole = 257,
        FileNameRole = 258,
        FilePathRole = 259,
        PathRole = 260,
        FileExtensionRole = 261,
        FileSizeRole = 262,
        CopyNameRole = 263,
        TitleRole = 264,
        DescriptionRole = 265,
        OrientedSizeRole = 266,
        DimensionsRole = 267,
        CameraMakeRole = 268,
        CameraModelRole = 269,
        LensNameRole = 270,
        FocalLength35mmRole = 271,
        FocalLengthRole = 272,
        OrientationRole = 273,
        CopyrightStringRole = 274,
        ContactNameRole = 275,
        ContactAddressRole = 276,
        ContactEMailRole = 277,
        StarRatingRole = 278,
        ColorLabelRole = 279,
        PickFlagRole = 280,
        CaptureTimeRole = 281,
        StoredCaptureTimeRole = 282,
        ExposureTimeRole = 283,
        ISORole = 284,
        FStopRole = 285,
        CameraSerialRole = 286,
        CameraProfileChecksumRole = 287,
        EditTimeRole = 288,
        OverallValidityRole = 289,
        FileValidityRole = 290,
        SidecarValidityRole = 291,
        FileTypeRole = 292,
        VirtualPathsRole = 293,
        KeywordsRole = 294,
        CollectionsRole = 295,
        IsVirtualCopyRole = 296,
        HasEditsRole = 297,
        SupportsReferencePairRole = 298,
        ReferencePairKindRole = 299,
        ReferencePairRole = 300,
        FocusDistanceRole = 301,
        FlashRole = 302,
        FlashFiredRole = 303,
        FlashReturnRole = 304,
        FlashModeRole = 305,
        FlashFunctionRole = 306,
        FlashRedEyeRole = 307,
        BrightnessRole = 308,
        CamNeutralRole = 309,
        RenderParamsMode1Role = 310,
        ReplaceParamsRole = RenderParamsMode1Role,      // write: the edit replaces the item's
        RenderParamsMode2Role = 311,
        ReplaceKeepingCropRole = RenderParamsMode2Role, // write: replaces, keeping the crop
        CropAspectRole = 312,
        CropRotationRole = 313,
        CropTransformRole = 314,
        RenderParamsRole = 315,
        MediaParamsRole = RenderParamsRole,             // read: the current edit; write: merged from the first layer
        RenderParamsMode3Role = 316,
        MergeFromCurrentLayerRole = RenderParamsMode3Role,
        RenderParamsMode4Role = 317,
        MergeAsNewLayersRole = RenderParamsMode4Role,
        EditHistoryRole = 318,
        HistoryRole = EditHistoryRole,
        HistoryStepRole = 319,
        HistoryIndexRole = HistoryStepRole,
        ItemFilledRole = 320,
        FilePathTextRole = 321,
        FileNameTextRole = 322,
        PathTextRole = 323,
        FileSizeTextRole = 324,
        DisplayParamsRole = 325,
        DisplayModeRole = 326,
        LayerToShowRole = 327,
        ItemToShowRole = 328,
        ShowsLayerMaskRole = 329,
        LayerMaskModeRole = ShowsLayerMaskRole,
        ShowsMode8000Role = 330,
        CurrentLayerRole = 331,
        CurrentLayerQuietRole = 357,
        SynchronizedLayerRole = CurrentLayerQuietRole,  // write: as CurrentLayerRole, without the edit time
    };
    Q_ENUM(MediaItemCustomRole)

    // The display mode that shows a layer's mask.
    static constexpr int LayerMaskDisplayMode = 64;

    // trackAllMediaItems 1: the model also follows items that other handlers
    // add to or remove from the pool; 0: new items reach it only through the
    // pool client's mediaItemAdded.
    explicit MediaItemsModel(QObject* parent = nullptr);
    MediaItemsModel(int trackAllMediaItems, QObject* parent);
    ~MediaItemsModel() override;

    FilterSortSettings* filterSortSettings() const { return m_filterSortSettings; }
    MediaItemsPool* pool() const { return m_pool; }
    // The item selection: the current image and the selected images.
    virtual QItemSelectionModel* selectionModel() const;
    MediaItemsCountTracker* countTracker() const { return m_countTracker; }
    // The model's participant in the catalog undo; the main window registers
    // it with the undoer.
    Undoable* undoable() const;
    MediaItemsUndoable* mediaItemsUndoable() const { return m_undoable; }
    // The id the undo steps of this model's catalog changes are recorded under.
    QUuid undoableId() const;

    // --- the seam every subclass fills ---
    virtual QModelIndex indexForFlatRow(int position) const = 0;
    virtual int positionOf(const QModelIndex& index) const { return index.row(); }
    virtual bool isGrouped() const { return false; }
    // True during the reset that puts a source's first visit into the
    // default order: the same items, newly ordered.
    virtual bool isReorderingForDefault() const { return false; }
    virtual int mediaItemCount() const = 0;
    virtual int flatRowOfGroup(const QModelIndex&) const { return 0; }
    virtual QModelIndex indexForUuid(const QUuid& id) const = 0;
    virtual QModelIndex indexForMediaItem(const MediaItemPtr& item) const = 0;
    virtual bool isMediaItemIndex(const QModelIndex& index) const { return index.parent().isValid(); }
    // The item of a row; a new empty item (null id) for an index without one.
    virtual MediaItemPtr mediaItem(const QModelIndex& index) const = 0;
    // The row that holds this very item object.
    virtual QModelIndex indexOfMediaItem(const MediaItemPtr& item) const = 0;
    virtual void onOtherHandlerItemsChanged(int origin, const MediaList& items, int change);
    virtual void onOwnItemsChanged(const MediaList& items, int change);
    // Rebuilds the rows; runs between beginResetModel and endResetModel.
    virtual void reload() = 0;
    virtual void addMoreMediaItems(const VirtualPath& path, const MediaList& items, bool more) = 0;
    virtual void addMediaItems(const MediaList& items) = 0;
    virtual void removeMediaItems(const MediaList& items) = 0;
    virtual void applySearchResults(const UniPath& path, const QSet<QUuid>& ids);
    virtual void addFilteredInMediaItems(const UniPath& path, const QString& folder, const MediaList& items,
                                         const QVariant& data);
    virtual void removeFilteredOutMediaItems(const UniPath& path, const QString& folder, const MediaList& items,
                                             const QVariant& data);
    virtual bool acceptsItemsWatcher(QObject*) const { return true; }

    // --- QAbstractItemModel ---
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- roles (no model state) ---
    static QString roleDisplayName(int role);
    static QString roleKey(int role);
    static bool rolesAffectImage(const QVector<int>& roles);
    static bool rolesAffectRatingFlagLabel(const QVector<int>& roles);
    static int sortRole(int role);
    // The property a role reads and writes; MPR_FileName for roles without one.
    static int propertyForRole(int role);
    // The role of a property; 0 when it has none.
    static int roleForProperty(int property);
    // Whether a successful write of the role stamps the edit time.
    static bool roleStampsEditTime(int role);

    // --- display texts ---
    QString displayText(const QModelIndex& index, int role, bool longDateFormat, bool rich) const;
    // A capture or edit time as the rows and overlays show it.
    QString dateTimeText(const QDateTime& time, bool longDateFormat) const;
    // A capture time on the camera's clock: at the offset (seconds east of
    // UTC) with the offset named, or, without one, in this computer's zone
    // with no zone named.
    QString captureTimeText(const QDateTime& time, const QVariant& offset, bool longDateFormat) const;
    QString toolTip(const QModelIndex& index) const;
    QString toolTipFor(const QModelIndex& index, const QList<int>& roles, bool rich) const;
    void appendCopyName(const QModelIndex& index, QString& text) const;
    const QList<int>& toolTipRoles() const { return m_toolTipRoles; }
    const QList<int>& compactInfoRoles() const { return m_compactInfoRoles; }
    QList<int>& summaryFieldRoles() { return m_summaryFieldRoles; }
    QList<int>& defaultSummaryFieldRoles() { return m_defaultSummaryFieldRoles; }
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // --- display parameters of the current item ---
    static QVariant displayParamValue(const DisplayParams& params, int role);
    // The value for the current item.
    virtual QVariant displayParamValue(int role) const;
    // Sets the display mode, layer or item to show (326, 327, 328); true when
    // it changed, and then dataChanged follows for a valid index.
    virtual bool setDisplayParam(const QModelIndex& index, const QVariant& value, int role);
    DisplayParams displayParamsFor(const MediaItemPtr& item) const;
    DisplayParams displayParamsAt(const QModelIndex& index) const;
    const DisplayParams& displayParams() const { return m_displayParams; }
    void emitDataChangedRestoringLayer(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       QVector<int> roles);
    // How the subclasses announce changed rows: while an undo or redo
    // writes the items back, the current item's row gets back the layer it
    // showed in the same announcement.
    void announceRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    // --- edits of several items ---
    static QModelIndex firstItemIndex(const QAbstractItemModel* model);
    bool setItemData(const MediaItemPtr& item, const QVariant& value, int role);
    bool setSelectedData(const QVariant& value, int role);
    bool setIndexesData(const QModelIndexList& indexes, const QVariant& value, int role);
    bool areIndexesEditable(const QModelIndexList& indexes) const;
    void setSelectedParamValue(int key, const QVariant& value);
    void setSelectedParamValues(const QList<QPair<int, QVariant>>& pairs);
    bool setItemsProperty(const QModelIndexList& indexes, const QList<QVariant>& values, int role);
    void setItemsRenderParams(const MediaList& items, const QVariant& description, bool force);
    // Writes the preset's values into each item's edit (marked "SEmo") and
    // records one history step named after the preset.
    void applyPartialPreset(const QModelIndexList& indexes, const PartialPreset* preset);
    // Records one history step on each item behind the indexes (an undo step).
    virtual void setRenderParamsAt(const QModelIndexList& indexes, const QVariant& description, bool force);
    void setHistoryMaxLines(int lines) { m_historyMaxLines = lines; }
    int historyMaxLines() const { return m_historyMaxLines; }
    bool undoableChangeSuppressed() const { return m_undoableChangeSuppressed; }
    void setUndoableChangeSuppressed(bool suppressed) { m_undoableChangeSuppressed = suppressed; }

    // Many-item writers: each sends one changing notice per item, stores the
    // values and sends one updated notice for all; returns the changed items.
    MediaList writeItemsData(const MediaList& items, const QVariant& value, int role);
    MediaList writeItemsProperty(const MediaList& items, int property, const QVariant& value);
    MediaList writeItemsParams(const MediaList& items, const MediaParams& params, int mode);
    MediaList writeItemsParamValue(const MediaList& items, int key, const QVariant& value);
    MediaList setItemsParamValues(const MediaList& items, const QVector<int>& keys, const QVector<QVariant>& values);
    // Sets the edit's own values `values` holds, and those each of its layers
    // holds in the same layer of the item's edit (layers the edit lacks are
    // skipped). The item when it changed.
    MediaList writeItemLayerValues(const MediaItemPtr& item, const MediaParams& values);
    MediaList writeItemsAttribute(const MediaList& items, int attribute, const QVariant& value);

    // --- change roles ---
    static QVector<int> rolesForPropertyChange(int property, const MediaItemPtr& item, const QVariant& value);
    static QVector<int> rolesForItemsPropertyChange(int property, const MediaList& items, const QVariant& value);
    static QVector<int> rolesForItemsPropertyValuesChange(int property, const MediaList& items,
                                                          const QList<QVariant>& values);
    static QSet<int> rolesForParamsChange(const MediaParams& current, const MediaParams& next);
    static QVector<int> rolesForItemsParamsChange(const MediaList& items, const MediaParams& params);
    static QVector<int> rolesForParamKeys(const QVector<int>& keys);
    // The roles of one changing notice of the handler list: a new edit
    // (MPR_RenderParams) as rolesForParamsChange, any other property as
    // rolesForPropertyChange.
    static QVector<int> rolesForNotice(const MediaItemPtr& item, int property, const QVariant& value);

    // --- items ---
    MediaList selectedMediaItems() const;
    MediaList mediaItemsForIndexes(const QModelIndexList& indexes) const;
    void setTotalMediaItemsCount(int count);
    int totalMediaItemsCount() const { return m_totalMediaItemsCount; }
    void resetModel();
    void startSearch(const UniPath& scope);
    void clearSearch();
    void setItemsWatcher(QObject* watcher);
    bool hasUnsavedChanges() const;
    // Asks the shared pool to hand its unsaved changes to the catalog now,
    // without waiting for them.
    void writeUnsavedChanges() const;
    static QString fileOperationVerbText(int operation);

    // --- questions and refusals ---
    // A message box to show: kind 0 information, 1 warning, 2 question;
    // the texts of its buttons and the index of the default one.
    struct MessageRequest
    {
        int kind;
        QString title;
        QString text;
        QStringList buttons;
        int defaultButton;
        // The role of each button (QMessageBox::ButtonRole); accepting
        // when missing.
        QList<int> roles = {};
    };
    // Answers a request with the index of the button clicked (-1: closed).
    using MessageAsker = std::function<int(const MessageRequest&)>;
    // Without an asker of its own the model asks the program's (installed
    // by the main window), and without that runs a modal QMessageBox.
    void setMessageAsker(MessageAsker asker);
    static void setProgramMessageAsker(MessageAsker asker);
    // The request as a modal message box over the parent.
    static int runMessageBox(const MessageRequest& request, QWidget* parent);
    // Shows a tip of the main window by its identifier; installed by the
    // main window (none: the tip is only logged).
    using TipShower = std::function<void(const QString& tip)>;
    static void setTipShower(TipShower shower);
    static TipShower tipShower();

    // --- file operations (the file manager follows the signals) ---
    static bool removalOrderLess(const QModelIndex& a, const QModelIndex& b);
    static MediaList masterItems(const MediaList& items);
    // The masters of the items a file operation (verb: 0 move, 1 copy, 2
    // rename, 3 duplicate) is asked for: virtual copies share their
    // master's file, so only masters go. With none the user is told so;
    // with some left out, a tip says why.
    MediaList mastersOf(const MediaList& items, int verb) const;
    bool renameItemFile(const QModelIndex& index, const QString& newName);
    void renameItem(const QModelIndex& index);
    void duplicateItem(const QModelIndex& index);
    // Copies and moves to a folder: true when masters were handed on
    // (mediaFilesAboutToChange, then copyItemsToDir).
    bool moveItemToDir(const QModelIndex& index, const QString& destination);
    bool copyItemToDir(const QModelIndex& index, const QString& destination);
    bool moveIndexesToDir(const QModelIndexList& indexes, const QString& destination);
    bool copyIndexesToDir(const QModelIndexList& indexes, const QString& destination);
    bool moveSelectedToDir(const QString& destination);
    bool copySelectedToDir(const QString& destination);
    // Whether a file manager follows the file-operation signals (the main
    // window connects one in launches that may change the user's files).
    bool hasFileManager() const;
    void renameSelectedItems();
    void duplicateSelectedItems();
    bool pasteFiles(const QStringList& paths, const QString& destination, bool move);
    void moveItemToTrash(const QModelIndex& index);
    bool moveSelectedToTrash(bool confirm);
    bool deleteSelectedItems(bool confirm);
    MediaItemPtr createVirtualCopy(const QModelIndex& index, bool select);
    bool createVirtualCopies(const QModelIndexList& indexes);
    bool deleteVirtualCopy(const QModelIndex& index);
    bool deleteSelectedVirtualCopies();
    void setFileNamingPresetManager(FileNamingPresetManager* manager) { m_fileNamingPresetManager = manager; }
    void setDestinationPresetManager(DestinationPresetManager* manager) { m_destinationPresetManager = manager; }
    // The model's own file operations; without them the program's, which
    // the main window installs from the file manager's library.
    void setFileOperations(const MediaFileOperations& operations);
    static void setProgramFileOperations(const MediaFileOperations& operations);

signals:
    void mediaFileAboutToChange(MediaItemPtr mi);
    void mediaFilesAboutToChange(MediaList mis);
    void totalMediaItemsCountChanged();
    void searchStarted();
    void searchEnded();
    void displayParamsChanged(DisplayParams displayParams);
    void duplicateSingleItem(MediaItemPtr mi);
    void copyItemsToDir(MediaList mis, QString dst, bool move);
    void deleteItemFiles(MediaList mis);
    void duplicateItems(MediaList mis);
    void renameItems(MediaList mis, FileNamingPresetManager* fnpm, DestinationPresetManager* dpm);
    void undoableChanged(QUuid id);

public slots:
    // Before the undo model applies a step: the layer shown that the step
    // recorded (its external state's first field).
    void onAboutToUndoRedo(int recordedLayerToShow);
    void onUndoneRedone();
    // Before the undo model records a step: the layer to remember with it.
    int layerToShowForUndoStep() const;
    void onUndoableStateAboutToChange(int layerToShow);
    void onUndoableStateChanged();

protected:
    // Writes one item value as this model through the updater, which tells
    // every handler, this model included, and stores the value. Returns the
    // previous value.
    QVariant changeItemProperty(const MediaItemPtr& item, int property, const QVariant& value);
    void changeItemProperties(const MediaItemPtr& item, const QVector<int>& properties,
                              const QVector<QVariant>& values);
    // Every role of the rows of these items changed (a notice from another
    // thread, once it reached this one).
    virtual void itemsChangedElsewhere(const MediaList& items);
    bool onModelThread() const;
    // The pool's removal of virtual copies; the copies it removed.
    virtual MediaList removeVirtualCopiesFromPool(const MediaList& copies);
    int ask(const MessageRequest& request) const;

    // AbstractMediaItemHandler
    void mediaItemsBatch(int origin, const MediaList& items, int batchKind) override;
    void ownMediaItemsBatch(const MediaList& items, int batchKind) override;

private slots:
    void onMediaItemAdded(MediaItemPtr mi);
    void onMoreMediaItems(VirtualPath vp, MediaList mis, bool more);
    void onMediaItemsFound(UniPath path, QSet<QUuid> mis);
    void onMediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data);
    void onMediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    bool writeRole(const MediaItemPtr& item, const QVariant& value, int role);
    void stampEditTime(const MediaList& items);
    void storeEdits(const MediaList& changed, const QHash<const MediaItem*, MediaParams>& edits);
    // The items whose edit these key values change, with their new edits.
    MediaList paramValueEdits(const MediaList& items, const QVector<int>& keys, const QVector<QVariant>& values,
                              QHash<const MediaItem*, MediaParams>& edits) const;
    void emitUndoable(int role);
    // Ends a user step of edits or catalog values on the items.
    void emitEditStep();
    int limitedLayer(int layer) const;
    void saveDisplayParamsFor(int layerToShow);
    // The preview's layer, also the one the item undoable records with a step.
    void storeLayerToShow(int layer);
    void showTip(const QString& tip) const;
    const MediaFileOperations& fileOperations() const;
    void refuseVirtualCopies(int verb) const;
    MediaList mastersForIndexes(const QModelIndexList& indexes, int verb) const;
    MediaList selectedMasters(int verb) const;
    void selectNextRow(const QModelIndex& index);
    bool copyOrMove(const MediaList& masters, const QString& destination, bool move);
    bool confirmTrash(const QString& text) const;
    QModelIndex addVirtualCopyToPool(const MediaItemPtr& copy);
    MediaList changedItems(const MediaList& items, const std::function<bool(const MediaItemPtr&)>& differs) const;

    int m_trackAllMediaItems = 0;
    FilterSortSettings* m_filterSortSettings = nullptr;
    QList<int> m_toolTipRoles;
    QList<int> m_compactInfoRoles;
    QList<int> m_sameLineRoles;
    QList<int> m_summaryFieldRoles;
    QList<int> m_defaultSummaryFieldRoles;
    MediaItemsPool* m_pool = nullptr;
    QLocale m_locale;
    MediaItemsSelectionModel* m_selectionModel = nullptr;
    MediaItemsCountTracker* m_countTracker = nullptr;
    int m_historyMaxLines = 0;
    int m_totalMediaItemsCount = 0;
    MediaItemsUndoable* m_undoable = nullptr;
    DisplayParams m_displayParams;
    QVector<DisplayParams> m_displayParamsStack;
    QSet<int> m_undoableRoles;
    bool m_undoableChangeSuppressed = false;
    // Between the item undoable's two signals: a step is being written back.
    bool m_applyingUndoState = false;
    MessageAsker m_messageAsker;
    FileNamingPresetManager* m_fileNamingPresetManager = nullptr;
    DestinationPresetManager* m_destinationPresetManager = nullptr;
    MediaFileOperations m_fileOperations;
    bool m_hasFileOperations = false;
};

Q_DECLARE_OPAQUE_POINTER(FileNamingPresetManager*)
Q_DECLARE_OPAQUE_POINTER(DestinationPresetManager*)
