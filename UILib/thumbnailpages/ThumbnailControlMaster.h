#pragma once

#include "ThumbnailFrameHost.h"
#include "ThumbnailFramePool.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class ClickableGraphicsWidget;
class MediaItem;
using MediaItemPtr = std::shared_ptr<MediaItem>;
class CollectionManager;
class CopyPaster;
class Exporter;
class ExportPresetManager;
class SequenceGenerator;
class FolderItemsModel;
class KeywordManager;
class ExternalEditorModel;
class MediaItemsModel;
class MetadataRotatorGraphicsWidget;
class MediaItemsSelectionModel;
class QItemSelectionModel;
class QAction;
class QActionGroup;
class QGraphicsItem;
class QMenu;
class QWidget;
class ThumbnailControlFrame;
class VideoPlayer;
class VirtualPath;
class ThumbnailGroupView;

// The companion of one thumbnail view ("CenterGrid" or "Filmstrip"): it
// pools the thumbnails' control frames, keeps the metadata field their
// lines show, owns the actions of the thumbnail context menu and builds
// that menu, renames from a thumbnail and opens items in external editors.
// What it does not do itself it announces for the window and the view.
class ThumbnailControlMaster : public QObject, public ThumbnailFrameHost, public ThumbnailFramePool
{
    Q_OBJECT

public:
    ThumbnailControlMaster(const QString& name, VideoPlayer* videoPlayer, QObject* parent = nullptr);
    ~ThumbnailControlMaster() override;

    QString name() const { return name_; }
    void setStandalone(bool standalone) { standalone_ = standalone; }
    // The player whose editor the video entries use.
    void setVideoPlayer(VideoPlayer* videoPlayer);
    void setModel(MediaItemsModel* model);
    MediaItemsModel* model() const { return model_; }
    // The view whose thumbnails carry this master's frames; the menu's turns
    // of an unselected thumbnail reach it.
    void serveView(ThumbnailGroupView* view);
    // The exporter "Edit Copy in" and the "Quick Export" menus run, and the
    // profiles those menus list.
    void setExporter(Exporter* exporter, ExportPresetManager* presets = nullptr);
    // Run as a quick export from the menu gets under way, before its profile
    // is checked; the second runs after it when nothing is exported then, or
    // as its run ends.
    void setBeforeQuickExport(std::function<void()> beforeRun, std::function<void()> afterRun = {})
    {
        beforeQuickExport_ = std::move(beforeRun);
        afterQuickExport_ = std::move(afterRun);
    }
    // What "Add to Collection", "Remove from Collection", "Remove Keyword"
    // and the quick collection act through.
    void setLibraryManagers(CollectionManager* collections, KeywordManager* keywords, FolderItemsModel* folders);
    void setExternalEditorModel(ExternalEditorModel* editors);
    void setCopyPaster(CopyPaster* copyPaster);
    CopyPaster* copyPaster() const;
    // Opens the preferences at a pane; makes "Customize Controls...".
    void setPreferencesOpener(std::function<void(const QString& pane)> opener);
    QAction* customizeControlsAction() const { return customizeControls_; }
    // Whether a focused widget has taken the Delete key, and whether the
    // preview is auditioning: answers of the window.
    void setDeleteKeyTakenCheck(std::function<bool()> check) { deleteKeyTaken_ = std::move(check); }
    void setAuditioningCheck(std::function<bool()> check) { auditioning_ = std::move(check); }

    // The frame host.
    ThumbnailControlState* controlState() const override { return controlState_; }
    bool isStandalone() const override { return standalone_; }
    bool fileOperationInProgress() const override { return fileOperationInProgress_; }
    void showContextMenu(QWidget* parent, const QPoint& globalPos, const QPersistentModelIndex& index,
                         ThumbnailControlFrame* frame) override;
    QGraphicsWidget* createRatingPicker(QGraphicsItem* parent) override;
    void setRatingPickerSmall(QGraphicsWidget* picker, bool small) override;

    // The pool: the last frame given back is handed out first.
    void setFrameParent(QGraphicsItem* item) override;
    ThumbnailControlFrame* reserveControlFrame(const QModelIndex& index, bool& wasNew) override;
    void releaseControlFrame(ThumbnailControlFrame* frame) override;
    // The current item's menu closing with "Customize Controls..."; only
    // once the preferences can be opened.
    bool showBackgroundContextMenu(QWidget* parent, const QPoint& globalPos, const QModelIndex& current) override;
    int availableControlFrames() const { return freeFrames_.size(); }
    int reservedControlFrames() const { return reservedFrames_.size(); }
    int metadataValue() const { return metadataValue_; }

