/*
 * Supplies the default behaviour of gradient regions: most editing hooks do nothing, and a
 * concrete region overrides those it supports. Bounds come from the subclass's addShape, names
 * from its regionType. One flag, shared by all regions, records whether the original image is
 * being shown.
 */
#include "SingleRegion.h"

#include <QJsonValue>
#include <QObject>

#include <algorithm>
#include <atomic>

namespace {
// Atomic, so one thread may set it while another reads it.
std::atomic<bool> showOriginalActive{false};
} // namespace

SingleRegion::~SingleRegion() = default;

QRectF SingleRegion::boundingRect(const IntRect &image) const
{
    QPainterPath path;
    // Handles are left out, so they do not enlarge the bounds.
    addShape(true, image, path, false, false);
    return path.boundingRect();
}

void SingleRegion::reset()
{
    hoverHandle = 0;
    dragHandle = 0;
}

void SingleRegion::validate()
{
    // Forces the code into 0..8: 12 becomes 8 and -3 becomes 0.
    hoverHandle = std::max(0, std::min(maximumHandle, hoverHandle));
    dragHandle = std::max(0, std::min(maximumHandle, dragHandle));
}

void SingleRegion::appendFields(QStringList &) const
{
}

void SingleRegion::parseFields(QStringList &)
{
}

bool SingleRegion::beginDrag(const QPointF &, int, const IntRect &)
{
    return false;
}

void SingleRegion::endDrag()
{
}

void SingleRegion::drag(const QPointF &, int, const QPointF &, const SingleRegion &, const IntRect &)
{
}

int SingleRegion::hitTest(const QPointF &, bool, const IntRect &, float) const
{
    return 0;
}

float SingleRegion::angleAt(const QPointF &, const IntRect &) const
{
    return 0.0f;
}

void SingleRegion::transform(const QTransform &, double)
{
}

void SingleRegion::rotateFlip(bool, bool, bool, bool)
{
}

void SingleRegion::reservedHook()
{
}

QString SingleRegion::displayName() const
{
    QString name;
    switch (regionType()) {
    case RadialKind:
        name = QObject::tr("Radial");
        break;
    case PlanarKind:
        name = QObject::tr("Planar");
        break;
    case HalfPlanarKind:
        name = QObject::tr("Half Planar");
        break;
    default:
        // An unknown kind gets an empty name, even when the region has a number.
        return QString();
    }
    if (regionNumber > 0)
        name += QStringLiteral(" %1").arg(regionNumber);
    return name;
}

int SingleRegion::kindOfJsonValue(const QJsonValue &value)
{
    if (!value.isString())
        return 0;
    const QString text = value.toString();
    // Only the first character counts: "2abc" gives 2 and "12" gives 1. A character that is not a
    // digit gives 0, as toInt fails.
    return text.isEmpty() ? 0 : QString(text.at(0)).toInt();
}

void SingleRegion::setShowOriginalActive(bool active)
{
    showOriginalActive = active;
}

bool SingleRegion::isShowOriginalActive()
{
    return showOriginalActive;
}
