/*
 * Keeps one brush's width, feathering, pressure and eraser flag and tells listeners when one
 * changes. The constructor takes its arguments as both current and default values, then overlays
 * the numbers saved by an earlier run; the destructor writes the current ones back. Each setter
 * stores first and emits after, and only on a real change, so controls bound both ways do not
 * loop.
 */
#include "Brush.h"

#include "SharedSettings.h"

#include <QAction>
#include <QVariant>

#include <cmath>

Brush::Brush(const QString& identifier, const QString& name, const QString& toolTip, double width, int feathering,
             int pressure, bool eraser, QObject* parent)
    : QObject(parent), identifier_(identifier), name_(name), width_(width), defaultWidth_(width),
      feathering_(feathering), defaultFeathering_(feathering), pressure_(pressure), defaultPressure_(pressure),
      eraser_(eraser)
{
    // Has to come before restore(), since the object name is the settings group. While this
    // constructor runs metaObject() is Brush's own, even for a subclass, so the prefix does not
    // vary.
    setObjectName(QStringLiteral("%1-%2").arg(QLatin1String(metaObject()->className()), identifier));
    action_ = new QAction(name, this);
    action_->setCheckable(true);
    action_->setToolTip(toolTip);
    action_->setData(QVariant::fromValue(this));
    // Assigns the members directly and emits nothing; the default members keep the constructor's
    // arguments.
    restore();
}

Brush::~Brush()
{
    persist();
}

void Brush::restore()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    // Values from the settings file are outside input: a value that is no
    // number, or out of 0..100, keeps the current one.
    const auto stored = [&](const char* key, double fallback) {
        bool ok = false;
        const double v = settings.value(QLatin1String(key), fallback).toDouble(&ok);
        return ok && std::isfinite(v) && v >= 0 && v <= 100 ? v : fallback;
    };
    width_ = stored("width", width_);
    // Rounds to the nearest whole number, so a stored 49.6 becomes 50.
    feathering_ = int(std::lround(stored("feathering", feathering_)));
    pressure_ = int(std::lround(stored("pressure", pressure_)));
}

void Brush::persist() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("width"), width_);
    settings.setValue(QStringLiteral("feathering"), feathering_);
    settings.setValue(QStringLiteral("pressure"), pressure_);
}

void Brush::setWidth(double width)
{
    // A NaN on either side counts as a change.
    if (width == width_)
        return;
    width_ = width;
    emit widthChanged(width);
}

void Brush::setFeathering(int feathering)
{
    if (feathering == feathering_)
        return;
    feathering_ = feathering;
    emit featheringChanged(feathering);
}

void Brush::setPressure(int pressure)
{
    if (pressure == pressure_)
        return;
    pressure_ = pressure;
    emit pressureChanged(pressure);
}

void Brush::setEraser(bool eraser)
{
    if (eraser == eraser_)
        return;
    eraser_ = eraser;
    emit eraserChanged(eraser);
}
