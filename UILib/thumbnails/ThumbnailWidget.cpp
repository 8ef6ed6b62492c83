/*
 * Draws a small picture of the current image with a box for the part the main view shows, and
 * turns clicks and drags into requests to recentre that view. A new image is laid out first, and a
 * queued call then submits its render, whose answer replaces the pixmap. One render is in flight
 * at a time: m_pending blocks further ones, m_rerenderRequested remembers that another is due, and
 * m_deferred does so while the widget is paused or collapsed. The layout links source pixels to
 * widget pixels in both directions, so the box and the mouse depend on m_layoutValid.
 */
#include "ThumbnailWidget.h"

#include "Analytics.h"

#include "MediaCacheRequest.h"
#include "MediaItemsModel.h"
#include "RequestServer.h"
#include "StyleManager.h"

#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

// Changes to the current item within this time share one render.
constexpr int BatchMs = 200;
// How long the old picture may stay once the new item cannot be rendered.
constexpr int ClearMs = 1000;
// Side of the smallest box drawn, in widget pixels.
constexpr int MarkerSize = 10;

QColor backgroundColour()
{
    // Looked up once: the style's colours do not change while running.
    static const QColor colour = [] {
        StyleManager* style = StyleManager::instance();
        const QColor named = style ? style->color(QStringLiteral("COLOR8")) : QColor();
        return named.isValid() ? named : QColor(0x33, 0x33, 0x33);
    }();
    return colour;
}

}  // namespace

ThumbnailWidget::ThumbnailWidget(QAbstractItemModel* itemsModel, int width, RequestServer* server, QWidget* parent)
    : QFrame(parent), m_itemsModel(itemsModel), m_server(server)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // Four to three, rounded to the nearest pixel: a width of 201 gives 150.75 + 0.5, cut to 151.
    setFixedSize(width, int(width * 3 * 0.25 + 0.5));
    if (server)
        attachServer(server);
    m_transparencyBrush = QBrush(QPixmap(QStringLiteral(":/res/transparencygrid.png")));
    if (itemsModel)
        connect(itemsModel, &QAbstractItemModel::dataChanged, this, &ThumbnailWidget::onDataChanged);
    m_batchTimer = new QTimer(this);
    m_batchTimer->setSingleShot(true);
    m_batchTimer->setInterval(BatchMs);
    connect(m_batchTimer, &QTimer::timeout, this, &ThumbnailWidget::NewRenderedImageOfSelectedItem);
    m_clearTimer = new QTimer(this);
    m_clearTimer->setSingleShot(true);
    m_clearTimer->setInterval(ClearMs);
    connect(m_clearTimer, &QTimer::timeout, this, &ThumbnailWidget::onClearTimeout);
}

ThumbnailWidget::~ThumbnailWidget()
{
    if (m_clearTimer->isActive()) {
        m_clearTimer->stop();
        onClearTimeout();
    }
}

// The positive size matters beyond the render: layOut divides by it when the image has no cropped
// size.
bool ThumbnailWidget::isRenderable(const std::shared_ptr<ImageMediaItem>& item)
{
    return item && !item->id().isNull() && item->isRenderable() && item->pixelWidth() > 0 && item->pixelHeight() > 0;
}

// Before the first show, and while hidden, there is no window to ask, so the widget's own ratio
// serves.
double ThumbnailWidget::devicePixelRatioShown() const
{
    return m_window ? m_window->devicePixelRatio() : devicePixelRatioF();
}

void ThumbnailWidget::currentImageChanged(const MediaItemPtr& item, const QPixmap& renderedP)
{
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    // The same image again keeps its picture and its running render. refresh resets m_item to get
    // past this test.
    if (image && m_item && image->id() == m_item->id())
        return;
    m_item = image;
    if (m_server)
        m_server->cancelRequests(this);
    // The cancelled request is no longer waited for. With m_pending left set, the queued call
    // below would note a rerender instead of submitting one.
    m_pending = false;
    m_firstRequest = true;
    if (!isRenderable(image)) {
        // The old picture stays a moment: the next item may be shown soon.
        m_previousImageRect = m_imageRect;
        m_previousFootprint = m_footprint;
        m_clearTimer->start();
    } else {
        layOut(shownSize(*image));
        m_clearTimer->stop();
        // A picture the caller already has bridges the time until this widget's own render
        // arrives.
        if (!renderedP.isNull())
            m_pixmap = renderedP;
    }
    QTimer::singleShot(0, this, &ThumbnailWidget::NewRenderedImageOfSelectedItem);
    updateFootprint();
    update();
}

