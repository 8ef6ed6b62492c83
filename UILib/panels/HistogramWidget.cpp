/*
 * Draws the histogram and turns mouse actions on it into edits made through the parameter control.
 * New data passes two stages: the bars are built with one column per bin, then stretched to the
 * widget's size with a shadow and cached, so that painting only lays the pixmap over the grid,
 * thresholds and band. hasData_, hover_ and mouseInside_ together decide what is shown. A drag
 * runs from press through moves to release and starts only on a band that an earlier move made
 * active.
 */
#include "HistogramWidget.h"

#include "Analytics.h"
#include "BusyWidget.h"
#include "ClippingButton.h"
#include "HistogramParameterControl.h"
#include "StyleManager.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The bits are combined with OR into one colour: red and blue clipped together give 0xFF00FF.
constexpr QRgb RedBit = 0xFF0000;
constexpr QRgb GreenBit = 0x00FF00;
constexpr QRgb BlueBit = 0x0000FF;

// The count of a bin as drawn: for all channels the largest of the three.
qint64 drawnCount(const QVector<qint64>* channels, int channel, int bin)
{
    // value() yields 0 past the end of a vector, so channels of unequal length can be compared bin
    // by bin.
    if (channel == 0)
        return std::max({ channels[0].value(bin), channels[1].value(bin), channels[2].value(bin) });
    return channels[channel - 1].value(bin);
}

// bits is a set of channels: 1 red, 2 green, 4 blue. Overlapping bars take the mixed colour, so 3
// (red and green) is yellow, while all three together (7) reach the default, a light grey.
QRgb barColour(int bits)
{
    switch (bits) {
    case 1: return 0xFF3333;
    case 2: return 0x33FF33;
    case 4: return 0x3366FF;
    case 3: return 0xFFFF33;
    case 5: return 0xFF33FF;
    case 6: return 0x33FFFF;
    default: return 0xCCCCCC;
    }
}

// The channels with a non-zero bin in [first, last].
QRgb clippedIn(const HistogramData& data, int first, int last)
{
    const QRgb bits[] = { RedBit, GreenBit, BlueBit };
    QRgb colour = 0;
    for (int c = 0; c < 3; ++c) {
        const QVector<qint64> bins = data.histogram(c + 1);
        // Both ends are clamped to the bins that exist, so a threshold outside the range reads
        // nothing out of bounds. One non-zero bin settles the channel.
        for (int i = std::max(0, first); i <= last && i < bins.size(); ++i) {
            if (bins.at(i) != 0) {
                colour |= bits[c];
                break;
            }
        }
    }
    return colour;
}

// Rounds halves away from zero.
int roundedBin(int bins, float threshold)
{
    // Maps a threshold on the 0 to 255 scale to a bin index. With 256 bins 0.5 gives bin 1 and
    // 254.5 gives bin 255; with 64 bins 128 gives 31.6 and so bin 32.
    return int(std::round(double(bins - 1) * threshold / 255.0));
}

} // namespace

