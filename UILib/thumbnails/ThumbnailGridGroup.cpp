/*
 * Lays thumbnails out in a grid of square tiles, either as one run or in groups that each start a
 * new row under a banner. Column count, width, group sizes and banner height determine the
 * geometry. The same arithmetic runs forward, from index to rectangle, and backward, from
 * rectangle to index range, so the two must change together. Running totals over the groups are
 * cached for the forward direction, and a header manager that exists only with a tracker supplies
 * the banner height.
 */
#include "ThumbnailGridGroup.h"

#include "GroupHeaderManager.h"
#include "GroupTracker.h"

#include <algorithm>
#include <utility>

ThumbnailGridGroup::ThumbnailGridGroup(QGraphicsItem* parent) : ThumbnailGroup(parent)
{
}

void ThumbnailGridGroup::setGroupTracker(GroupTracker* tracker)
{
    ThumbnailGroup::setGroupTracker(tracker);
    // A manager made for an earlier tracker goes with its headers, so two
    // never place headers over each other.
    if (m_headers) {
        m_headers->releaseAll();
        // Deleting the manager also ends its connection to the earlier tracker's signal.
        delete m_headers;
        m_headers = nullptr;
    }
    if (!tracker)
        return;
    m_headers = new GroupHeaderManager(scene(), this);
    connect(tracker, &GroupTracker::updateHeaders, m_headers, &GroupHeaderManager::updateHeaders);
}

int ThumbnailGridGroup::rowsForCount(int n) const
{
    // Rounds up: 7 items in 3 columns take 3 rows, and none take 0.
    return n / m_columns + (n % m_columns ? 1 : 0);
}

QSizeF ThumbnailGridGroup::tileSize() const
{
    const double width = size().width();
    // Grouped tiles leave a gap of 1 between columns: a width of 302 with 3 columns gives tiles of
    // 100. Ungrouped tiles touch.
    const double tile = isGrouped() ? (width - m_columns + 1) / m_columns : width / m_columns;
    return QSizeF(tile, tile);
}

QSizeF ThumbnailGridGroup::sizeForViewport(const QSize& viewport) const
{
    const double width = viewport.width();
    if (!isGrouped())
        return QSizeF(width, rowsForCount(count()) * (width / m_columns));
    int rows = 0;
    for (int n : groupTracker()->groupSizes())
        rows += rowsForCount(n);
    // One row is a tile plus its gap. Groups of 7 and 2 at width 302 with 3 columns and banners of
    // 30 take 4 rows, so the height is 4 * 101 + 2 * 30 = 464.
    const double step = (width - m_columns + 1) / m_columns + 1;
    return QSizeF(width, step * rows + double(groupBannerHeight()) * groupTracker()->groupCount());
}

const ThumbnailGridGroup::GroupOffsets& ThumbnailGridGroup::groupOffsets() const
{
    const QList<int>& sizes = groupTracker()->groupSizes();
    if (m_offsets.columns == m_columns && m_offsets.sizes == sizes)
        return m_offsets;
    m_offsets.sizes = sizes;
    m_offsets.columns = m_columns;
    // Both lists start with 0 and end with the total, so entry g tells what lies before group g.
    // Sizes 7 and 2 in 3 columns give rows 0, 3, 4 and items 0, 7, 9.
    m_offsets.rowsBefore.assign(1, 0);
    m_offsets.itemsBefore.assign(1, 0);
    for (int n : sizes) {
        m_offsets.rowsBefore.push_back(m_offsets.rowsBefore.back() + rowsForCount(n));
        m_offsets.itemsBefore.push_back(m_offsets.itemsBefore.back() + n);
    }
    return m_offsets;
}

QRectF ThumbnailGridGroup::geometryFor(int index) const
{
    const double tile = tileSize().width();
    if (!isGrouped())
        return QRectF(tile * (index % m_columns), tile * (index / m_columns), tile, tile);
    const GroupOffsets& offsets = groupOffsets();
    const int groups = int(offsets.sizes.size());
    // The group holding the index: the last whose first item is at or before it.
    int group = groups;
    // An index past the end keeps these defaults: the first column of the row below the last
    // group.
    int rowsBefore = offsets.rowsBefore.back();
    int column = 0;
    if (groups > 0 && index >= 0 && index < offsets.itemsBefore.back()) {
        // Taking the last match also skips empty groups, which share their start with the next
        // one. With items 0, 7, 9, index 8 finds the 9, so g is 1 and one item precedes it in its
        // group.
        const auto after = std::upper_bound(offsets.itemsBefore.begin(), offsets.itemsBefore.end(), index);
        const int g = int(after - offsets.itemsBefore.begin()) - 1;
        const int remaining = index - offsets.itemsBefore[g];
        group = g + 1;
        rowsBefore = offsets.rowsBefore[g] + remaining / m_columns;
        column = remaining % m_columns;
    } else if (index < 0 && groups > 0) {
        group = 1;
        rowsBefore = index / m_columns;
        column = index % m_columns;
    }
    // Here group counts the banners above the tile, its own included. Index 8 from the example
    // lands at x = 101 and y = 2 * 30 + 101 * 3 = 363.
    return QRectF((tile + 1) * column, double(groupBannerHeight()) * group + (tile + 1) * rowsBefore, tile, tile);
}