QSize ThumbnailWidget::shownSize(const ImageMediaItem& image)
{
    // The render shows the image as its edit crops it, and the preview's
    // rectangles are in the cropped image's pixels.
    const QSize cropped = image.croppedSize();
    return cropped.width() > 0 && cropped.height() > 0 ? cropped : QSize(image.pixelWidth(), image.pixelHeight());
}

void ThumbnailWidget::layOut(const QSize& source)
{
    m_sourceSize = source;
    const QRect contents = contentsRect();
    // QRect's right and bottom are the last pixel inside, so this is one less than the contents
    // each way: 198 by 148 gives 197 by 147.
    const QSize available(contents.right() - contents.left(), contents.bottom() - contents.top());
    // The limit of 1.0 keeps small images at their own size. A 6000 by 4000 source in 197 by 147
    // scales by 197 / 6000, giving 197 by 132 with 7 pixels above it.
    const double scale = qMin(1.0, qMin(double(available.width()) / m_sourceSize.width(),
                                         double(available.height()) / m_sourceSize.height()));
    // Laid out at the fitted size whatever the screen's ratio, so the
    // footprint maps onto what is drawn; the render has the pixels.
    m_imageSize = QSize(qMax(1, int(std::ceil(m_sourceSize.width() * scale))),
                        qMax(1, int(std::ceil(m_sourceSize.height() * scale))));
    // Rounding up can overshoot the space by a pixel, which this takes back.
    m_imageSize = m_imageSize.boundedTo(available);
    const int left = (available.width() - m_imageSize.width()) / 2;
    const int top = (available.height() - m_imageSize.height()) / 2;
    m_imageRect = QRect(left, top, m_imageSize.width(), m_imageSize.height());
    m_layoutValid = true;
}

void ThumbnailWidget::NewRenderedImageOfSelectedItem()
{
    // The running render may predate the latest change, so requestFinished starts another one when
    // it sees this flag.
    if (m_pending) {
        m_rerenderRequested = true;
        return;
    }
    if (!m_item) {
        m_cover = QPixmap();
        return;
    }
    if (m_paused || !m_expanded) {
        if (m_clearTimer->isActive())
            m_clearTimer->stop();
        // One flag stands for however many calls come in meanwhile; resumeIfDeferred sends a
        // single render for them.
        m_deferred = true;
        return;
    }
    if (!m_server || !isRenderable(m_item)) {
        if (!m_server)
            qWarning("ThumbnailWidget: no media cache, the navigator cannot render");
        return;
    }
    const double ratio = devicePixelRatioShown();
    QSize target(int(m_imageRect.width() * ratio), int(m_imageRect.height() * ratio));
    // Asking for more pixels than the source has gains nothing: a 300 by 200 image shown at 197 by
    // 132 with a ratio of 2 would ask for 394 by 264, and gets 300 by 200 instead.
    if (m_sourceSize.width() < target.width() || m_sourceSize.height() < target.height())
        target = m_sourceSize;
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::NavigatorThumbnail;
    request.targetSize = target;
    request.targetArea = IntRect(0, 0, target.width(), target.height());
    // The first request for an image may be answered from embedded data for speed; the follow-up
    // from requestFinished may not.
    request.allowThumbnailData = m_firstRequest;
    request.applyCurrentEdit = true;
    request.wholeImage = true;
    request.toImage = true;
    request.maxChannelValue = 255;
    request.devicePixelRatio = ratio;
    // The profile of the window comes first, then the one from the fallback callback, and an empty
    // one if neither exists.
    request.displayProfile = m_displayProfile ? m_displayProfile
                                              : (m_fallbackProfile ? m_fallbackProfile() : ColorManager::ColorProfilePtr());
    auto* items = qobject_cast<MediaItemsModel*>(m_itemsModel);
    const DisplayParams params = items ? items->displayParamsFor(m_item) : DisplayParams();
    // The render gets the item as it stands now, so later changes to m_item do not reach it
    // halfway.
    auto copy = std::make_shared<ImageMediaItem>(*m_item);
    // A refused request leaves m_pending false, so the next call can try again.
    m_pending = m_server->submitRequest(copy, params, request, this, QVariant(), nullptr);
    if (!m_pending)
        qInfo() << "ThumbnailWidget: the media cache refused the navigator's render of" << m_item->fileName();
}

