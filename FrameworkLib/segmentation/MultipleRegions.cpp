/*
 * Keeps an ordered list of shared region objects and the index of the active one, where -1 means
 * none, and announces index changes by signal. Additions and removals change the list first and
 * then set the index, so listeners find the region it names; emptying works the other way round.
 * Hit testing, outlines, the weighted centre and the text form all walk the same list, and several
 * depend on the active index. Calls that alter all regions walk a copy of the list. Loading text
 * rebuilds the list and ends in sanitize(), which drops an index that fits no region.
 */
#include "MultipleRegions.h"

#include "PlanarRegion.h"
#include "RadialRegion.h"

#include <QStringList>

#include <algorithm>

MultipleRegions::MultipleRegions(QObject *parent)
    : QObject(parent)
{
    clear();
}

MultipleRegions::~MultipleRegions() = default;

// Emits even if the index is unchanged, because after a removal the same number can name another
// region. The index is not checked here.
void MultipleRegions::setActiveIndex(int index)
{
    activeRegionIndex = index;
    emit activeRegionChanged(activeRegionIndex);
}

void MultipleRegions::appendAndActivate(const SingleRegionPtr &region)
{
    regions.push_back(region);
    setActiveIndex(count() - 1);
}

// Creates a region, numbers it and makes it active. An unknown kind returns null and leaves the
// list and the active index alone.
SingleRegionPtr MultipleRegions::addRegion(int kind, bool inverted, int podIndex)
{
    SingleRegionPtr region;
    if (kind == Stroke::RadialKind) {
        region = std::make_shared<RadialRegion>();
    } else if (kind == Stroke::PlanarKind || kind == Stroke::HalfPlanarKind) {
        auto planar = std::make_shared<PlanarRegion>();
        planar->kind = kind;
        region = planar;
    } else {
        return region;
    }
    region->setPodIndex(podIndex);
    if (inverted)
        region->setErasing(true);
    // One above the highest number in use, so gaps are not filled: 1, 2 and 5 give 6, and an empty
    // list gives 1.
    int highest = 0;
    for (const SingleRegionPtr &other : regions)
        highest = std::max(highest, other->regionNumber);
    region->regionNumber = std::max(1, highest + 1);
    appendAndActivate(region);
    return region;
}

// Stores a copy, so later changes to the caller's object do not reach the list.
void MultipleRegions::appendRegion(const RadialRegion &region)
{
    appendAndActivate(std::make_shared<RadialRegion>(region));
}

void MultipleRegions::appendRegion(const PlanarRegion &region)
{
    appendAndActivate(std::make_shared<PlanarRegion>(region));
}

void MultipleRegions::removeActiveRegion()
{
    if (!hasActiveRegion())
        return;
    const int old = activeRegionIndex;
    regions.erase(regions.begin() + old);
    // The following region slides into the freed place and becomes active. Of three regions,
    // removing index 0 leaves 0 active, removing index 2 gives min(2, 1) = 1, and removing the
    // last one left gives -1.
    setActiveIndex(regions.empty() ? -1 : std::min(old, count() - 1));
}

void MultipleRegions::clear()
{
    // Deselects first, so no listener is told of an index into a list that is being emptied.
    setActiveIndex(-1);
    while (!regions.empty())
        regions.pop_back();
}

void MultipleRegions::sanitize()
{
    // -1 selects nothing; only an index that names no region is dropped, never the regions.
    if (activeRegionIndex < -1 || activeRegionIndex >= count())
        setActiveIndex(-1);
    // The copy keeps the regions alive and the loop valid even if a call changes the list on the
    // way.
    const std::vector<SingleRegionPtr> visited = regions;
    for (const SingleRegionPtr &region : visited)
        region->validate();
}

// Stores the index without a range check. A click is announced before the change, and
// activeRegionIndex already holds the new value in both signals.
void MultipleRegions::setActiveRegion(int index, bool clicked)
{
    activeRegionIndex = index;
    if (clicked)
        emit activeRegionClicked(index);
    emit activeRegionChanged(activeRegionIndex);
}

void MultipleRegions::deselect()
{
    // Silent when nothing is selected, unlike setActiveIndex.
    if (activeRegionIndex != -1)
        setActiveIndex(-1);
}

void MultipleRegions::toggleActiveInverted()
{
    if (hasActiveRegion()) {
        SingleRegion &active = *regions[size_t(activeRegionIndex)];
        active.setErasing(!active.isErasing());
    }
}

float MultipleRegions::activeOpacity() const
{
    // Without an active region the result is full opacity, 1.
    return hasActiveRegion() ? regions[size_t(activeRegionIndex)]->opacity : 1.0f;
}

void MultipleRegions::setActiveOpacity(float opacity)
{
    if (hasActiveRegion())
        regions[size_t(activeRegionIndex)]->opacity = opacity;
}

void MultipleRegions::clearHover()
{
    const std::vector<SingleRegionPtr> visited = regions;
    for (const SingleRegionPtr &region : visited) {
        region->hoverHandle = 0;
        region->validate();
    }
}

