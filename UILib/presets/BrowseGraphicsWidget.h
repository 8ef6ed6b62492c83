#pragma once

#include <QGraphicsWidget>
#include <QHash>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QUuid>

#include "ColorManager.h"
#include "MediaItem.h"
#include "PresetManager.h"

#include <functional>

class GraphicsSpacerItem;
class BrowseCategoryControlFrame;
class BrowseControlFrame;
class BrowseControlMaster;
class BrowsePresetsModel;
class BrowsePresetsProxyModel;
class BrowseRenderer;
class Preset;
class QAction;
class QItemSelectionModel;
class QMenu;
class QTimer;
class QWindow;

// The presets of one manager as a grid of cells under category headers.
// Only the headers and cells in the revealed rectangle own a frame, taken
// from a pool as the view scrolls; positions are worked out from the
// category counts, never stored per preset. Families derive from it for
// their own edit dialog and preset files.
class BrowseGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT

public:
    struct RevealedItem
    {
        QPointF position;
        QModelIndex index;
    };

    // A picture for a preset that needs no render (for example a profile's
    // own swatch); a null pixmap lets the preset be rendered.
    using ThumbnailProvider = std::function<QPixmap(BrowsePresetsProxyModel*, const QModelIndex&)>;

    explicit BrowseGraphicsWidget(QGraphicsItem* parent = nullptr);
    ~BrowseGraphicsWidget() override;

    // Once: the image every cell shows, the presets and the window whose
    // screen decides the pixel ratio and colour profile. Without a window
    // nothing happens.
    void initialize(const MediaItemPtr& mediaItem, PresetManager* manager, QWindow* window);
    bool isInitialized() const { return initialised_; }
    void setThumbnailProvider(ThumbnailProvider provider) { thumbnailProvider_ = std::move(provider); }
    BrowseRenderer* renderer() const { return renderer_; }
    // Renders asked for and neither answered nor cancelled, by render id.
    QHash<int, QString> pendingRenders() const { return pendingRenders_; }
    qreal devicePixelRatio() const { return devicePixelRatio_; }
    PresetManager* presetManager() const { return manager_; }
    BrowsePresetsProxyModel* proxyModel() const { return proxyModel_; }
    QItemSelectionModel* selectionModel() const { return selectionModel_; }

    int columns() const { return columnCount_; }
    void setColumns(int columns);
    QSizeF contentSize() const { return contentSize_; }
    void setViewportSize(const QSize& size);
    void setRevealedRect(const QRectF& rect, bool deferred);
    QSizeF cellSize() const;
    int rowsForCount(int count) const;

    // The cells and headers that own a frame now, by identifier and name.
    QHash<QString, BrowseControlFrame*> presetFrames() const { return presetFrames_; }
    QHash<QString, BrowseCategoryControlFrame*> categoryFrames() const { return categoryFrames_; }
    BrowseControlMaster* controlMaster() const { return controlMaster_; }
    QString currentPresetId() const;

public slots:
    // A user preset goes after the user agreed and its files are removed;
    // a factory preset is hidden.
    void deleteOrHideSelectedPreset();
    void updateRevealedItems();
    // The window moved to another screen: new ratio and profile, and the
    // revealed cells render again.
    void screenChanged();
    // The arrow keys: the next or previous preset across (reading order)
    // or down (column by column through every category), wrapping; a
    // collapsed category on the way opens.
    void moveCurrent(Qt::Orientation direction, bool forward);
    // Makes the first preset current when none is; false without presets.
    // A Ctrl-click: the current cell lets go, another one becomes current.
    void toggle(const QModelIndex& index);
    bool ensureSomethingCurrent();
    // Scrolls the views so the preset's cell shows.
    void makeVisible(const QModelIndex& index);
public:
    // The search text the presets are narrowed by, and a test that hides
    // rows outright (a camera filter, for example); both go to the model.
    using AcceptFunction = std::function<bool(BrowsePresetsModel*, const QModelIndex&)>;
    QString filter() const;
    void setFilter(const QString& text);
    void setAcceptFunction(const AcceptFunction& accept);
    void clearAcceptFunction();

