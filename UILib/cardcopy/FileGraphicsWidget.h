#pragma once

#include "ColorManager.h"
#include "MediaItem.h"

#include <QGraphicsWidget>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QVector>

class DirControlFrame;
class FileControlFrame;
class FileControlMaster;
class FileRenderer;
class GraphicsSpacerItem;
class QAbstractItemModel;
class QItemSelectionModel;
class QThreadPool;
class QTimer;
class QWindow;
class RequestServer;

// The card review grid: every folder of the model is a header row followed,
// while the folder is expanded, by its files in rows of `columns` cells.
// Cells exist only for what the view shows; they come from a pool and go
// back when they leave the shown area. The model is the thumbnail cache: a
// file's thumbnail and the size it was made for live in it, and a file is
// parsed on a one-thread pool, then rendered, before its thumbnail is
// stored. Selection and the current file live in the grid's own selection
// model. Main thread only.
class FileGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT

public:
    // The model's roles (Qt::UserRole + 1 ...).
    enum Role {
        PathRole = 257,
        ParseStateRole = 258,
        MediaItemRole = 259,
        CheckedRole = 261,
        RevealedRole = 262,
        ThumbnailRole = 263,
        ThumbnailSizeRole = 264,
        ToolTipRole = 266,
    };
    enum ParseState { NotParsed = 0, Parsing = 1, Parsed = 2 };
    static constexpr qreal kHeaderHeight = 30;
    static constexpr int kMaxColumns = 20;

    struct RevealedPlacement
    {
        QPointF pos;
        QModelIndex index;
    };

    explicit FileGraphicsWidget(RequestServer* requestServer, QGraphicsItem* parent = nullptr);
    ~FileGraphicsWidget() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }
    // Only the first window counts; its screen gives the ratio and profile.
    void setWindow(QWindow* window);
    int columns() const { return columns_; }
    // 1 to 20; other values are ignored.
    void setColumns(int columns);
    void setViewportSize(const QSize& size);
    QSizeF contentSize() const { return contentSize_; }
    QRectF revealedRect() const { return revealedRect_; }
    void setRevealedRect(const QRectF& rect, bool deferred);
    void toggleCurrentCheck();
    // The parsed items of the next and the previous file of the current one.
    void neighbourMediaItems(QList<MediaItemPtr>& items) const;
    // Files in grid order: every file (also of folded folders) when `all` or
    // fewer than two are selected, else the selected ones.
    void orderedIndexes(QModelIndexList& indexes, Qt::Orientation orientation, bool all) const;

    QSizeF cellSize() const;
    int gridRowCount(int files) const;

    QItemSelectionModel* selectionModel() const { return selectionModel_; }
    FileRenderer* renderer() const { return renderer_; }
    FileControlMaster* controlMaster() const { return controlMaster_; }
    const QHash<QString, FileControlFrame*>& fileFrames() const { return fileFrames_; }
    const QHash<QString, DirControlFrame*>& dirFrames() const { return dirFrames_; }
    int pendingRenderCount() const { return pendingRenders_.size(); }
    int parseJobCount() const { return parseJobs_.size(); }
    bool isRevealPending() const;

signals:
    void sizeChanged(QSizeF size);
    void currentMediaItemChanged(QString filename, bool toCopy);
    void currentToCopyChanged(bool toCopy);
    void currentIndexTotalChanged(int index, int total);
    void currentMediaItemLoaded(MediaItemPtr mediaItem, QPixmap starterPixmap);
    void currentMediaItemCleared();
    void revealedItemsUpdated();
    void thumbnailActivated();
    void ensureVisible(QRectF rect, int xmargin, int ymargin);

public slots:
    bool ensureSomethingCurrent();
    void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection = false);
    void toggleCheckOnSelected();
    void selectAll();
    void deselectAll();
    void checkAll();
    void uncheckAll();
    void screenChanged();
    void updateRevealedItems();
    void makeVisible(const QModelIndex& modelIndex);
    void toggle(const QModelIndex& modelIndex);
    void extendTo(const QModelIndex& modelIndex);

private slots:
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onRenderSucceeded(int renderId, const QPixmap& pixmap, const QSize& requestedSize);
    void onRenderFailed(int renderId, const QSize& requestedSize);
    void onFileControlFrameCheckboxClicked();
    void onFileControlFramePixmapClicked();
    void onFileControlFramePixmapToggleClicked();
    void onFileControlFramePixmapExtendClicked();
    void onFileControlFramePixmapActivated();
    void onDirControlFrameCheckboxClicked();
    void onDirControlFrameRevealedClicked();

private:
    void updateContentSize(bool force);
    void setUpFileFrame(FileControlFrame* cell, const QString& path, const QModelIndex& index);
    void setUpDirFrame(DirControlFrame* cell, const QString& path, const QModelIndex& folderIndex);
    void requestThumbnail(const QModelIndex& index, const QSize& size);
    void cancelThumbnail(FileControlFrame* cell);
    void cancelRendersOf(const QString& path);
    void renderParsedItem(const QModelIndex& index, const QSize& size);
    void storeThumbnail(const QString& path, const QPixmap& pixmap, const QSize& size);
    void refreshThumbnails();
    void connectModel();
    void disconnectModel();
    void detachModel();
    void startParse(const QModelIndex& index, const QSize& size);
    void cancelParse(const QString& path, const QModelIndex& index);
    void restartReveal();
    void emitCurrentIndexTotal();
    bool allFilesChecked(const QModelIndex& folderIndex) const;
    bool isSelectable(const QModelIndex& index) const;
    void makeCurrent(const QModelIndex& index);
    FileControlFrame* senderFileFrame() const;
    DirControlFrame* senderDirFrame() const;
    qreal folderTop(int folderRow) const;

    QSizeF contentSize_{100, 100};
    QSize viewportSize_{100, 100};
    QRectF revealedRect_{0, 0, 0, 0};
    QTimer* revealTimer_;
    GraphicsSpacerItem* parkingItem_;
    FileRenderer* renderer_;
    QPixmap corruptPixmap_;
    FileControlMaster* controlMaster_;
    QPointer<QAbstractItemModel> model_;
    QItemSelectionModel* selectionModel_;
    QList<int> folderFileCounts_;
    int columns_ = 4;
    QWindow* window_ = nullptr;
    qreal devicePixelRatio_ = 1.0;
    ColorManager::ColorProfilePtr displayProfile_;
    QPersistentModelIndex extendedIndex_;
    bool currentRowsRemoved_ = false;
    QHash<QString, FileControlFrame*> fileFrames_;
    QHash<QString, DirControlFrame*> dirFrames_;
    QThreadPool* parsePool_;
    QHash<QString, int> parseJobs_;
    QHash<QString, QSize> parseRequests_;
    QHash<int, QString> pendingRenders_;
};