// Returns the index of the region hit and its handle code, or -1 with handle 0. The other regions
// come before the active one, which is tried only if none of them is hit.
int MultipleRegions::hitTest(const QPointF &pos, const IntRect &image, int &handle, float scale) const
{
    handle = 0;
    float best = 1e10f;
    int chosen = -1;
    int chosenCode = 0;
    for (int i = 0; i < count(); ++i) {
        if (i == activeRegionIndex)
            continue;
        const int code = regions[size_t(i)]->hitTest(pos, false, image, scale);
        if (code == 0)
            continue;
        const QPointF c = regions[size_t(i)]->centerInImage(image);
        const float dx = float(c.x() - pos.x());
        const float dy = float(c.y() - pos.y());
        const float distance = dx * dx + dy * dy;
        // Among several hits the nearest centre wins, by squared distance: offsets (3, 4) and (6,
        // 0) give 25 and 36, so the first is chosen. A tie keeps the earlier region in the list.
        if (distance < best) {
            best = distance;
            chosen = i;
            chosenCode = code;
        }
    }
    if (chosen >= 0) {
        handle = chosenCode;
        return chosen;
    }
    if (hasActiveRegion()) {
        handle = regions[size_t(activeRegionIndex)]->hitTest(pos, true, image, scale);
        if (handle != 0)
            return activeRegionIndex;
    }
    return -1;
}

QPainterPath MultipleRegions::shape(const IntRect &image) const
{
    QPainterPath path;
    // With Qt's default odd-even rule, overlapping shapes could cancel out and leave holes.
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < count(); ++i)
        regions[size_t(i)]->addShape(i == activeRegionIndex, image, path, true, centerHandleVisible);
    return path;
}

void MultipleRegions::transformAll(const QTransform &t, double scale)
{
    const std::vector<SingleRegionPtr> visited = regions;
    for (const SingleRegionPtr &region : visited)
        region->transform(t, scale);
}

void MultipleRegions::rotateFlipAll(bool clockwise, bool counterClockwise, bool flipX, bool flipY)
{
    const std::vector<SingleRegionPtr> visited = regions;
    for (const SingleRegionPtr &region : visited)
        region->rotateFlip(clockwise, counterClockwise, flipX, flipY);
}

QPointF MultipleRegions::weightedCenter(const IntRect &image) const
{
    float sumX = 0.0f;
    float sumY = 0.0f;
    float total = 0.0f;
    for (const SingleRegionPtr &region : regions) {
        QPainterPath inner;
        QPainterPath outer;
        QPolygonF handles;
        QPointF c;
        region->buildPaths(inner, outer, handles, c, image, 1.0f);
        const float a = region->area();
        // Areas 1 and 3 with centres at x = 10 and x = 30 give (10 + 90) / 4 = 25.
        sumX = float(double(a) * c.x() + sumX);
        sumY = float(double(a) * c.y() + sumY);
        total += a;
    }
    if (total > 1e-7f)
        return QPointF(sumX / total, sumY / total);
    // With next to no area the division would be meaningless, so the middle pixel of the image is
    // returned. Right and bottom are exclusive, hence the - 1: columns 0 to 100 have right = 101
    // and give 50.
    return QPointF(image.left + (double(image.right) - image.left - 1) * 0.5,
        image.top + (double(image.bottom) - image.top - 1) * 0.5);
}

// Writes the count, the active index, and then each region's type followed by its fields, all
// separated by spaces. fromString reads them in the same order, so both must change together.
QString MultipleRegions::toString() const
{
    if (regions.empty())
        return QStringLiteral("0");
    QStringList items;
    for (const SingleRegionPtr &region : regions) {
        items.append(QString::number(region->regionType()));
        region->appendFields(items);
    }
    return QStringLiteral("%1 %2 %3").arg(count()).arg(activeRegionIndex).arg(items.join(QLatin1Char(' ')));
}

void MultipleRegions::fromString(const QString &text)
{
    QStringList items = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // Splitting with empty parts kept yields at least one item, so takeFirst is valid even for
    // empty text; that reads as 0 and clears the list.
    const int stored = items.takeFirst().toInt();
    if (stored <= 0) {
        setActiveIndex(-1);
        regions.clear();
        sanitize();
        return;
    }
    const int active = items.isEmpty() ? -1 : items.takeFirst().toInt();
    regions.clear();
    const int wanted = std::min(stored, int(maximumRegions));
    // The stored count is only an upper limit: reading also stops at maximumRegions or when the
    // items run out.
    while (count() < wanted && !items.isEmpty()) {
        const int kind = items.takeFirst().toInt();
        SingleRegionPtr region;
        if (kind == Stroke::PlanarKind || kind == Stroke::HalfPlanarKind) {
            auto planar = std::make_shared<PlanarRegion>();
            planar->kind = kind;
            region = planar;
        } else if (kind == Stroke::RadialKind) {
            region = std::make_shared<RadialRegion>();
        } else {
            // Nothing tells how many numbers an unknown kind has: keep what was read.
            break;
        }
        // Takes this region's fields off the front of the items, so that the next round starts at
        // a kind.
        region->parseFields(items);
        regions.push_back(region);
    }
    // Set once the regions exist. If fewer were read than stored, say three with an active index
    // of 4, sanitize() turns it into -1.
    setActiveIndex(active);
    sanitize();
}
