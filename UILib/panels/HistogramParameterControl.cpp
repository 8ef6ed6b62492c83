/*
 * Turns drags across the histogram into new parameter values, and offers resets, an undo step per
 * change and a status text for the region under the pointer. New values leave through
 * ValueChanged, or through the batch for a full reset, and are not stored here; the stored value
 * changes when the window sends it back through SetValueWithKey. A drag runs from beginDrag
 * through drag to endDrag, and active_ and dragged_ tell the region pointed at from the one being
 * dragged.
 */
#include "HistogramParameterControl.h"

#include "Analytics.h"
#include "FourCharCode.h"
#include "ParameterBatch.h"
#include "ParameterRegistry.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

// Results of parameterAttribute that this code handles as numbers. A parameter of another type
// shows its name without a value.
constexpr int IntType = 2;
constexpr int DoubleType = 6;
const int DisplayModeKey = fourCharCode("BKpm");
const int PlainDisplayMode = fourCharCode("BKpp");

QVariant registryDefault(int key)
{
    return ParameterRegistry::instance().defaultValue(key);
}

} // namespace

HistogramParameterControl::HistogramParameterControl()
    : ParameterControl(nullptr)
    , batch_(new ParameterBatch(this))
{
    const int blacksShown = fourCharCode("PVsb");
    const int whitesShown = fourCharCode("PVsw");
    // The regions join without gaps: 0 to 9, 10 to 29, 30 to 69, 70 to 89 and 90 to 99 percent.
    // Keep them so when changing a width. The last field stays invalid until the window sends a
    // value.
    regions_ = {
        { 0, 10, fourCharCode("20bl"), blacksShown, -100, 100, QVariant() },
        { 10, 20, fourCharCode("20sh"), blacksShown, -100, 100, QVariant() },
        { 30, 40, fourCharCode("CFex"), whitesShown, -5.0, 5.0, QVariant() },
        { 70, 20, fourCharCode("20hi"), whitesShown, -100, 100, QVariant() },
        { 90, 10, fourCharCode("20wh"), whitesShown, -100, 100, QVariant() },
    };
    connect(batch_, &ParameterBatch::ValuesChanged, this, &ParameterControl::ValuesChanged);
    connect(batch_, &ParameterBatch::AddUndoStep, this, &HistogramParameterControl::AddUndoStep);
}

HistogramParameterControl::~HistogramParameterControl()
{
    // The filter is installed only during a drag, so it is left over only if the control is
    // destroyed in the middle of one.
    if (isDragging())
        qApp->removeEventFilter(this);
}

// The display mode is sent by this control but not listed here, and SetValueWithKey ignores keys
// without a region.
QVector<int> HistogramParameterControl::GetParameterKeys() const
{
    QVector<int> keys;
    for (const DragRegion& region : regions_)
        keys << region.key;
    return keys;
}

const HistogramParameterControl::DragRegion* HistogramParameterControl::activeRegion() const
{
    return active_ >= 0 && active_ < regions_.size() ? &regions_.at(active_) : nullptr;
}

void HistogramParameterControl::setActiveDragRegionAt(int percent)
{
    // The end of a region is exclusive, so 29 falls in the second and 30 in the third. Values
    // below 0 or from 100 up give -1, no region.
    int found = -1;
    for (int i = 0; i < regions_.size(); ++i) {
        const DragRegion& region = regions_.at(i);
        if (percent >= region.startPercent && percent < region.startPercent + region.widthPercent) {
            found = i;
            break;
        }
    }
    if (found == active_)
        return;
    active_ = found;
    emit activeDragRegionChanged(active_);
    updateActiveStatus();
}

void HistogramParameterControl::updateActiveStatus()
{
    QString text;
    if (const DragRegion* region = activeRegion()) {
        const ParameterRegistry& registry = ParameterRegistry::instance();
        // The name is looked up in the "BasicPanel" translation context, so it reads as it does
        // there. A double of 1.5 is shown as 1.50, with the locale's decimal sign.
        text = QCoreApplication::translate("BasicPanel", registry.parameterName(region->key).toUtf8().constData())
            + QStringLiteral(": ");
        const int type = registry.parameterAttribute(region->key);
        if (type == IntType)
            text += QString::number(region->value.toInt());
        else if (type == DoubleType)
            text += locale_.toString(region->value.toDouble(), 'f', 2);
    }
    if (text == status_)
        return;
    status_ = text;
    emit activeStatusChanged(status_);
}

// Two unset values are equal, and an unset one differs from any set one. Numbers compare by value
// whatever their type, so int 5 equals double 5.0.
bool HistogramParameterControl::sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    return aNumber && bNumber ? x == y : a == b;
}

void HistogramParameterControl::SetValueWithKey(int key, QVariant value)
{
    // The window's push blocking stays as the window set it: this control
    // emits nothing here, it only keeps the value.
    for (int i = 0; i < regions_.size(); ++i) {
        DragRegion& region = regions_[i];
        if (region.key != key)
            continue;
        if (sameValue(region.value, value))
            return;
        region.value = value;
        updateHasDefaultValues();
        if (i == active_)
            updateActiveStatus();
        return;
    }
}