HistogramWidget::HistogramWidget(QWidget* parent)
    : QWidget(parent)
    , control_(new HistogramParameterControl)
    , shadowButton_(new ClippingButton(this))
    , highlightButton_(new ClippingButton(this))
    , busy_(new BusyWidget(this))
    , resetAction_(new QAction(tr("Reset"), this))
{
    // Without tracking, moves would arrive only while a button is held, and no band could become
    // active before the press.
    setMouseTracking(true);
    shadowButton_->setObjectName(QStringLiteral("shadowClippingButton"));
    highlightButton_->setObjectName(QStringLiteral("highlightClippingButton"));
    shadowButton_->setToolTip(tr("Show regions where shadows are clipped (%1)")
                                  .arg(QKeySequence(Qt::Key_F7).toString(QKeySequence::NativeText)));
    highlightButton_->setToolTip(tr("Show regions where highlights are clipped (%1)")
                                     .arg(QKeySequence(Qt::Key_F8).toString(QKeySequence::NativeText)));
    shadowButton_->hide();
    highlightButton_->hide();
    busy_->setInitialDelay(3000);
    busy_->setIconHeight(22);
    resetAction_->setToolTip(tr("Reset luminance settings (Shadows, Exposure, and Highlights)"));
    resetAction_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    // The strut keeps this row 24 pixels high while both buttons are hidden. The equal strut in
    // the bottom row balances it, so the busy sign stays centred.
    top->addStrut(24);
    top->addWidget(shadowButton_);
    top->addStretch();
    top->addWidget(highlightButton_);
    layout->addLayout(top);
    layout->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(busy_);
    middle->addStretch();
    layout->addLayout(middle);
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStrut(24);
    layout->addLayout(bottom);

    toolTipTimer_.setSingleShot(true);
    toolTipTimer_.setInterval(1000);
    clearTimer_.setSingleShot(true);
    clearTimer_.setInterval(1000);
    connect(&toolTipTimer_, &QTimer::timeout, this, &HistogramWidget::onToolTipTimeout);
    connect(&clearTimer_, &QTimer::timeout, this, &HistogramWidget::onClearTimeout);

    // The action is enabled exactly when the control reports values other than the defaults. It
    // starts disabled, matching the control's initial hasDefaults_ of true.
    connect(control_, &HistogramParameterControl::hasDefaultValuesChanged, resetAction_,
            [this](bool defaults) { resetAction_->setEnabled(!defaults); });
    connect(resetAction_, &QAction::triggered, control_, &HistogramParameterControl::resetLuminance);
    connect(control_, &HistogramParameterControl::activeDragRegionChanged, this, [this] { update(); });
    connect(control_, &HistogramParameterControl::activeStatusChanged, this, &HistogramWidget::activeStatusChanged);
    connect(shadowButton_, &ClippingButton::activatedChanged, this, &HistogramWidget::shadowClippingChanged);
    connect(highlightButton_, &ClippingButton::activatedChanged, this, &HistogramWidget::highlightClippingChanged);
    // Without the style (a tool without one) the palette's highlight marks
    // the thresholds.
    StyleManager* style = StyleManager::instance();
    actionColor_ = style ? style->color(QStringLiteral("Action")) : palette().color(QPalette::Highlight);
    updateClippingColors();
}

HistogramWidget::~HistogramWidget()
{
    if (clearTimer_.isActive()) {
        clearTimer_.stop();
        onClearTimeout();
    }
    // The control was created without a parent, so Qt does not delete it with the child widgets.
    delete control_;
}

bool HistogramWidget::isShadowClippingChecked() const
{
    return shadowButton_->isChecked();
}

bool HistogramWidget::isHighlightClippingChecked() const
{
    return highlightButton_->isChecked();
}

void HistogramWidget::setShadowClipping(bool checked)
{
    // A button under the pointer keeps its own state, so a value set from outside does not flip it
    // while the user is on it.
    if (!shadowButton_->underMouse())
        shadowButton_->setChecked(checked);
    updateButtonVisibility();
}

void HistogramWidget::setHighlightClipping(bool checked)
{
    if (!highlightButton_->underMouse())
        highlightButton_->setChecked(checked);
    updateButtonVisibility();
}

void HistogramWidget::setHistogramData(const HistogramData& data)
{
    // An empty histogram, as sent after a failed render, leaves the old bars standing. A running
    // clear timer is not stopped either and will still empty the widget.
    if (data.binCount() == 0)
        return;
    // Running the clear now keeps the timer from wiping the new data later. It also drops the old
    // image, so a widget too small to render does not go on showing bars of the previous data.
    if (clearTimer_.isActive()) {
        clearTimer_.stop();
        onClearTimeout();
    }
    data_ = data;
    hasData_ = true;
    updateClippingColors();
    // The clear above switches hover off even with the pointer inside; this brings the band and
    // buttons back without waiting for a move.
    if (mouseInside_)
        setHoverActive(true);
    updateButtonVisibility();
    renderImage();
    renderPixmap();
    update();
}

