/*
 * Declares the group header that shows its value as stars instead of the base class's text.
 */
#pragma once

#include "ThumbnailHeaderPresentation.h"

class StarRatingGraphicsWidget;

// A group of one star rating: the stars, read-only.
class ThumbnailHeaderRatingPresentation : public ThumbnailHeaderPresentation
{
    Q_OBJECT

public:
    explicit ThumbnailHeaderRatingPresentation(QGraphicsItem* parent = nullptr);

    void createContents() override;
    void setValue(int role, int groupBy, const QVariant& value) override;
    StarRatingGraphicsWidget* stars() const { return m_stars; }

private:
    // Null until createContents runs; owned by this item as its parent.
    StarRatingGraphicsWidget* m_stars = nullptr;
};
