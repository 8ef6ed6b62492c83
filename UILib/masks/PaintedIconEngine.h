#pragma once

#include <QCache>
#include <QIconEngine>
#include <QPixmap>

#include <functional>

// An icon painted at a size when that size is first asked for, in the mode
// and state asked, rather than at every size and in every mode up front; the
// pixmaps it painted last are kept. A selected icon is the normal one as the
// style marks a selection.
class PaintedIconEngine : public QIconEngine
{
public:
    // The picture for the mode (never Selected) and state, as a square
    // pixmap of the given side.
    using Painter = std::function<QPixmap(int side, QIcon::Mode mode, QIcon::State state)>;

    // sizes: what availableSizes reports.
    PaintedIconEngine(Painter painter, QList<QSize> sizes);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QIconEngine* clone() const override;

private:
    Painter painter_;
    QList<QSize> sizes_;
    // Bounded: views asking at ever new sizes (zoom, screens) would grow it.
    QCache<QString, QPixmap> painted_;
};