void HistogramParameterControl::updateHasDefaultValues()
{
    bool defaults = true;
    for (const DragRegion& region : regions_) {
        // A region the window never sent a value for shows the default.
        if (region.value.isValid() && !sameValue(region.value, registryDefault(region.key))) {
            defaults = false;
            break;
        }
    }
    // Announces a change only when the answer flips, not for each new value.
    if (defaults == hasDefaults_)
        return;
    hasDefaults_ = defaults;
    // Queued, so that a push under blocked signals still reaches the reset
    // action once the push is over.
    QMetaObject::invokeMethod(
        this, [this, defaults] { emit hasDefaultValuesChanged(defaults); }, Qt::QueuedConnection);
}

// dragged_ is fixed here, so the pointer may move into other regions without changing the
// parameter being dragged.
void HistogramParameterControl::beginDrag(bool showClipping)
{
    if (!activeRegion() || isDragging())
        return;
    dragged_ = active_;
    const DragRegion& region = regions_.at(dragged_);
    dragStart_ = region.value.isValid() ? region.value : registryDefault(region.key);
    // Installed on the application so that Alt is noticed whichever widget has the keyboard focus.
    qApp->installEventFilter(this);
    if (showClipping)
        setClippingShown(true);
}

// The fraction counts from the start of the drag, not from the last call. In a range of -100 to
// 100, a start of 10 and a fraction of 0.101 give 30.2, cut to 30; a fraction of 0.6 gives 130,
// held at 100.
void HistogramParameterControl::drag(double fraction)
{
    if (!isDragging())
        return;
    const DragRegion& region = regions_.at(dragged_);
    const double start = dragStart_.toDouble();
    const int type = ParameterRegistry::instance().parameterAttribute(region.key);
    double value = start;
    if (type == IntType)
        value = std::clamp(std::trunc(start + (region.maximum - region.minimum) * fraction), region.minimum,
                           region.maximum);
    else if (type == DoubleType)
        value = std::clamp(start + (region.maximum - region.minimum) * fraction, region.minimum, region.maximum);
    const QVariant next = type == IntType ? QVariant(int(value)) : QVariant(value);
    // Compared with the value last sent back by the window, so small moves that end on the same
    // number emit nothing.
    const QVariant current = region.value.isValid() ? region.value : dragStart_;
    if (!sameValue(next, current))
        emit ValueChanged(region.key, next);
}

void HistogramParameterControl::endDrag()
{
    if (!isDragging())
        return;
    // Everything needed later is copied before the drag state is cleared, so slots called by the
    // signals below already find the drag finished. Dragging from 10 to 30 and back to 10 adds no
    // undo step.
    const DragRegion& region = regions_.at(dragged_);
    const QVariant current = region.value.isValid() ? region.value : dragStart_;
    const int key = region.key;
    const bool changed = !sameValue(current, dragStart_);
    dragStart_ = QVariant();
    dragged_ = -1;
    qApp->removeEventFilter(this);
    if (changed)
        emit AddUndoStep(QVariant(key));
    setClippingShown(false);
}

void HistogramParameterControl::setClippingShown(bool shown)
{
    // Makes repeated calls harmless: one key press that arrives several times sends the mode once.
    if (shown == clippingShown_)
        return;
    // During a drag the dragged region decides which clipping is shown, even if the pointer is
    // over another. Hiding needs no region.
    const DragRegion* region = isDragging() ? &regions_.at(dragged_) : activeRegion();
    if (shown && !region)
        return;
    clippingShown_ = shown;
    emit ValueChanged(DisplayModeKey, shown ? region->clippingDisplayMode : PlainDisplayMode);
}

bool HistogramParameterControl::eventFilter(QObject* watched, QEvent* event)
{
    if (isDragging() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The application sees one key event per receiver in its chain.
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat())
            setClippingShown(event->type() == QEvent::KeyPress);
    }
    return ParameterControl::eventFilter(watched, event);
}

void HistogramParameterControl::resetActiveDragRegion()
{
    const DragRegion* region = activeRegion();
    if (!region)
        return;
    // A region without a value yet already counts as default, so it needs neither a value nor an
    // undo step.
    const QVariant fallback = registryDefault(region->key);
    if (!region->value.isValid() || sameValue(region->value, fallback))
        return;
    const int key = region->key;
    emit ValueChanged(key, fallback);
    emit AddUndoStep(QVariant(key));
}

// Collects the regions that differ from their defaults into one batch, so a single undo step
// brings them all back. If none differs, the batch is cancelled and nothing is sent or tracked.
void HistogramParameterControl::resetLuminance()
{
    batch_->beginBatch();
    batch_->setUndoRequested(true);
    bool any = false;
    for (const DragRegion& region : regions_) {
        const QVariant fallback = registryDefault(region.key);
        if (region.value.isValid() && !sameValue(region.value, fallback)) {
            batch_->addValue(region.key, fallback);
            any = true;
        }
    }
    if (!any) {
        batch_->cancelBatch();
        return;
    }
    Analytics::track(QStringLiteral("Histogram"), QStringLiteral("Reset Luminance"));
    batch_->endBatch(QVariant(tr("Reset Luminance")));
}