public slots:
    // Clears the selection, reloads the presets and makes that one current.
    void reloadAndSelect(const QUuid& presetId);

    // The menus of a preset cell and of a category header, run at a screen
    // point with their dialogs over parent.
    void showPresetMenu(const QModelIndex& index, QWidget* parent, const QPoint& screenPos);
    void showCategoryMenu(const QModelIndex& index, QWidget* parent, const QPoint& screenPos);
    QAction* editAction() const { return editAction_; }
    QAction* deleteAction() const { return deleteAction_; }
    QAction* hideAction() const { return hideAction_; }
    QAction* renameAction() const { return renameAction_; }
    // Hides or shows a factory preset; the current preset moves on when it
    // is the one hidden.
    void setPresetHidden(Preset* preset, bool hidden);

signals:
    void sizeChanged(QSizeF size);
    void revealedItemsUpdated();
    void currentPresetIdChanged(QUuid uuid);
    // A cell was double-clicked: its preset is to be used.
    void thumbnailActivated(QUuid uuid);

protected:
    // The family's renderer, made once by initialize() with this as parent.
    virtual BrowseRenderer* createRenderer() = 0;
    // The family's edit dialog; true with the edited texts when accepted.
    virtual bool editPreset(const Preset* preset, QString& name, QString& category, QString& description) = 0;
    // Deletes the files of a user preset before the manager drops it.
    virtual void removePresetFiles(const Preset* preset) = 0;
    // Asks before a user preset is deleted; the program's question by default.
    virtual bool confirmDelete(Preset* preset);

private:
    void rebuildCounts();
    void updateContentSize(bool force);
    void scheduleUpdate();
    void setupControlFrame(BrowseControlFrame* frame, const QModelIndex& index);
    // A new frame's signals, heard for its whole life in the pool.
    void connectControlFrame(BrowseControlFrame* made);
    void connectCategoryFrame(BrowseCategoryControlFrame* made);
    void showCachedThumbnail(BrowseControlFrame* frame, const QModelIndex& index);
    void requestRender(const QModelIndex& index, const QSize& size);
    void cancelRender(BrowseControlFrame* frame);
    void releaseControlFrame(BrowseControlFrame* frame);
    void releaseAllFrames();
    void makeCurrent(const QModelIndex& index);
    void runMenu(QMenu& menu, QWidget* parent, const QModelIndex& index, const QPoint& screenPos);
    void contextEditPreset();
    void contextDeletePreset();
    void contextHidePreset();
    void contextRenameCategory();
    QWidget* dialogParent() const;
    QModelIndexList navigationOrder(Qt::Orientation direction) const;
    void refreshRevealedThumbnails();
    // Writes a render's outcome into the model, unless it was cancelled.
    void storeRender(int renderId, const QPixmap& pixmap, const QSize& size);
    void onRenderSucceeded(int renderId, const QPixmap& pixmap, const QSize& requestedSize);
    void onRenderFailed(int renderId, const QSize& requestedSize);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    MediaItemPtr mediaItem_;
    QPointer<PresetManager> manager_;
    bool initialised_ = false;
    BrowsePresetsModel* presetsModel_ = nullptr;
    BrowsePresetsProxyModel* proxyModel_ = nullptr;
    QItemSelectionModel* selectionModel_;
    QSizeF contentSize_{100, 100};
    QSize viewportSize_{100, 100};
    QRectF revealedRect_;
    QTimer* revealTimer_;
    GraphicsSpacerItem* parkingItem_;
    BrowseRenderer* renderer_ = nullptr;
    QPixmap failedPixmap_;
    ThumbnailProvider thumbnailProvider_;
    QPointer<QWindow> window_;
    qreal devicePixelRatio_ = 1.0;
    ColorManager::ColorProfilePtr displayProfile_;
    QHash<int, QString> pendingRenders_;
    BrowseControlMaster* controlMaster_;
    QList<int> categoryCounts_;
    int columnCount_ = 4;
    bool busy_ = false;
    QAction* editAction_;
    QAction* deleteAction_;
    QAction* hideAction_;
    QAction* renameAction_;
    QPersistentModelIndex contextIndex_;
    QPointer<QWidget> dialogParent_;
    QHash<QString, BrowseControlFrame*> presetFrames_;
    QHash<QString, BrowseCategoryControlFrame*> categoryFrames_;
};