void HistogramWidget::setChannel(int channel)
{
    if (channel == channel_)
        return;
    channel_ = channel;
    if (hasData_) {
        renderImage();
        renderPixmap();
        update();
    }
}

void HistogramWidget::setThresholds(float black, float white)
{
    blackThreshold_ = black;
    whiteThreshold_ = white;
    updateClippingColors();
    update();
}

void HistogramWidget::setBusy(bool busy)
{
    if (busy) {
        busy_->start();
        // Hover works while a render is awaited, even without data. Stopping does not end it;
        // leaving the widget or a clear does.
        if (mouseInside_)
            setHoverActive(true);
    } else {
        busy_->stop();
    }
}

void HistogramWidget::startClearTimer()
{
    // A further call restarts the full second. Without data there is nothing to clear.
    if (hasData_)
        clearTimer_.start();
}

qint64 HistogramWidget::displayMaximum(const HistogramData& data, int channel)
{
    // Other channels would index outside the array of three below. The 0 makes
    // renderHistogramImage return a transparent image.
    if (channel < 0 || channel > 3)
        return 0;
    qint64 maximum = 0;
    double mean = 0.0;
    double deviation = 0.0;
    if (channel == 0) {
        for (int c = 1; c <= 3; ++c) {
            double m = 0.0;
            double d = 0.0;
            data.meanAndDeviation(c, m, d);
            maximum = std::max(maximum, data.maximum(c));
            // For all channels the mean is the average of the three means, but the deviation is
            // the largest one, so the bound follows the channel that varies most.
            mean += m / 3.0;
            deviation = std::max(deviation, d);
        }
    } else {
        maximum = data.maximum(channel);
        data.meanAndDeviation(channel, mean, deviation);
    }
    // With mean 100 and deviation 50 the bound is 180. A largest bin of 170 is returned as it is;
    // one of 5000 goes on to the search below, which starts at 205.
    const qint64 bound = qint64(mean + 1.6 * deviation);
    if (maximum <= bound)
        return maximum;
    const qint64 top = qint64(double(bound) + 0.5 * deviation);
    const QVector<qint64> channels[3] = { data.histogram(1), data.histogram(2), data.histogram(3) };
    const int bins = channel == 0 ? std::max({ channels[0].size(), channels[1].size(), channels[2].size() })
                                  : channels[channel - 1].size();
    QVector<qint64> values;
    values.reserve(bins);
    for (int bin = 0; bin < bins; ++bin) {
        // Counts are cut at the top level first, so a single huge spike adds no more to the total
        // than a bin that just reaches it.
        const qint64 value = std::min(top, drawnCount(channels, channel, bin));
        if (value > 0)
            values << value;
    }
    if (values.isEmpty())
        return top;
    std::sort(values.begin(), values.end(), std::greater<qint64>());
    qint64 total = 0;
    for (qint64 value : values)
        total += value;
    // A total of 10000 needs 400. Small totals, below 25, truncate to 0 and keep the top level.
    const qint64 need = qint64(double(total) * 0.04);
    if (need <= 0)
        return top;
    // Lower the level from the top until the values above it cover 4 % of
    // the area; the sorted list makes each step a walk from where the last
    // one stopped.
    qint64 level = top;
    // Each step down adds one unit of height for every bin reaching that level. With a top of 205,
    // 20 bins cut there, none between and a need of 400, it takes 20 steps, and 185 is returned.
    // The bound is the floor, which also guarantees that the loop ends.
    qint64 covered = 0;
    int reached = 0;
    while (true) {
        if (level <= bound)
            return bound;
        while (reached < values.size() && values.at(reached) >= level)
            ++reached;
        covered += reached;
        --level;
        if (covered >= need)
            return level;
    }
}