    // The whole menu; returns once it has closed. `lastAction` replaces
    // "Customize Controls...", `extraAction` goes above it.
    void showContextMenu(QWidget* parent, const QPoint& globalPos, const QModelIndex& index, QAction* lastAction,
                         QAction* extraAction, ThumbnailControlFrame* frame, const QString& settingId);
    // Called with the menu built and where it would open, in its place
    // (tests read it there).
    void setMenuInspector(std::function<void(QMenu*, const QPoint&)> inspector) { menuInspector_ = std::move(inspector); }
    void setMenuInspector(std::function<void(QMenu*)> inspector)
    {
        if (inspector)
            menuInspector_ = [inspector](QMenu* menu, const QPoint&) { inspector(menu); };
        else
            menuInspector_ = nullptr;
    }
    void setMenuInspector(std::nullptr_t) { menuInspector_ = nullptr; }
    // The texts of a menu's entries, submenus as "Title >", separators as "-".
    static QStringList actionTexts(const QMenu* menu);
    QAction* action(const QString& key) const { return actions_.value(key); }

    // Renaming in place on the current item's metadata line, or by dialog.
    void renameCurrent();
    // Why a typed name cannot be a file name; empty when it can.
    static QString fileNameProblem(const QString& name);
    // The typed name with the item's extension kept: "Beach" for
    // "IMG_1.CR2" is "Beach.CR2"; "Beach.png" is "Beach.png.CR2"; jpeg and
    // jpg stand for each other.
    static QString nameWithExtension(const QString& typed, const QString& original);

    // Opens the selection in the editor of a row: originals, or copies
    // exported first.
    void editSelectedOriginals(int editorRow);
    void editSelectedCopies(int editorRow);
    // The window's commands: the favourite editor (the video editor for a
    // current video); without a favourite a box says where to choose one.
    void editSelectedOriginals();
    void editSelectedCopies();
    // The favourite editor's row, or -1 after the box.
    int favoriteEditorRow();
    // The item's file as a path on disk.
    static QString filePathOf(const QModelIndex& index);
    // Copy names for a batch: "IMG_1.tiff", then "IMG_1 (1).tiff" ..., never
    // a name on disk nor one already given in the batch. An empty extension
    // keeps each source's own.
    static QStringList uniqueCopyNames(const QStringList& sources, const QString& extension);
    // The same with each copy named by an editor's file-naming template
    // (JSON; the source's base name when it does not parse), its extension
    // in the template's case; sequence numbers come from the generator
    // (0 without one).
    static QStringList namedCopyPaths(const QList<MediaItemPtr>& items, const QStringList& sources,
                                      const QString& extension, const QByteArray& namingJson,
                                      SequenceGenerator* sequences = nullptr);
    void emitConvertToDNG(const QModelIndex& index) { emit convertToDNG(index); }

public slots:
    void setFileOperationInProgress(bool inProgress);

signals:
    void metadataClicked(int value);
    void jumpToFolder(QModelIndex modelIndex);
    void jumpToMaster(QModelIndex modelIndex);
    void rotateLeft(QModelIndex modelIndex);
    void rotateRight(QModelIndex modelIndex);
    void flipHorizontal(QModelIndex modelIndex);
    void flipVertical(QModelIndex modelIndex);
    void audition(QModelIndex modelIndex);
    void cancelAudition();
    void createVirtualCopy(QModelIndex modelIndex, QString settingId);
    void convertToDNG(QModelIndex modelIndex);
    // Around a change of many items that undoes as one step; the window
    // joins them to its undo engine.
    void beginUndoBundling(QUuid id);
    void endUndoBundling(QUuid id, QString message, bool saveBundle);
    // An inline rename was refused or failed; the text says why.
    void renameRefused(QString reason);
    // An editor could not be started; the text names it.
    void editorLaunchFailed(QString editor);

private:
    QAction* addAction(const QString& key, const QString& text, void (ThumbnailControlMaster::*slot)());
    ThumbnailControlFrame* createControlFrame();
    // A frame's flag, rating and label go to its item, or to the selection
    // when the item is selected; a refused change shows the model's values again.
    void applyTagging(ThumbnailControlFrame* frame, const std::function<bool(MediaItemsSelectionModel*, bool)>& apply);
    void updateFileActionsEnabled();
    void updateTagActionChecks();
    bool contextSelected() const;
    bool isPartOfMultipleSelection(const QModelIndex& index) const;
    void addFilePart(QMenu* menu, bool& borrowed);
    void addSingleItemPart(QMenu* menu, QAction*& deleteEntry, bool& borrowDelete);
    void addMultipleSelectionPart(QMenu* menu, QAction*& deleteEntry, bool& borrowDelete);
    // The preview auditions and the clicked item is one of the selected.
    bool isAuditioningItem(const QItemSelectionModel* selection) const;
    void fillEditorMenus(bool multiple);
    void addTaggingPart(QMenu* menu);
    QAction* shortcutAction(const char* identifier) const;
    void onMetadataEditingFinished(bool committed, const QString& newText);
    void openInEditor(int editorRow, const QStringList& files);
    // The selected items' files, each once; false (nothing to open) when a
    // virtual copy is among them.
    bool selectedOriginalFiles(QStringList* files) const;
    // The menu's item in an editor: one file, one request.
    void editContextItem(int editorRow);
    void openContextItemInEditor(const QString& editor);
    // A missing editor's box: Repair (choose the application again), Remove
    // or Cancel; true when the editor can be started.
    bool confirmEditorExists(int editorRow);

