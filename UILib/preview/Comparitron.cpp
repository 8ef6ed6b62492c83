/*
 * Compares the pictures of the preview's first two views and shows the difference in a floating
 * tool dialog. A single-shot timer gathers bursts of change signals into one run of compare, which
 * passes both pixmaps to compareImages and puts the result on a label. compareImages works in a
 * fixed order: crop to the common area, search the shift, move the second image, take the
 * difference, then grey the strips without data. Keys caught by an application-wide event filter
 * change the user offset and the mode while the dialog is shown.
 */
#include "Comparitron.h"

#include "ColorSpaceConversion.h"
#include "ImageIO2.h"
#include "MainView.h"
#include "MainWidget.h"
#include "NativeSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The address of one channel of one pixel, asked of the buffer so that callers need not know how
// it is laid out. It suits one-byte samples, and (x, y) has to lie inside the buffer's area.
uint8_t* sample(const BFImageBuffer& buffer, int x, int y, int channel)
{
    return static_cast<uint8_t*>(buffer(Vector2<int>(x, y), channel));
}

// B's content moved by -shift: each pixel takes B's pixel at (x, y) + shift
// where that lies in B; the rest stays empty.
BFImageBufferPtr shifted(const BFImageBuffer& b, QPoint shift)
{
    auto moved = std::make_shared<BFImageBuffer>(b.organization, b.area, b.bytesPerSample);
    const int channels = b.organization.totalChannels;
    for (int y = b.area.top; y < b.area.bottom; ++y) {
        const int fromY = y + shift.y();
        if (fromY < b.area.top || fromY >= b.area.bottom)
            continue;
        for (int x = b.area.left; x < b.area.right; ++x) {
            const int fromX = x + shift.x();
            if (fromX < b.area.left || fromX >= b.area.right)
                continue;
            for (int c = 0; c < channels; ++c)
                *sample(*moved, x, y, c) = *sample(b, fromX, fromY, c);
        }
    }
    return moved;
}

// The strips the shift left without data, grey.
void greyEmptyStrips(BFImageBuffer& d, QPoint shift)
{
    const int colours = d.organization.colorChannels;
    const IntRect& a = d.area;
    for (int y = a.top; y < a.bottom; ++y) {
        for (int x = a.left; x < a.right; ++x) {
            // The mirror of the bounds tests in shifted. With columns 0 to 99, a shift of 3 marks
            // x >= 97 and a shift of -3 marks x < 3. The two have to agree, or comparisons with
            // empty pixels would show.
            const bool strip = (shift.x() < 0 && x < a.left - shift.x()) || (shift.x() > 0 && x >= a.right - shift.x()) ||
                               (shift.y() < 0 && y < a.top - shift.y()) || (shift.y() > 0 && y >= a.bottom - shift.y());
            if (strip)
                for (int c = 0; c < colours; ++c)
                    *sample(d, x, y, c) = 64;
        }
    }
}

// Absolute difference per colour channel: 200 against 180 gives 20, and equal pixels turn black.
// Both images are read at the same coordinates, so unequal areas give null, as do samples wider
// than a byte.
BFImageBufferPtr plainDifference(const BFImageBuffer& a, const BFImageBuffer& b)
{
    if (a.area != b.area || a.bytesPerSample != 1 || b.bytesPerSample != 1)
        return nullptr;
    auto d = std::make_shared<BFImageBuffer>(b.organization, b.area, 1);
    const int colours = b.organization.colorChannels;
    const bool alpha = b.organization.totalChannels > colours;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x) {
            for (int c = 0; c < colours; ++c)
                *sample(*d, x, y, c) = uint8_t(std::abs(int(*sample(a, x, y, c)) - int(*sample(b, x, y, c))));
            // Alpha is copied, not subtracted: two opaque images would give 255 - 255 = 0, an
            // invisible result.
            if (alpha)
                *sample(*d, x, y, colours) = *sample(a, x, y, colours);
        }
    return d;
}

} // namespace

