#pragma once

#include "ThumbnailGroup.h"

#include <vector>

class GroupHeaderManager;

// Square tiles in rows of a number of columns, scrolling vertically: the
// centre grid. A grouped model leaves a banner above every group, where the
// header manager places the group headers, and one unit between tiles.
class ThumbnailGridGroup : public ThumbnailGroup
{
    Q_OBJECT

public:
    explicit ThumbnailGridGroup(QGraphicsItem* parent = nullptr);

    static int minNumColumns() { return 2; }
    static int maxNumColumns() { return 20; }
    static int defaultNumColumns() { return 6; }

    void setGroupTracker(GroupTracker* tracker) override;
    Qt::Orientation orientation() const override { return Qt::Vertical; }
    void sortByPosition(QList<int>& rows, Qt::Orientation orientation) const override;
    int thumbnailsIntersecting(const QRectF& rect, int& first, int& last) const override;
    void setVisibleRect(const QRectF& rect) override;
    QSizeF tileSize() const override;
    QSizeF sizeForViewport(const QSize& viewport) const override;
    QRectF geometryFor(int index) const override;

    int numColumns() const { return m_columns; }
    void setNumColumns(int columns);
    int groupBannerHeight() const;
    void setGroupBannerHeight(int height);
    void updateHeaders();
    GroupHeaderManager* headerManager() const { return m_headers; }
    // The tile rows n thumbnails fill.
    int rowsForCount(int n) const;

private:
    // Rows and items before each group, rebuilt when the group sizes or the
    // columns change, so a tile is found in log(groups) steps.
    struct GroupOffsets
    {
        QList<int> sizes;
        int columns = 0;
        std::vector<int> rowsBefore;
        std::vector<int> itemsBefore;
    };
    const GroupOffsets& groupOffsets() const;

    int m_columns = defaultNumColumns();
    GroupHeaderManager* m_headers = nullptr;
    mutable GroupOffsets m_offsets;
};