    void onRemoveFromCollectionSingle();
    void onRemoveFromKeywordSingle();
    void onRemoveFromCollectionSelected();
    void onRemoveFromKeywordSelected();
    // The two submenus filled as they open, and their entries.
    void onQuickExportMenuAboutToShow();
    void onQuickExportActionTriggered();
    void onAddToCollectionMenuAboutToShow();
    void onAddToCollectionActionTriggered(QAction* action);
    void onNewCollection();
    // Into the collection: the selection when the menu's item is selected,
    // else that item; then the collection manager's notice.
    void addToCollection(const VirtualPath& collection);
    void onJumpToFolderSelected();
    void onJumpToMasterSelected();
    void onDeleteSelectedFiles();
    void onDeleteSelectedVirtualCopies();
    void onExportSingle();
    void onRenameSingle();
    void onBulkRenameSingle();
    void onDuplicateSingle();
    void onEditVideoSingle();
    void renameFile(const QModelIndex& index, const QString& newName);
    void startRename(const QModelIndex& index, ThumbnailControlFrame* frame, bool giveFocus);
    void onExportCompleteForExternalEditor(const QStringList& paths);
    void onMarkForCopySingle();
    void onMarkForCutSingle();
    void onAddToQuickCollectionSingle();
    void onJumpToFolderSingle();
    void onJumpToMasterSingle();
    void onAuditionSingle();
    void onDeleteSingleFile();
    void onDeleteSingleVirtualCopy();
    void onShowInShellSingle();
    void onConvertToDNGSingle();
    void onCreateVirtualCopySingle();
    void tagFromMenu(bool (MediaItemsSelectionModel::*many)(int, bool),
                     bool (MediaItemsSelectionModel::*one)(const QModelIndex&, int));
    void matchFromMenu(bool select);
    // The signal with the menu's item, while there is one.
    void emitForContext(void (ThumbnailControlMaster::*signal)(QModelIndex));
    void onSetFlag();
    void onSetRating();
    void onSetColorLabel();
    void onRotateLeft();
    void onRotateRight();
    void onFlipHorizontal();
    void onFlipVertical();
    void onSelectMatchingSingle();
    void onDeselectMatchingSingle();

    QString name_;
    QPointer<VideoPlayer> videoPlayer_;
    MediaItemsModel* model_ = nullptr;
    ThumbnailControlState* controlState_ = nullptr;
    QPointer<Exporter> exporter_;
    QPointer<ExternalEditorModel> editors_;
    QPointer<CopyPaster> copyPaster_;
    std::function<void(const QString&)> openPreferences_;
    std::function<bool()> deleteKeyTaken_;
    std::function<void()> beforeQuickExport_;
    std::function<void()> afterQuickExport_;
    std::function<bool()> auditioning_;
    std::function<void(QMenu*, const QPoint&)> menuInspector_;
    bool standalone_ = true;
    bool fileOperationInProgress_ = false;
    int metadataValue_ = 258;

    QPersistentModelIndex contextIndex_;
    QString contextSettingId_;
    QPointer<ThumbnailControlFrame> contextFrame_;
    QPointer<QWidget> menuParent_;
    QPointer<MetadataRotatorGraphicsWidget> inlineEditor_;
    QPersistentModelIndex editingIndex_;
    QMetaObject::Connection currentWatch_;
    // The copies an "Edit Copy in" export was asked to write, and the
    // editor they go to: only those paths reach it.
    QSet<QString> pendingCopies_;
    QString copyEditorPath_;
    bool copyEditorBatch_ = false;

    QGraphicsItem* frameParent_ = nullptr;
    QList<ThumbnailControlFrame*> freeFrames_;
    QSet<ThumbnailControlFrame*> reservedFrames_;

    QHash<QString, QAction*> actions_;
    QList<QAction*> fileActions_;
    QMenu* editInMenu_ = nullptr;
    QMenu* editCopyInMenu_ = nullptr;
    QMenu* quickExportSelection_ = nullptr;
    QMenu* quickExportItem_ = nullptr;
    QMenu* addToCollectionSelection_ = nullptr;
    QMenu* addToCollectionItem_ = nullptr;
    QActionGroup* collectionGroup_ = nullptr;
    QPointer<ExportPresetManager> exportPresets_;
    QPointer<CollectionManager> collections_;
    QPointer<KeywordManager> keywords_;
    QPointer<FolderItemsModel> folders_;
    QActionGroup* flagGroup_ = nullptr;
    QActionGroup* ratingGroup_ = nullptr;
    QActionGroup* colorLabelGroup_ = nullptr;
    QList<QAction*> flagActions_;
    QList<QAction*> ratingActions_;
    QList<QAction*> colorLabelActions_;
    QList<QAction*> selectMatching_;
    QList<QAction*> deselectMatching_;
    QAction* customizeControls_ = nullptr;
};
