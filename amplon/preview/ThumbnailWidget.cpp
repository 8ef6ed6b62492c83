#include "ThumbnailWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <new>

#include "CorrectedPicture.h"
#include "HostReadDepth.h"
#include "IHostAdapter.h"
#include "Image.h"
#include "PixelReduction.h"
#include "ShellMessages.h"

namespace amplon {

namespace {

// A picture with alpha is shown over white: its colour samples become the
// white-composited ones (straight or premultiplied as the layer holds them).
void FlattenOverWhite(Image<unsigned char>& pixels)
{
    PixelOrganization const& org = pixels.organization;
    if (!org.hasAlpha)
        return;
    bool const premultiplied = org.alphaMode == 0;
    IntRect const& area = pixels.area;
    for (int y = area.top; y < area.bottom; ++y)
    {
        unsigned char* p = pixels.PixelAt(area.left, y);
        for (int x = 0; x < area.Width(); ++x, p += pixels.pixelStep)
        {
            unsigned const a = p[org.AlphaIndex()];
            for (int i = 0; i < org.colorChannels; ++i)
            {
                unsigned const c = p[org.ColorStart() + i];
                unsigned const over = premultiplied ? std::min(255u, c + 255u - a) : (c * a + 255u * (255u - a) + 127u) / 255u;
                p[org.ColorStart() + i] = static_cast<unsigned char>(over);
            }
        }
    }
}

} // namespace

ThumbnailWidget::ThumbnailWidget(IHostAdapter* adapter) : host(adapter)
{
    setObjectName(QStringLiteral("navigator"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setMinimumHeight(200);
    setMaximumHeight(200);
    setToolTip(tr("Movable red box shows how much of your image is visible in the preview window"));
    connect(&reduction, &QFutureWatcherBase::finished, this, &ThumbnailWidget::reductionDone);
    if (host)
    {
        // Queued: the read that brought them may have run on any thread.
        connect(host, &IHostAdapter::hostPixelsArrived, this, &ThumbnailWidget::hostPixelsCame, Qt::QueuedConnection);
        connect(
            host, &IHostAdapter::hostPixelsRefused, this,
            [this](int id) {
                if (id == awaitedImage)
                    awaitedImage = -1;
            },
            Qt::QueuedConnection);
    }
}

void ThumbnailWidget::hostPixelsCame(int id)
{
    if (id != awaitedImage)
        return;
    awaitedImage = -1;
    if (host && id == host->currentImageID())
        NewImage();
}

QImage ThumbnailWidget::DisplayPicture(Image<unsigned char>& pixels, PixelOrganization const& organization)
{
    // The host corrects the image's colour for the screen as it does the
    // preview's pixels, so both show the same colour.
    return CorrectedPicture(*host, pixels, organization);
}

void ThumbnailWidget::NewImage()
{
    if (!host || host->imageCount() == 0 || host->currentImageID() == -1)
        return;
    HostReadScope const scope;
    if (!scope.outermost())
    {
        // Inside another host read: come back once it has ended.
        QTimer::singleShot(0, this, &ThumbnailWidget::NewImage);
        return;
    }
    ++newImages;
    loadNeeded = false;
    QRect const contents = contentsRect();
    int const aw = contents.width() - 1, ah = contents.height() - 1;
    bounds = host->layerArea();
    int const iw = bounds.Width(), ih = bounds.Height();
    if (aw < 2 || ah < 2 || iw <= 0 || ih <= 0)
        return;
    int tw = iw, th = ih;
    if (iw > aw || ih > ah)
    {
        // Reduced to fit, at least 2 pixels a side; never enlarged.
        double const s = std::max(double(iw) / aw, double(ih) / ah);
        tw = std::max(2, std::min(aw, int(iw / s)));
        th = std::max(2, std::min(ah, int(ih / s)));
    }
    PixelOrganization const organization = host->inputPixelOrganization();
    Vector2<int> const size(tw, th);
    // A photograph of a hundred megapixels takes a while to reduce: the
    // pool does it where the host's pixels allow.
    if (std::shared_ptr<Image<unsigned char> const> const source = host->scalingSource(size))
    {
        reductionOf = newImages;
        reductionArea = QSize(aw, ah);
        // A host slow to correct would hold the GUI thread, and a render
        // turning its events, for as long. Through the host's gate: the
        // host may go before the job ends.
        ScreenCorrection const screen = ScreenCorrectionOf(*host);
        reduction.setFuture(QtConcurrent::run([source, organization, size, screen] {
            Reduced made;
            try
            {
                made.pixels = PixelReduction::EightBit(*source, organization, size, 1, "The navigator's picture");
                if (made.pixels)
                    FlattenOverWhite(*made.pixels);
                if (made.pixels && screen.onAnyThread())
                    made.shown = CorrectedPicture(screen, *made.pixels, organization);
            }
            catch (std::bad_alloc const&)
            {
                made = Reduced();
                made.outOfMemory = true;
            }
            return made;
        }));
        return;
    }
    // Not held yet: the host hands them over on a worker and the picture
    // comes with them, the GUI thread never waiting for the host.
    if (host->fetchScalingSource())
    {
        awaitedImage = host->currentImageID();
        return;
    }
    try
    {
        Image<unsigned char> pixels(organization, IntRect(0, 0, tw, th));
        if (host->readScaledInputPixelsFromPyramid(pixels, size, true) != 0)
            return;
        FlattenOverWhite(pixels);
        place(pixels, organization, QSize(aw, ah));
    }
    catch (std::bad_alloc const&)
    {
        ranOutOfMemory();
    }
}

void ThumbnailWidget::ranOutOfMemory()
{
    loadFailed = true;
    ShellMessages::critical(QApplication::focusWidget(),
                            QCoreApplication::translate(
                                "QObject", "The filter ran out of available memory while rendering the preview image."));
    update();
}

void ThumbnailWidget::reductionDone()
{
    if (reductionOf != newImages || reduction.future().resultCount() == 0)
        return;
    Reduced const reduced = reduction.result();
    if (reduced.outOfMemory)
        return ranOutOfMemory();
    // A reduction that failed said so; the last picture stays.
    if (!reduced.pixels)
        return;
    if (!reduced.shown.isNull())
    {
        place(reduced.shown, reductionArea);
        return;
    }
    HostReadScope const scope;
    if (!scope.outermost())
    {
        // The correction asks the host: once its read has ended.
        QTimer::singleShot(0, this, &ThumbnailWidget::reductionDone);
        return;
    }
    place(*reduced.pixels, reduced.pixels->organization, reductionArea);
}

void ThumbnailWidget::place(Image<unsigned char>& pixels, PixelOrganization const& organization, QSize const& area)
{
    place(DisplayPicture(pixels, organization), area);
}

void ThumbnailWidget::place(QImage const& shownPixels, QSize const& area)
{
    int const aw = area.width(), ah = area.height(), tw = shownPixels.width(), th = shownPixels.height();
    QImage shown(aw, ah, QImage::Format_RGB888);
    // Qt hands back a null image when the memory cannot hold it.
    if (shown.isNull() || shownPixels.isNull())
        return ranOutOfMemory();
    shown.fill(QColor(192, 192, 192));
    int const dx = (aw - tw) / 2, dy = (ah - th) / 2;
    {
        QPainter painter(&shown);
        painter.drawImage(dx, dy, shownPixels);
    }
    picture = shown;
    loadFailed = false;
    placed = QRect(dx, dy, tw, th);
    box = QRectF(placed.x(), placed.y(), placed.width(), placed.height());
    update();
}

void ThumbnailWidget::setCurrentRectangle(QRectF footprint)
{
    if (bounds.Width() <= 0 || bounds.Height() <= 0)
        return;
    double const sx = double(placed.width()) / bounds.Width(), sy = double(placed.height()) / bounds.Height();
    QRect const contents = contentsRect();
    QRectF next(footprint.x() * sx + placed.left() + contents.left(), footprint.y() * sy + placed.top() + contents.top(),
                footprint.width() * sx, footprint.height() * sy);
    if (!(next.width() > 0 && next.height() > 0))
        next.setSize(QSizeF(0, 0));
    if (next == box)
        return;
    box = next;
    QTimer::singleShot(0, this, [this] { update(); });
}

void ThumbnailWidget::paintEvent(QPaintEvent* event)
{
    HostReadScope const scope;
    if (!scope.outermost())
    {
        update();
        return;
    }
    QRect const contents = contentsRect();
    if (!picture.isNull())
    {
        QPainter painter(this);
        painter.drawImage(contents, picture, picture.rect());
        QPen pen(QColor(255, 74, 74), 2);
        painter.setPen(pen);
        QRectF const bounds =
            QRectF(contents.left() + 1, contents.top() + 1, contents.width() - 2, contents.height() - 2)
                .intersected(QRectF(contents.left() + 1, contents.top() + 1, picture.width() - 2, picture.height() - 2));
        auto clampX = [&bounds](double x) { return std::clamp(x, bounds.left(), bounds.right()); };
        auto clampY = [&bounds](double y) { return std::clamp(y, bounds.top(), bounds.bottom()); };
        QPointF const a(clampX(box.left()), clampY(box.top())), b(clampX(box.right()), clampY(box.bottom()));
        QRectF const drawn(a, b);
        if (contents.contains(drawn.toAlignedRect()))
        {
            painter.drawLine(drawn.topLeft(), drawn.topRight());
            painter.drawLine(drawn.topRight(), drawn.bottomRight());
            painter.drawLine(drawn.bottomRight(), drawn.bottomLeft());
            painter.drawLine(drawn.bottomLeft(), drawn.topLeft());
        }
        painter.end();
        QFrame::paintEvent(event);
    }
    else if (loadNeeded && !loadFailed)
        QTimer::singleShot(0, this, &ThumbnailWidget::NewImage);
}

void ThumbnailWidget::recentre(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || placed.width() <= 0 || placed.height() <= 0)
    {
        event->ignore();
        return;
    }
    event->accept();
    QPoint const at = event->pos() - contentsRect().topLeft();
    QPointF const centre = QRectF(placed).center();
    double const rx = std::clamp((at.x() - centre.x()) / placed.width() + 0.5, 0.0, 1.0);
    double const ry = std::clamp((at.y() - centre.y()) / placed.height() + 0.5, 0.0, 1.0);
    emit viewRecentered(rx, ry);
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* event)
{
    recentre(event);
}

void ThumbnailWidget::mouseMoveEvent(QMouseEvent* event)
{
    recentre(event);
}

} // namespace amplon