Comparitron::Comparitron(MainWidget* mainWidget, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , mainWidget_(mainWidget)
    , scrollArea_(new QScrollArea(this))
    , pixmap_(new QLabel)
    , timer_(new QTimer(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Comparitron"));
    resize(200, 200);
    setMinimumSize(200, 200);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(8, 8, 8, 8);
    scrollArea_->setObjectName(QStringLiteral("scrollArea"));
    scrollArea_->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 182, 182);
    auto* inner = new QVBoxLayout(contents);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    pixmap_->setObjectName(QStringLiteral("pixmap"));
    pixmap_->setParent(contents);
    inner->addWidget(pixmap_);
    inner->addStretch();
    scrollArea_->setWidget(contents);
    column->addWidget(scrollArea_);
    timer_->setSingleShot(true);
    timer_->setInterval(250);
    connect(timer_, &QTimer::timeout, this, &Comparitron::compare);
    QSettings settings;
    settings.beginGroup(objectName());
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    updateTitle();
}

Comparitron::~Comparitron()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

BFImageBufferPtr Comparitron::imageToBuffer(const QImage& source)
{
    // Format_ARGB32 is not premultiplied, so colour values can be taken as they are and rows read
    // as QRgb. Other formats are converted first.
    const QImage image =
        source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    PixelOrganization org(ColorModelRGB, 3, true);
    auto buffer = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, image.width(), image.height()), 1);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            uint8_t* p = sample(*buffer, x, y, 0);
            // The distance between the first two channels is measured, not assumed, so interleaved
            // and planar layouts both work. The third and fourth channels are taken to follow at
            // the same distance.
            const int step = int(sample(*buffer, x, y, 1) - p);
            p[0] = uint8_t(qRed(row[x]));
            p[step] = uint8_t(qGreen(row[x]));
            p[2 * step] = uint8_t(qBlue(row[x]));
            p[3 * step] = uint8_t(qAlpha(row[x]));
        }
    }
    return buffer;
}

QPoint Comparitron::calculateOffset(const BFImageBuffer& a, const BFImageBuffer& b)
{
    const int w = a.area.Width();
    const int h = a.area.Height();
    // At most 16 pixels each way, less for small images: 80 x 50 gives radius 5 and side 11, so
    // 121 shifts. The region below reaches a tenth of each dimension from the centre, and so does
    // the radius at most, which keeps the shifted region inside the image.
    const int radius = std::min({16, w / 10, h / 10});
    const int cx = a.area.left + w / 2;
    const int cy = a.area.top + h / 2;
    const IntRect region(cx - w / 10, cy - h / 10, cx + w / 10, cy + h / 10);
    const int side = 2 * radius + 1;
    // All shifts at once: the two images go to CIELAB a single time.
    const std::vector<double> means =
        ColorSpaceConversion::instance().meanDeltaE1976OverShifts(a, b, region, radius);
    if (means.size() != size_t(side) * size_t(side))
        return QPoint();
    // Each row keeps its first smallest; the first row of the smallest wins.
    std::vector<double> best(size_t(side), 1.0e30);
    std::vector<int> bestX(size_t(side), 0);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            // Rows are vertical shifts and columns horizontal ones, both from -radius to radius.
            // With radius 5 and side 11, index 72 is row 6, column 6, the shift (1, 1).
            const double mean = means[size_t(row * side + column)];
            if (mean < best[size_t(row)]) {
                best[size_t(row)] = mean;
                bestX[size_t(row)] = column - radius;
            }
        }
    int winner = 0;
    for (int row = 1; row < side; ++row)
        if (best[size_t(row)] < best[size_t(winner)])
            winner = row;
    return QPoint(bestX[size_t(winner)], winner - radius);
}

BFImageBufferPtr Comparitron::compareImages(const QImage& first, const QImage& second, QPoint userOffset, int mode,
                                           QPoint* calculated)
{
    BFImageBufferPtr a = imageToBuffer(first);
    BFImageBufferPtr b = imageToBuffer(second);
    // Images of different size are compared over what both cover: 800 x 600 and 801 x 599 give 800
    // x 599. Without a common area, *calculated stays untouched.
    if (a->area != b->area) {
        const IntRect common(std::max(a->area.left, b->area.left), std::max(a->area.top, b->area.top),
                             std::min(a->area.right, b->area.right), std::min(a->area.bottom, b->area.bottom));
        if (common.IsEmpty())
            return nullptr;
        a = std::make_shared<BFImageBuffer>(*a, common);
        b = std::make_shared<BFImageBuffer>(*b, common);
    }
    // The search sees the images before the user offset is applied, so the found shift does not
    // depend on the arrow keys and the two can be added.
    const QPoint found = calculateOffset(*a, *b);
    if (calculated)
        *calculated = found;
    const QPoint total = userOffset + found;
    if (!total.isNull())
        b = shifted(*b, total);
    BFImageBufferPtr d;
    if (mode == 0) {
        float mean = 0, above1 = 0, above2 = 0, above3 = 0;
        d = ColorSpaceConversion::instance().CIELAB_DeltaE_1976(*a, *b, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f,
                                                                20.0f, &above1, &above2, &above3, true);
    } else {
        d = plainDifference(*a, *b);
    }
    // Done after the difference, because the moved image has no data there and the result would be
    // meaningless.
    if (d && !total.isNull())
        greyEmptyStrips(*d, total);
    return d;
}