QImage HistogramWidget::renderHistogramImage(const HistogramData& data, int channel, int rows, double dpr)
{
    const int n = data.binCount();
    if (n < 1 || rows < 1)
        return QImage();
    QImage image(n, rows, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    const qint64 d = displayMaximum(data, channel);
    // A zero maximum would be the divisor below.
    if (d == 0)
        return image;
    const QVector<qint64> channels[3] = { data.histogram(1), data.histogram(2), data.histogram(3) };
    for (int j = 0; j < n; ++j) {
        // Bars brighten from 70 % at the darkest bin to full strength at the brightest. A single
        // bin would divide by zero and gets 1.0.
        const double brightness = n > 1 ? 0.7 + 0.3 * double(j) / double(n - 1) : 1.0;
        int lengths[3] = { 0, 0, 0 };
        for (int c = 0; c < 3; ++c) {
            if (channel != 0 && channel != c + 1)
                continue;
            // With 100 rows and a maximum of 200, a count of 50 gives 25 rows; a count of 500
            // would give 250 and is cut to 100. The product is formed in 64 bits before the
            // division.
            lengths[c] = int(std::min<qint64>(rows, channels[c].value(j) * rows / d));
        }
        const int longest = std::max({ lengths[0], lengths[1], lengths[2] });
        for (int k = 0; k < longest; ++k) {
            // The channels present at this height pick the colour. With lengths 10, 6 and 3, rows
            // 0 to 2 are grey, 3 to 5 yellow and 6 to 9 red.
            const int bits = (k < lengths[0] ? 1 : 0) | (k < lengths[1] ? 2 : 0) | (k < lengths[2] ? 4 : 0);
            const QRgb colour = barColour(bits);
            // Row 0 of an image is its top, so bars are built upwards from the last row.
            image.setPixel(j, rows - 1 - k,
                           qRgba(int(qRed(colour) * brightness), int(qGreen(colour) * brightness),
                                 int(qBlue(colour) * brightness), 255));
        }
    }
    return image;
}

QRgb HistogramWidget::shadowClippedColor(const HistogramData& data, float blackThreshold)
{
    const int n = data.binCount();
    if (n == 0)
        return 0;
    const int bin = roundedBin(n, blackThreshold);
    // A negative threshold can round to a bin below 0, where nothing counts as clipped.
    return bin < 0 ? 0 : clippedIn(data, 0, bin);
}

QRgb HistogramWidget::highlightClippedColor(const HistogramData& data, float whiteThreshold)
{
    const int n = data.binCount();
    if (n == 0)
        return 0;
    const int bin = roundedBin(n, whiteThreshold);
    // A threshold above 255 can land past the last bin, where nothing counts as clipped.
    return bin < n ? clippedIn(data, bin, n - 1) : 0;
}

void HistogramWidget::updateClippingColors()
{
    shadowButton_->setColor(hasData_ ? shadowClippedColor(data_, blackThreshold_) : 0);
    highlightButton_->setColor(hasData_ ? highlightClippedColor(data_, whiteThreshold_) : 0);
}

double HistogramWidget::parentRatio() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return 1.0;
    const QWidget* window = parent->window();
    // A window without a native handle yet has no screen ratio of its own, so the parent's ratio
    // stands in.
    return window && window->windowHandle() ? window->windowHandle()->devicePixelRatio() : parent->devicePixelRatioF();
}

void HistogramWidget::renderImage()
{
    const double dpr = parentRatio();
    const int rows = int((height() - 1) * dpr);
    // Too small a widget keeps its last bars.
    if (data_.binCount() < 1 || rows < 1)
        return;
    image_ = renderHistogramImage(data_, channel_, rows, dpr);
}

