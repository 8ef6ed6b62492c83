/*
 * Keeps a rating, turns pointer positions into stars and paints the result, without being a widget
 * itself. The owner feeds it hoverAt, press, release and leave, and repaints on needsUpdate. press
 * and release take no position: they act on the star the last hoverAt recorded, so positions must
 * arrive first.
 */
#include "StarRatingPicker.h"

#include "HiDpiPixmap.h"
#include "StyleManager.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct StarImages
{
    QPixmap off, hover, on, hoverOn, onReverse;
};

// The image's shape in one colour.
QPixmap tinted(const QPixmap& image, const QColor& colour)
{
    QPixmap result(image.size());
    // Set before painting, so the image lands pixel for pixel; a 40-pixel image of ratio 2 would
    // otherwise cover only 20 pixels. SourceIn below then keeps the image's alpha and replaces its
    // colour.
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

QColor reverseColour()
{
    StyleManager* style = StyleManager::instance();
    const QColor colour = style ? style->color(QStringLiteral("ActionOnReverse")) : QColor();
    return colour.isValid() ? colour : QColor(0x55, 0x55, 0x55);
}

// Loaded once for the process, at the first picker; never freed.
const StarImages& starImages(bool small)
{
    static const StarImages* images = [] {
        auto* both = new StarImages[2];
        for (int i = 0; i < 2; ++i) {
            const QString size = i == 0 ? QStringLiteral("20x20") : QStringLiteral("12x12");
            both[i].off = loadHiDpiPixmap(QStringLiteral(":/res/star-off-%1.png").arg(size));
            both[i].hover = loadHiDpiPixmap(QStringLiteral(":/res/star-hover-%1.png").arg(size));
            both[i].on = loadHiDpiPixmap(QStringLiteral(":/res/star-on-%1.png").arg(size));
            both[i].hoverOn = both[i].hover;
            both[i].onReverse = tinted(both[i].on, reverseColour());
        }
        return both;
    }();
    return images[small ? 1 : 0];
}

} // namespace

StarRatingPicker::StarRatingPicker(QObject* parent) : QObject(parent)
{
    starImages(false);
}

void StarRatingPicker::setStarRating(int starRating)
{
    const int rating = qBound(0, starRating, 5);
    if (rating == rating_)
        return;
    rating_ = rating;
    emit starRatingChanged(rating_);
    emit needsUpdate();
}

void StarRatingPicker::clearStarRating()
{
    hover_ = 0;
    if (rating_ == 0)
        return;
    rating_ = 0;
    emit starRatingChanged(0);
    emit needsUpdate();
}

void StarRatingPicker::setReadOnly(bool readOnly)
{
    // The press is dropped here because release returns early while read-only and would leave
    // pressed_ set.
    if (readOnly) {
        pressed_ = false;
        moved_ = false;
        hover_ = 0;
        emit needsUpdate();
    }
    readOnly_ = readOnly;
}

void StarRatingPicker::setSmall(bool small)
{
    if (small == small_)
        return;
    small_ = small;
    emit needsUpdate();
}

void StarRatingPicker::setReverse(bool reverse)
{
    if (reverse == reverse_)
        return;
    reverse_ = reverse;
    emit needsUpdate();
}

void StarRatingPicker::hoverAt(int x)
{
    if (readOnly_)
        return;
    int hover = 0;
    bool outside = true;
    if (x >= 0) {
        // With 20-pixel stars x = 45 gives star 2 and so hover 3; x = 100 gives star 5, which
        // stays at hover 5 but counts as outside.
        const int star = x / starSize();
        hover = star < 5 ? star + 1 : 5;
        outside = star >= 5;
    }
    if (pressed_ && (hover != hover_ || outside))
        moved_ = true;
    if (hover != hover_) {
        hover_ = hover;
        emit needsUpdate();
    }
}

void StarRatingPicker::press()
{
    if (readOnly_)
        return;
    pressed_ = true;
    emit needsUpdate();
}

void StarRatingPicker::release()
{
    if (readOnly_)
        return;
    // Rating 3 with a plain click on star 3 gives 0. Dragging to star 4 and back sets moved_, so
    // the candidate stays 3 and nothing is emitted.
    const int candidate = (rating_ != 0 && hover_ == rating_ && !moved_) ? 0 : hover_;
    pressed_ = false;
    moved_ = false;
    if (candidate == rating_)
        return;
    const int rating = qBound(0, candidate, 5);
    if (rating != rating_) {
        rating_ = rating;
        emit starRatingChanged(rating_);
        emit needsUpdate();
    }
    emit clicked(rating_);
}

void StarRatingPicker::leave()
{
    // During a press the hovered star is kept, since release still needs it.
    if (readOnly_ || pressed_ || hover_ == 0)
        return;
    hover_ = 0;
    emit needsUpdate();
}

void StarRatingPicker::paint(QPainter* painter) const
{
    const StarImages& images = starImages(small_);
    const int size = starSize();
    const int shown = pressed_ ? hover_ : rating_;
    const QPixmap& on = reverse_ ? images.onReverse : images.on;
    for (int star = 1; star <= 5; ++star) {
        // Hover wins over the rating. With rating 4 and hover 2, stars 1 and 2 are lit, 3 and 4
        // are on and 5 is off; while pressed, 3 to 5 are off, previewing the new rating.
        const QPixmap& image = star <= hover_ ? images.hover : star <= shown ? on : images.off;
        painter->drawPixmap(QRectF((star - 1) * size, 0, size, size), image, QRectF(image.rect()));
    }
}
