/*
 * Gathers picked luminance, saturation and hue fractions per channel and turns each list into four
 * slider positions: a span around the mean of the picks, with a feather on each side. A pick runs
 * from startPicking through listen, which hooks the handler's finished signal, to
 * onPickerFinished, which reads the values and passes an accepted pick to addPick, where the
 * ranges are emitted. The sample lists carry over from one finished pick to the next while Shift
 * is held; otherwise they are emptied.
 */
#include "LCHPickerCoordinator.h"

#include "PixelPickHandler.h"

#include <QGuiApplication>
#include <QtMath>

namespace {

bool valid(double v)
{
    // The -1 of an unknown channel fails here, and so does NaN, because its comparisons are false.
    return v >= 0.0 && v <= 1.0;
}

LCHPickerCoordinator::Range linearRange(const QList<double>& samples, double full, double feather, double lowest,
                                        double highest)
{
    double m = 0;
    for (double v : samples)
        m += v;
    m = samples.isEmpty() ? 0 : full * m / samples.size();
    // The half-width starts at 4 and grows to half a unit past the farthest sample. A sample over
    // 50 units from the mean does not widen it, though it has already shifted the mean. Luminance
    // picks 0.40 and 0.60 give mean 50 and width 10.5, so 34.5, 39.5, 60.5, 65.5.
    double w = 4;
    for (double v : samples) {
        const double d = qAbs(full * v - m);
        if (d <= 50)
            w = qMax(w, d + 0.5);
    }
    // The inner ends stay on the scale while the feathers may pass it: one luminance pick of 1.0
    // gives 91, 96, 100, 105.
    const double left = qMax(0.0, m - w);
    const double right = qMin(full, m + w);
    return { qMax(lowest, left - feather), left, right, qMin(highest, right + feather) };
}

// Corrects by one turn at most, so the input must lie above -360 and below 720; 360 itself becomes
// 0.
double wrapped(double degrees)
{
    if (degrees < 0)
        degrees += 360;
    if (degrees >= 360)
        degrees -= 360;
    return degrees;
}

} // namespace

LCHPickerCoordinator::LCHPickerCoordinator(std::function<PixelPickHandler*()> handler, QObject* parent)
    : QObject(parent), handlerOf(std::move(handler))
{
}

LCHPickerCoordinator::Range LCHPickerCoordinator::luminanceRange(const QList<double>& samples)
{
    return linearRange(samples, 100, 5, -10, 110);
}

LCHPickerCoordinator::Range LCHPickerCoordinator::saturationRange(const QList<double>& samples)
{
    return linearRange(samples, 70, 3.5, -7, 77);
}

LCHPickerCoordinator::Range LCHPickerCoordinator::hueRange(const QList<double>& samples)
{
    // Hues are averaged as unit vectors, since a plain mean of 350 and 20 degrees would be 185.
    // Here it is 5, the width is 17, and the result is 337.2, 348, 22, 32.8, so the first ends can
    // be larger than the last.
    double sx = 0;
    double sy = 0;
    for (double v : samples) {
        sx += std::cos(6.283185307 * v);
        sy += std::sin(6.283185307 * v);
    }
    double m = samples.isEmpty() ? 0 : std::atan2(sy, sx) * 57.29577951;
    while (m < 0)
        m += 360;
    double w = 12;
    for (double v : samples) {
        // The shorter way round: 350 deg lies 15 deg from a mean of 5 deg.
        double d = qAbs(360 * v - m);
        d = qMin(d, 360 - d);
        if (d <= 90)
            w = qMax(w, d + 2);
    }
    const double from = wrapped(m - w);
    const double to = wrapped(m + w);
    return { wrapped(from - 10.8), from, to, wrapped(to + 10.8) };
}

bool LCHPickerCoordinator::isPicking() const
{
    PixelPickHandler* handler = handlerOf ? handlerOf() : nullptr;
    return handler && handler->isPicking();
}

void LCHPickerCoordinator::cancelPicking()
{
    if (PixelPickHandler* handler = handlerOf ? handlerOf() : nullptr)
        handler->cancelPicking();
}

void LCHPickerCoordinator::listen(PixelPickHandler* handler)
{
    // Remembered so that onPickerFinished reads and disconnects this same object, whatever
    // handlerOf returns by then.
    connected = handler;
    connect(handler, &PixelPickHandler::finished, this, &LCHPickerCoordinator::onPickerFinished,
            Qt::UniqueConnection);
    handler->startPicking(1);
}

void LCHPickerCoordinator::startPicking(int target)
{
    PixelPickHandler* handler = handlerOf ? handlerOf() : nullptr;
    if (!handler)
        return;
    // A second click on an eyedropper ends picking.
    if (handler->isPicking()) {
        handler->cancelPicking();
        return;
    }
    samples.clear();
    currentTarget = target;
    listen(handler);
}

bool LCHPickerCoordinator::addPick(double l, double s, double h, Qt::KeyboardModifiers modifiers)
{
    if (!valid(l) && !valid(s) && !valid(h))
        return false;
    // Known channels are stored even when they are not the target, so Alt on a later pick can use
    // the earlier ones too.
    if (valid(l))
        samples[Luminance] << l;
    if (valid(s))
        samples[Saturation] << s;
    if (valid(h))
        samples[Hue] << h;
    const bool all = modifiers & Qt::AltModifier;
    if (valid(l) && (currentTarget == Luminance || all)) {
        const Range r = luminanceRange(samples[Luminance]);
        emit luminanceRangeSelected(r[0], r[1], r[2], r[3]);
    }
    if (valid(s) && (currentTarget == Saturation || all)) {
        const Range r = saturationRange(samples[Saturation]);
        emit saturationRangeSelected(r[0], r[1], r[2], r[3]);
    }
    if (valid(h) && (currentTarget == Hue || all)) {
        const Range r = hueRange(samples[Hue]);
        emit hueRangeSelected(r[0], r[1], r[2], r[3]);
    }
    return true;
}

void LCHPickerCoordinator::onPickerFinished(bool accepted)
{
    PixelPickHandler* handler = connected;
    if (!handler)
        return;
    disconnect(handler, &PixelPickHandler::finished, this, &LCHPickerCoordinator::onPickerFinished);
    // A channel that pickedLCh leaves untouched stays at -1, which addPick treats as unknown.
    double l = -1;
    double s = -1;
    double h = -1;
    handler->pickedLCh(l, s, h);
    // Shift is sampled before addPick runs the slots of the range signals, so releasing the key
    // during them does not end the series.
    const Qt::KeyboardModifiers first = QGuiApplication::queryKeyboardModifiers();
    if (accepted)
        addPick(l, s, h, QGuiApplication::queryKeyboardModifiers());
    if (first & Qt::ShiftModifier)
        listen(handler);
    else
        samples.clear();
}