void HistogramWidget::renderPixmap()
{
    if (image_.isNull())
        return;
    const double dpr = image_.devicePixelRatio();
    const QSize size(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
    if (size.isEmpty())
        return;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // The stretch always starts from the one-column-per-bin image, so repeated resizing does not
    // blur the bars further.
    QImage scaled = image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With a ratio of 1 one scene unit is one device pixel, matching the pixmap's size. The
    // shadow's blur and offset are therefore multiplied by dpr to look the same on every screen.
    scaled.setDevicePixelRatio(1.0);
    QGraphicsScene scene;
    auto* item = scene.addPixmap(QPixmap::fromImage(scaled));
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(4 * dpr);
    shadow->setOffset(-4 * dpr, 1 * dpr);
    shadow->setColor(QColor(0, 0, 0, 68));
    item->setGraphicsEffect(shadow);
    {
        // The block ends the painter before the pixmap gets its ratio and is copied.
        QPainter painter(&pixmap);
        scene.render(&painter, QRectF(0, 0, size.width(), size.height()), QRectF(0, 0, size.width(), size.height()));
    }
    pixmap.setDevicePixelRatio(dpr);
    pixmap_ = pixmap;
}

void HistogramWidget::setHoverActive(bool active)
{
    // An unchanged state returns before the cursor is touched, so a repeated call during a drag
    // leaves the blank cursor in place.
    if (active == hover_)
        return;
    hover_ = active;
    if (active)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    updateButtonVisibility();
    update();
}

void HistogramWidget::updateButtonVisibility()
{
    // A checked button stays visible without hover, but only while there is data.
    shadowButton_->setVisible(hover_ || (hasData_ && shadowButton_->isChecked()));
    highlightButton_->setVisible(hover_ || (hasData_ && highlightButton_->isChecked()));
}

void HistogramWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h1 = height() - 1;
    QPen minor(QColor(0x40, 0x40, 0x40), 1);
    minor.setCapStyle(Qt::FlatCap);
    QPen major(QColor(0x60, 0x60, 0x60), 1);
    major.setCapStyle(Qt::FlatCap);
    // The half pixel puts a line one pixel wide on the middle of a pixel row instead of across
    // two. For a height of 100, k = 5 gives 50.5 and k = 10 gives 99.5, the last row.
    auto row = [&](int k) { return std::floor(k * h1 / 10.0 + 0.5) + 0.5; };
    auto column = [&](int i) { return std::floor(i * w / 20.0 + 0.5) + 0.5; };
    painter.setPen(minor);
    for (int k = 1; k <= 10; ++k)
        painter.drawLine(QPointF(0, row(k)), QPointF(w, row(k)));
    for (int i = 1; i <= 19; ++i)
        painter.drawLine(QPointF(column(i), 0), QPointF(column(i), h1 + 1));
    painter.setPen(major);
    painter.drawLine(QPointF(0, row(5)), QPointF(w, row(5)));
    for (int i : { 5, 10, 15 })
        painter.drawLine(QPointF(column(i), 0), QPointF(column(i), h1 + 1));
    QPen action(actionColor_, 1);
    action.setCapStyle(Qt::FlatCap);
    painter.setPen(action);
    // The limits lie just inside the default thresholds of 0.5 and 254.5, so neither default draws
    // a line at the edge.
    if (blackThreshold_ >= 0.51f) {
        const double x = w * blackThreshold_ / 255.0;
        painter.drawLine(QPointF(x, 0), QPointF(x, h1 + 1));
    }
    if (whiteThreshold_ <= 254.49f) {
        const double x = w * whiteThreshold_ / 255.0;
        painter.drawLine(QPointF(x, 0), QPointF(x, h1 + 1));
    }
    if (hover_) {
        if (const HistogramParameterControl::DragRegion* region = control_->activeRegion()) {
            const int left = int(std::floor(region->startPercent * w / 100.0 + 0.5));
            // QRect's bottom right corner is inclusive, hence the -1. At a width of 300, a band
            // starting at 20 % and 20 % wide covers 60 to 119.
            const int right = left + int(std::floor(region->widthPercent * w / 100.0 + 0.5)) - 1;
            painter.fillRect(QRect(QPoint(left, 0), QPoint(right, h1)), QColor(255, 255, 255, 31));
        }
    }
    if (hasData_ && !pixmap_.isNull())
        painter.drawPixmap(0, 0, pixmap_);
}

void HistogramWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseInside_) {
        mouseInside_ = true;
        // Hover needs something to act on: either data or a render that is awaited.
        if (hasData_ || busy_->isActive())
            setHoverActive(true);
    }
    const int w = std::max(1, width());
    if (dragging_) {
        // The distance is measured from the press, not from the last move, so the fraction is the
        // whole change so far. At a width of 300, 75 pixels to the right give 0.5, and half the
        // width covers the band's full range.
        control_->drag(2.0 * (event->screenPos().x() - pressScreen_.x()) / w);
        toolTipTimer_.stop();
        return;
    }
    const int x = int(std::lround(event->localPos().x()));
    // Integer division truncates towards zero, so x = -1 would give 0 and select a band at the
    // left edge; the explicit -1 means none.
    control_->setActiveDragRegionAt(x < 0 ? -1 : x * 100 / w);
    // Each move restarts the timer, so the tip needs a second of rest. With no check set, tips are
    // on.
    if (!toolTipsEnabled_ || toolTipsEnabled_())
        toolTipTimer_.start();
}

void HistogramWidget::mousePressEvent(QMouseEvent* event)
{
    toolTipTimer_.stop();
    if (event->button() != Qt::LeftButton || !control_->activeRegion())
        return;
    control_->beginDrag(event->modifiers() & Qt::AltModifier);
    setCursor(Qt::BlankCursor);
    dragging_ = true;
    // The screen position measures the drag, while the widget position is kept to put the cursor
    // back afterwards.
    pressScreen_ = event->screenPos();
    pressPosition_ = event->localPos().toPoint();
}

void HistogramWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!dragging_)
        return;
    control_->endDrag();
    setCursor(Qt::SizeHorCursor);
    // The pointer went nowhere while the cursor was hidden: put it back.
    QCursor::setPos(mapToGlobal(pressPosition_));
    Analytics::track(QStringLiteral("Histogram"), QStringLiteral("Region Drag"));
    dragging_ = false;
    pressScreen_ = QPointF();
    pressPosition_ = QPoint();
}

void HistogramWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    Analytics::track(QStringLiteral("Histogram"), QStringLiteral("Region Reset"));
    // Qt sends this event in place of the second press, and the base class would pass it on to
    // mousePressEvent. Here no second drag starts, and the release that follows returns early.
    control_->resetActiveDragRegion();
}

void HistogramWidget::enterEvent(QEvent*)
{
    mouseInside_ = true;
    if (hasData_ || busy_->isActive())
        setHoverActive(true);
    // The tip appears at most once per visit; entering again allows the next one.
    toolTipShown_ = false;
}

void HistogramWidget::leaveEvent(QEvent*)
{
    // During a drag the pointer may leave the widget, and the band, hover and mouseInside_ must
    // outlast that.
    if (!dragging_) {
        control_->setActiveDragRegionAt(-1);
        setHoverActive(false);
        mouseInside_ = false;
    }
    toolTipTimer_.stop();
}

void HistogramWidget::resizeEvent(QResizeEvent*)
{
    if (hasData_) {
        // Only the stretch is redone; the bar image keeps the row count it was rendered with.
        renderPixmap();
        update();
    }
}

void HistogramWidget::onToolTipTimeout()
{
    // The pointer may have moved on since the timer started, so its position is read afresh. The
    // buttons are left out because they have tips of their own.
    const QPoint global = QCursor::pos();
    const QPoint local = mapFromGlobal(global);
    if (!rect().contains(local) || shadowButton_->geometry().contains(local)
        || highlightButton_->geometry().contains(local) || toolTipShown_)
        return;
    QToolTip::showText(global,
                       tr("Drag regions to adjust Shadows, Exposure, or Highlights.\n%1-drag to show clipped pixels. "
                          "Double-click to reset region.")
                           .arg(tr("Alt")),
                       this, QRect(local - QPoint(25, 25), local + QPoint(24, 24)));
    toolTipShown_ = true;
}

void HistogramWidget::onClearTimeout()
{
    data_.clear();
    // Must come before updateClippingColors, which gives both buttons colour 0 only when there is
    // no data.
    hasData_ = false;
    image_ = QImage();
    pixmap_ = QPixmap();
    setHoverActive(false);
    // setHoverActive returns early if hover was already off, so a button shown only because it is
    // checked is hidden here.
    updateButtonVisibility();
    updateClippingColors();
    update();
}
