#pragma once

#include "ColorManager.h"
#include "ImageMediaItem.h"

#include <QImage>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QUuid>

#include <functional>

class CopyPaster;
class QAbstractItemModel;
class ThumbnailControlState;
class ThumbnailRenderer;

// One thumbnail of a thumbnail view: which item it shows (its row in the
// media-items model and the item's id), the pixmap rendered for it and the
// one prepared for its cell, its selected, current and revealed flags, and
// the one render it waits for. Renders go through the shared renderer; the
// model follows only the answers with its own render id.
class ThumbnailModel : public QObject
{
    Q_OBJECT

public:
    // A model that only carries its index and flags (the preview's pages).
    explicit ThumbnailModel(const QPersistentModelIndex& index, QObject* parent = nullptr);
    ThumbnailModel(QAbstractItemModel* itemsModel, const QPersistentModelIndex& index, ThumbnailRenderer* renderer,
                   ThumbnailControlState* controlState, QObject* parent = nullptr);
    ~ThumbnailModel() override;

    QPersistentModelIndex persistentIndex() const { return m_index; }
    QUuid id() const { return m_itemId; }
    // A shared empty item when the index shows no image.
    ImageMediaItemPtr currentImageItem() const;

    // Binds an unbound model; an item without an id leaves it unbound.
    void setIndex(const QPersistentModelIndex& index);
    // Unbinds a hidden model for reuse.
    void reset();
    void setDisplayProfile(ColorManager::ColorProfilePtr profile, double devicePixelRatio);
    void setSize(const QSizeF& size);
    QSizeF size() const { return m_size; }
    void setRevealed(bool revealed, bool keepCached = false);
    bool isRevealed() const { return m_revealed; }
    bool isCurrent() const { return m_current; }
    bool isSelected() const { return m_selected; }

    void requestRender(bool allowThumbnailData);
    void refresh();
    bool isRenderPending() const { return m_renderId != -1; }
    int renderId() const { return m_renderId; }
    void cancelRender();
    // The display mode (role 326) that applied to the item when the
    // outstanding request was made; 0 with none outstanding.
    int displayModeAtRequest() const { return m_displayModeAtRequest; }
    bool hasRenderedImage() const { return !m_rendered.isNull(); }
    QPixmap renderedPixmap() const { return m_rendered; }
    QPixmap displayPixmap() const { return m_display; }
    bool isFromThumbnailData() const { return m_fromThumbnailData; }
    bool isShowingPlaceholder() const { return m_showingPlaceholder; }
    // The validity badge of an item that is shown all the same (its sidecar
    // is corrupt), drawn over the corner of its image; null otherwise.
    QPixmap cornerBadge() const;
    // The cell shows the file's embedded preview: its item is not read yet,
    // or it is read, has no edit and its first render has not come. The
    // preview is upright as the item is (as the file says while unread); the
    // render replaces it.
    bool isShowingEmbeddedPreview() const { return m_showingPreview; }
    bool isEmbeddedPreviewPending() const { return m_previewId != -1; }
    // Why the placeholder of a file that failed to render is shown, for its
    // tool tip ("The image could not be read: ..."); empty otherwise. A file
    // that cannot be rendered at all says why through its item's validity.
    QString renderProblem() const;
    bool isWaitingForDetail() const { return m_waitingForDetail; }
    void stopWaitingForDetail();
    void requestDetailWhenPermitted();
    // The image's whole-pixel rectangle inside the cell, one pixel in from the
    // control state's image area.
    QRect imageArea() const;
    QRectF imageRect() const;
    void updateDisplayPixmap();

    int flag() const;
    int rating() const;
    int colorLabel() const;
    int mediaType() const;

    // The source of the copy and cut marks.
    void setCopyPaster(CopyPaster* copyPaster) { m_copyPaster = copyPaster; }
    bool isMarked() const;
    bool isCut() const;
    void setMarked(bool marked, bool cut) { emit markedChanged(marked, cut); }
    void notifyTaggingDataChanged() { emit taggingDataChanged(); }

    static int rotatedLeft(int orientation);
    static int rotatedRight(int orientation);
    static int flippedHorizontally(int orientation);
    static int flippedVertically(int orientation);
    static void flipRelation(int from, int to, bool& horizontal, bool& vertical);
    // Asked before every turn or flip: true refuses it (the crop and rotate
    // tool has the image). None installed: never refused.
    static void setTurnsRefused(std::function<bool()> answer);

public slots:
    void setCurrent(bool current);
    void setSelected(bool selected);
    void onRotateLeft();
    void onRotateRight();
    void onFlipHorizontally();
    void onFlipVertically();
    void onThumbnailRendered(int renderId, bool fromThumbnailData, QPixmap thumbnail, bool speculative);
    void detailedThumbnailPermissionGranted();
    void detailedThumbnailPermissionGrantedFor(QUuid ID);
    void onEmbeddedPreviewRead(int readId, QImage preview);

signals:
    void currentChanged(bool current);
    void selectedChanged(bool selected);
    void markedChanged(bool marked, bool cut);
    void taggingDataChanged();
    void imageChanged();

private:
    bool isRenderable(const ImageMediaItemPtr& item) const;
    static bool awaitsFill(const ImageMediaItemPtr& item);
    bool previewFits(const ImageMediaItemPtr& item, int orientation) const;
    void requestEmbeddedPreview(const QRect& area, int orientation);
    void cancelEmbeddedPreview();
    void dropEmbeddedPreview();
    bool turnRendered(int newOrientation, const QTransform& transform);
    int orientation() const;
    int displayModeOf(const ImageMediaItemPtr& item) const;

    QPointer<QAbstractItemModel> m_itemsModel;
    CopyPaster* m_copyPaster = nullptr;
    QPersistentModelIndex m_index;
    QUuid m_itemId;
    // Guarded: the window's renderer may go before the thumbnails of a page
    // torn down after it, with a render still asked for.
    QPointer<ThumbnailRenderer> m_renderer;
    ThumbnailControlState* m_controlState = nullptr;
    int m_renderId = -1;
    bool m_rerenderPending = false;
    int m_displayModeAtRequest = 0;
    // The outstanding request was made before the item was read, for an
    // image area of this size.
    bool m_requestAwaitedRead = false;
    QSize m_requestedArea;
    bool m_waitingForDetail = false;
    QPixmap m_rendered;
    bool m_fromThumbnailData = false;
    QPixmap m_display;
    bool m_showingPlaceholder = false;
    int m_previewId = -1;
    QPixmap m_preview;
    QSize m_previewAskedFor;
    int m_previewOrientation = -1;
    bool m_showingPreview = false;
    bool m_displayStale = false;
    QSizeF m_size{-1, -1};
    ColorManager::ColorProfilePtr m_displayProfile;
    double m_devicePixelRatio = 1.0;
    bool m_selected = false;
    bool m_current = false;
    bool m_revealed = false;
};
