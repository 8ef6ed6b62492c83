/*
 * Shows a group's rating as stars: createContents builds the star widget and its layout, and
 * setValue then hands it each new rating.
 */
#include "ThumbnailHeaderRatingPresentation.h"

#include "StarRatingGraphicsWidget.h"

#include <QGraphicsLinearLayout>

ThumbnailHeaderRatingPresentation::ThumbnailHeaderRatingPresentation(QGraphicsItem* parent)
    : ThumbnailHeaderPresentation(parent)
{
}

void ThumbnailHeaderRatingPresentation::createContents()
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stars = new StarRatingGraphicsWidget(this);
    m_stars->setReadOnly(true);
    layout->addItem(m_stars);
    layout->addStretch(1);
    setLayout(layout);
}

void ThumbnailHeaderRatingPresentation::setValue(int, int, const QVariant& value)
{
    // A value set before createContents is dropped, not kept for later; one that is no number
    // counts as 0.
    if (m_stars)
        m_stars->setStarRating(value.toInt());
}