void ThumbnailWidget::requestFinished(const QVariant& result, const QVariant&, const QVariant&)
{
    // Has to come first, or the render started further down would merely set m_rerenderRequested.
    m_pending = false;
    m_clearTimer->stop();
    m_cover = QPixmap();
    const QImage image = result.value<QImage>();
    bool fromThumbnailData = false;
    if (!image.isNull()) {
        fromThumbnailData = image.text(QStringLiteral("fromThumbnailData")) == QLatin1String("true");
        m_pixmap = QPixmap::fromImage(image);
        update();
    }
    // A change made during the render goes before the detailed pass. m_firstRequest stays as it
    // is, so the detailed pass can still follow the rerender.
    if (m_rerenderRequested) {
        m_rerenderRequested = false;
        batchNewRender();
    } else if (m_firstRequest && fromThumbnailData) {
        // The embedded thumbnail first, then the image itself.
        m_firstRequest = false;
        NewRenderedImageOfSelectedItem();
    }
}

void ThumbnailWidget::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    resumeIfDeferred();
}

void ThumbnailWidget::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    resumeIfDeferred();
}

void ThumbnailWidget::resumeIfDeferred()
{
    // The render held back while paused or collapsed goes out once both lift.
    if (!m_paused && m_expanded && m_deferred) {
        m_deferred = false;
        NewRenderedImageOfSelectedItem();
    }
}

void ThumbnailWidget::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles)
{
    // An empty role list means by Qt's convention that anything may have changed, so it counts as
    // affecting the image.
    if (!MediaItemsModel::rolesAffectImage(roles) && !roles.isEmpty())
        return;
    auto* items = qobject_cast<MediaItemsModel*>(m_itemsModel);
    QItemSelectionModel* selection = items ? items->selectionModel() : nullptr;
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    // The row range counts just within one parent, so in a grouped model the same row of another
    // group does not match.
    if (!current.isValid() || current.parent() != topLeft.parent() || current.row() < topLeft.row()
        || current.row() > bottomRight.row())
        return;
    // A new crop gives the picture another shape.
    if (m_layoutValid && isRenderable(m_item) && shownSize(*m_item) != m_sourceSize) {
        layOut(shownSize(*m_item));
        updateFootprint();
        update();
    }
    batchNewRender();
}

void ThumbnailWidget::batchNewRender()
{
    // A running timer is not restarted: a steady stream of changes, such as a dragged slider, then
    // renders every 200 ms instead of waiting for the stream to end.
    if (!m_batchTimer->isActive())
        m_batchTimer->start();
}

// Without a valid layout the mouse handlers do nothing and the box falls back to the small marker.
void ThumbnailWidget::onClearTimeout()
{
    m_item.reset();
    m_pixmap = QPixmap();
    m_previousImageRect = QRect();
    m_previousFootprint = QRect();
    m_layoutValid = false;
    update();
}

