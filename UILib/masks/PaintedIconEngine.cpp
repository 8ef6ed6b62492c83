/*
 * Paints square icons on demand through a supplied function and caches them by side, mode and
 * state. paint() turns its rectangle into device pixels and asks pixmap(), which looks in the
 * cache first.
 */
#include "PaintedIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

// Every size and mode a panel shows at once, with room to spare.
constexpr int kKeptPictures = 16;

}  // namespace

PaintedIconEngine::PaintedIconEngine(Painter painter, QList<QSize> sizes)
    : painter_(std::move(painter)), sizes_(std::move(sizes)), painted_(kKeptPictures)
{
}

void PaintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // At a ratio of 2, a 16 by 16 rectangle asks for 32 device pixels, drawn centred at 16 logical
    // ones.
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    const QSize shown = picture.size() / ratio;
    painter->drawPixmap(QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), picture);
}

QPixmap PaintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const int side = std::min(size.width(), size.height());
    if (side <= 0 || !painter_)
        return QPixmap();
    const QString key = QStringLiteral("%1-%2-%3").arg(side).arg(int(mode)).arg(int(state));
    if (const QPixmap* kept = painted_.object(key))
        return *kept;
    QPixmap picture;
    if (mode == QIcon::Selected) {
        // This inner call caches the normal picture under its own key too.
        picture = pixmap(size, QIcon::Normal, state);
        QStyleOption option;
        if (QStyle* style = QApplication::style())
            picture = style->generatedIconPixmap(QIcon::Selected, picture, &option);
    } else {
        picture = painter_(side, mode, state);
    }
    // The cache owns the copy and drops older pictures beyond its limit, each counting as 1.
    painted_.insert(key, new QPixmap(picture));
    return picture;
}

QSize PaintedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
}

QList<QSize> PaintedIconEngine::availableSizes(QIcon::Mode, QIcon::State) const
{
    return sizes_;
}

QIconEngine* PaintedIconEngine::clone() const
{
    // The clone gets the painter and sizes but starts with an empty cache.
    return new PaintedIconEngine(painter_, sizes_);
}