QPixmap Comparitron::resultPixmap() const
{
    return pixmap_->pixmap(Qt::ReturnByValue);
}

void Comparitron::clearPixmap()
{
    pixmap_->setPixmap(QPixmap());
    pixmap_->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A running timer is not restarted, so a steady stream of signals cannot put the comparison off
// for ever: the first request starts the 250 ms wait and later ones join it.
void Comparitron::batchCompare()
{
    if (!timer_->isActive())
        timer_->start();
}

void Comparitron::compare()
{
    if (!mainWidget_ || !mainWidget_->isActive() || mainWidget_->layout() == MainWidget::Single) {
        clearPixmap();
        return;
    }
    const QList<MainView*>& views = mainWidget_->views();
    if (views.size() < 2)
        return;
    const QPixmap firstPixmap = views[0]->displayedPixmap();
    const QImage first = firstPixmap.toImage();
    const QImage second = views[1]->displayedPixmap().toImage();
    if (first.isNull() || second.isNull()) {
        clearPixmap();
        return;
    }
    BFImageBufferPtr d = compareImages(first, second, userOffset_, mode_, &calculatedOffset_);
    std::shared_ptr<QImage> shown = d ? ImageIO2::toQImage(d) : nullptr;
    if (!shown) {
        clearPixmap();
        return;
    }
    // The image shares the buffer's memory, which goes with this scope.
    QImage image = shown->copy();
    // The images hold device pixels, and so do the offsets. With the first view's ratio passed on,
    // 1600 pixels at ratio 2 take 800 logical pixels of the label.
    const qreal ratio = firstPixmap.devicePixelRatio();
    image.setDevicePixelRatio(ratio);
    const QPixmap result = QPixmap::fromImage(image);
    pixmap_->setPixmap(result);
    pixmap_->setFixedSize(qRound(result.width() / ratio), qRound(result.height() / ratio));
    updateTitle();
}

void Comparitron::updateTitle()
{
    setWindowTitle(QStringLiteral("calculateOffset (%1,%2) userOffset (%3,%4)  Mode:%5")
                       .arg(calculatedOffset_.x())
                       .arg(calculatedOffset_.y())
                       .arg(userOffset_.x())
                       .arg(userOffset_.y())
                       .arg(mode_ == 0 ? QStringLiteral("deltaE") : QStringLiteral("Difference")));
}

void Comparitron::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    batchCompare();
    // Show events can come again without a hide between them; the empty-list test keeps the
    // signals from being connected twice.
    if (mainWidget_ && watching_.isEmpty()) {
        watching_ << connect(mainWidget_, &MainWidget::activeChanged, this, &Comparitron::batchCompare)
                  << connect(mainWidget_, &MainWidget::layoutChanged, this, &Comparitron::batchCompare)
                  << connect(mainWidget_, &MainWidget::mainPixmapChanged, this, &Comparitron::batchCompare);
    }
    qApp->installEventFilter(this);
}

void Comparitron::hideEvent(QHideEvent* event)
{
    for (const QMetaObject::Connection& connection : qAsConst(watching_))
        disconnect(connection);
    watching_.clear();
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool Comparitron::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && scrollArea_->hasFocus()) {
        bool handled = true;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left: userOffset_.rx() -= 1; break;
        // shifted reads from (x, y) + shift, so adding 1 to x moves the second image one pixel to
        // the left.
        case Qt::Key_Right: userOffset_.rx() += 1; break;
        case Qt::Key_Up: userOffset_.ry() -= 1; break;
        case Qt::Key_Down: userOffset_.ry() += 1; break;
        case Qt::Key_PageUp: mode_ = (mode_ + 1) % 2; break;
        default: handled = false;
        }
        if (handled) {
            // Compares at once, without the timer. The title is set again because compare can
            // leave early without updating it. Returning true ends the key's delivery, so the
            // scroll area does not scroll as well.
            compare();
            updateTitle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
