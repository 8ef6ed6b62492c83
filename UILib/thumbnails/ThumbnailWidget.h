#pragma once

#include "ColorManager.h"
#include "ImageMediaItem.h"
#include "RequestClient.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QTimer;
class QWindow;
class RequestServer;

// The navigator: the current image as a small thumbnail with a frame over
// the part the preview shows. A click or drag recentres the preview there.
// It renders its own thumbnail at the size drawn on its screen, keeping the
// old picture while a new one is on its way.
class ThumbnailWidget : public QFrame, public RequestClient
{
    Q_OBJECT

public:
    ThumbnailWidget(QAbstractItemModel* itemsModel, int width, RequestServer* server, QWidget* parent = nullptr);
    ~ThumbnailWidget() override;

    // Asked when the footprint must be sent again: true when the preview
    // resends its visible rectangle (a view hosts the in-preview tool);
    // otherwise, or without it, the whole image is marked.
    void setFootprintRequester(std::function<bool()> requester) { m_footprintRequester = std::move(requester); }
    // The profile to render for while the navigator knows no screen of its own.
    void setFallbackProfile(std::function<ColorManager::ColorProfilePtr()> profile) { m_fallbackProfile = std::move(profile); }

    void refresh();
    void updateFootprint();
    QRect imageRect() const { return m_imageRect; }
    QRect footprint() const { return m_footprint; }
    QPixmap pixmap() const { return m_pixmap; }
    bool isPending() const { return m_pending; }
    // Renders wait while the panel that shows it is collapsed.
    bool isExpanded() const { return m_expanded; }

    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

    // Held while a brush stroke or a transform slide runs.
    bool isPaused() const { return m_paused; }

signals:
    void viewRecentered(double x, double y);

public slots:
    void setCurrentRectangle(const QRectF& footprint);
    void currentImageChanged(const MediaItemPtr& item, const QPixmap& renderedP);
    void setPaused(bool paused);
    void setExpanded(bool expanded);
    void onClearTimeout();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void batchNewRender();
    void NewRenderedImageOfSelectedItem();
    void onScreenChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static bool isRenderable(const std::shared_ptr<ImageMediaItem>& item);
    static QSize shownSize(const ImageMediaItem& image);
    void layOut(const QSize& source);
    void recentre(const QPoint& at, bool press);
    void resumeIfDeferred();
    double devicePixelRatioShown() const;

    QPointer<QWindow> m_window;
    ColorManager::ColorProfilePtr m_displayProfile;
    QAbstractItemModel* m_itemsModel = nullptr;
    RequestServer* m_server = nullptr;
    bool m_layoutValid = false;
    QPointF m_lastCenter{ -1, -1 };
    std::shared_ptr<ImageMediaItem> m_item;
    QSize m_imageSize;
    QRect m_imageRect;
    QRect m_previousImageRect;
    QRect m_footprint;
    QRect m_previousFootprint;
    QSize m_sourceSize;
    QPixmap m_pixmap;
    bool m_pending = false;
    bool m_paused = false;
    bool m_expanded = true;
    bool m_deferred = false;
    QTimer* m_batchTimer = nullptr;
    bool m_rerenderRequested = false;
    QBrush m_transparencyBrush;
    QPixmap m_cover;
    QPoint m_markerPos{ 0, 0 };
    bool m_firstRequest = true;
    QTimer* m_clearTimer = nullptr;
    std::function<bool()> m_footprintRequester;
    std::function<ColorManager::ColorProfilePtr()> m_fallbackProfile;
};