// Returns how many tiles the rows met by the rectangle hold. The caller may use first and last
// only when the result is not 0.
int ThumbnailGridGroup::thumbnailsIntersecting(const QRectF& rect, int& first, int& last) const
{
    const double tile = tileSize().width();
    if (!isGrouped()) {
        // A zero-width viewport gives zero tiles: nothing can meet them.
        if (tile <= 0)
            return 0;
        if (rect.bottom() <= 0)
            return 0;
        first = m_columns * qMax(0, int(rect.y() / tile));
        // Less 1 so that a rectangle ending exactly on a row's edge does not take in the next row.
        // With tiles of 100, 3 columns and 10 items, y = 150 and height 200 give 3 to 11, then cut
        // to 9.
        last = (int((rect.y() + rect.height() - 1) / tile) + 1) * m_columns - 1;
        if (first < count() && last >= count())
            last = count() - 1;
        return first < count() ? last - first + 1 : 0;
    }
    const double step = tile + 1;
    if (tile <= 0)
        return 0;
    const double top = rect.y();
    const double bottom = rect.y() + rect.height() - 1;
    const int banner = groupBannerHeight();
    int group = 0;
    int rowsBefore = 0;
    int itemsBefore = 0;
    bool firstFound = false;
    bool lastFound = false;
    int newFirst = first;
    int newLast = last;
    for (int n : groupTracker()->groupSizes()) {
        ++group;
        // The group's top is where its tiles begin, below its own banner. A rectangle lying wholly
        // within a banner therefore meets nothing.
        const double groupTop = rowsBefore * step + double(banner) * group;
        const double groupBottom = groupTop + rowsForCount(n) * step;
        if (groupBottom > top && bottom >= groupTop) {
            if (!firstFound) {
                // When the rectangle starts above the tiles, the group's first row is the first
                // one met.
                newFirst = int(top > groupTop ? (top - groupTop) / step : 0) * m_columns + itemsBefore;
                firstFound = true;
            }
            if (groupBottom >= bottom) {
                // The minimum covers a last row that is not full: in a group of 7 with 3 columns,
                // the third row ends at item 7, not 9.
                newLast = std::min((int((bottom - groupTop) / step) + 1) * m_columns, n) + itemsBefore - 1;
                lastFound = true;
                break;
            }
        } else if (firstFound && groupTop >= bottom) {
            // The rectangle ends in this group's banner.
            newLast = itemsBefore - 1;
            lastFound = true;
            break;
        }
        rowsBefore += rowsForCount(n);
        itemsBefore += n;
    }
    if (!firstFound)
        return 0;
    // The rectangle reaches below the last group, so the range runs to the final item.
    if (!lastFound)
        newLast = count() - 1;
    first = newFirst;
    last = newLast;
    return last - first + 1;
}

void ThumbnailGridGroup::sortByPosition(QList<int>& rows, Qt::Orientation orientation) const
{
    QList<std::pair<QPointF, int>> keyed;
    keyed.reserve(rows.size());
    for (int row : rows)
        keyed.append({geometryFor(row).topLeft(), row});
    if (orientation == Qt::Horizontal) {
        // Tops that agree in whole units count as one row, which is then ordered left to right.
        // The vertical case does the same by columns.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return int(a.first.y()) == int(b.first.y()) ? a.first.x() < b.first.x() : a.first.y() < b.first.y();
        });
    } else {
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return int(a.first.x()) == int(b.first.x()) ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
    }
    for (int i = 0; i < keyed.size(); ++i)
        rows[i] = keyed.at(i).second;
}

void ThumbnailGridGroup::setVisibleRect(const QRectF& rect)
{
    if (m_headers)
        m_headers->setVisibleRect(rect);
}

void ThumbnailGridGroup::setNumColumns(int columns)
{
    // The column count is a divisor throughout, so it must never drop below 1.
    if (columns == m_columns || columns < 1)
        return;
    m_columns = columns;
    updateSize();
    relayoutCells();
    updateHeaders();
}

int ThumbnailGridGroup::groupBannerHeight() const
{
    // Without a header manager banners take no space, and the formulas above hold unchanged.
    return m_headers ? m_headers->headerHeight() : 0;
}

void ThumbnailGridGroup::setGroupBannerHeight(int height)
{
    if (!m_headers)
        return;
    m_headers->setHeaderHeight(height);
    // Banner height shifts the total height and the tiles of all groups, so size, cells and
    // headers are all brought up to date.
    updateSize();
    relayoutCells();
    updateHeaders();
}

void ThumbnailGridGroup::updateHeaders()
{
    if (m_headers)
        m_headers->updateHeaders();
}