void ThumbnailWidget::refresh()
{
    if (m_server)
        m_server->cancelRequests(this);
    m_pending = false;
    if (!isRenderable(m_item))
        return;
    if (m_cover.isNull()) {
        m_cover = QPixmap(size());
        m_cover.fill(Qt::transparent);
        render(&m_cover, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    const MediaItemPtr item = m_item;
    // Without the reset currentImageChanged would see the same id and return at once. The local
    // handle keeps the item alive meanwhile.
    m_item.reset();
    currentImageChanged(item, m_pixmap);
    updateFootprint();
}

void ThumbnailWidget::updateFootprint()
{
    // A requester that returns true has taken care of the box itself; otherwise the box covers the
    // whole image.
    if (m_footprintRequester && m_footprintRequester())
        return;
    if (m_item)
        setCurrentRectangle(m_layoutValid ? QRectF(QPointF(0, 0), QSizeF(m_sourceSize)) : QRectF());
}

// Takes source pixels and stores the box relative to the picture's top left corner, which
// paintEvent adds back. With 6000 by 4000 shown at 197 by 132, a footprint at 3000, 1000 of 1500
// by 1000 becomes a box at 98, 33 of 49 by 33.
void ThumbnailWidget::setCurrentRectangle(const QRectF& footprint)
{
    QRect next;
    if (!m_layoutValid || m_imageRect.isEmpty() || footprint.width() <= 0 || footprint.height() <= 0
        || m_sourceSize.isEmpty()) {
        // QRect includes both corners, so 0 to 9 makes a box of 10 by 10.
        next = QRect(QPoint(0, 0), QPoint(MarkerSize - 1, MarkerSize - 1));
    } else {
        const double w = m_imageRect.width();
        const double h = m_imageRect.height();
        const int x = int(footprint.x() * w / m_sourceSize.width());
        const int y = int(footprint.y() * h / m_sourceSize.height());
        const int fw = int(footprint.width() * w / m_sourceSize.width());
        const int fh = int(footprint.height() * h / m_sourceSize.height());
        // Either side being too short is enough. With the marker at 40, an x of 48 leaves it there
        // and 49 moves it.
        if (fw < MarkerSize || fh < MarkerSize) {
            // A small box that moves only in steps a hand would notice.
            if (std::abs(x - m_markerPos.x()) >= MarkerSize - 1)
                m_markerPos.setX(x);
            if (std::abs(y - m_markerPos.y()) >= MarkerSize - 1)
                m_markerPos.setY(y);
            next = QRect(m_markerPos, QSize(MarkerSize, MarkerSize));
        } else {
            next = QRect(x, y, fw, fh);
            m_markerPos = QPoint(0, 0);
        }
    }
    if (next == m_footprint)
        return;
    m_footprint = next;
    update();
}

// The reverse of setCurrentRectangle: with the picture 197 by 132 at 0, 7 for a 6000 by 4000
// source, a click at 98, 73 gives about 2985, 2000. Points beside the picture are pulled to its
// nearest edge, so a drag may leave it.
void ThumbnailWidget::recentre(const QPoint& at, bool pressed)
{
    const double w = m_imageRect.width();
    const double h = m_imageRect.height();
    if (w <= 0 || h <= 0)
        return;
    const double x = qBound(0.0, double((at.x() - m_imageRect.left()) * m_sourceSize.width()) / w,
                            double(m_sourceSize.width()));
    const double y = qBound(0.0, double((at.y() - m_imageRect.top()) * m_sourceSize.height()) / h,
                            double(m_sourceSize.height()));
    // A drag along an edge can keep giving the same clamped point, which is announced once.
    // Tracking is tied to the press, so a drag does not count at each step.
    if (QPointF(x, y) != m_lastCenter) {
        if (pressed)
            Analytics::track(QStringLiteral("Navigator"), QStringLiteral("Move Center"));
        emit viewRecentered(x, y);
    }
    m_lastCenter = QPointF(x, y);
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_layoutValid)
        return;
    event->accept();
    recentre(event->pos(), true);
}

void ThumbnailWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no button of its own, so the held buttons are tested.
    if (!(event->buttons() & Qt::LeftButton) || !m_layoutValid)
        return;
    event->accept();
    recentre(event->pos(), false);
}

void ThumbnailWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // While a cover is set it is all that is painted; requestFinished takes it away.
    if (!m_cover.isNull()) {
        painter.drawPixmap(0, 0, m_cover);
        return;
    }
    painter.fillRect(rect(), backgroundColour());
    if (!m_pixmap.isNull()) {
        const bool clearing = m_clearTimer->isActive();
        // During the wait for the clear, m_pixmap is still the old picture and has to be drawn
        // with the rectangles that belong to it.
        const QRect t = clearing ? m_previousImageRect : m_imageRect;
        const QRect f = clearing ? m_previousFootprint : m_footprint;
        if (m_pixmap.hasAlphaChannel())
            painter.fillRect(t, m_transparencyBrush);
        painter.drawPixmap(t, m_pixmap);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
        // A half-transparent dark line just inside the white one keeps the box visible on bright
        // pictures.
        painter.drawRect(QRect(QPoint(t.left() + f.left() + 1, t.top() + f.top() + 1),
                               QPoint(t.left() + f.right() - 1, t.top() + f.bottom() - 1)));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(QRect(QPoint(t.left() + f.left(), t.top() + f.top()),
                               QPoint(t.left() + f.right(), t.top() + f.bottom())));
    }
    // QFrame opens a painter of its own on this widget, and two may not be active at once. The
    // frame is drawn last, on top of the picture.
    painter.end();
    QFrame::paintEvent(event);
}

void ThumbnailWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_window)
        return;
    // The native window may not exist yet; m_window then stays null and the next show tries again.
    m_window = window() ? window()->windowHandle() : nullptr;
    if (!m_window)
        return;
    m_displayProfile = ColorManager::displayProfileForView(m_window->winId());
    connect(m_window, &QWindow::screenChanged, this, &ThumbnailWidget::onScreenChanged);
}

void ThumbnailWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_window)
        disconnect(m_window, &QWindow::screenChanged, this, &ThumbnailWidget::onScreenChanged);
    // Forgetting the window and its profile lets the next show pick up a different window, for
    // instance after the widget was moved to another parent.
    m_displayProfile.reset();
    m_window = nullptr;
}

void ThumbnailWidget::onScreenChanged()
{
    // Just the profile is replaced here; the next request carries it.
    if (m_window)
        m_displayProfile = ColorManager::displayProfileForView(m_window->winId());
}
