#include "BrowseControlFrame.h"

#include "StyleManager.h"

#include <QFontMetrics>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

const QSize kMinimumPixmapSize(5, 5);
constexpr qreal kMargin = 4;
constexpr qreal kLabelHeight = 20;

enum class Colour { Text, CurrentText, Ground, CurrentGround };

QColor textColour()
{
    return StyleManager::colorOr(QStringLiteral("Text"), QColor(QLatin1String("#d8d8d8")));
}

// Looked up once: the grid repaints cells far more often than styles change.
const QColor& colour(Colour which)
{
    static const QColor colours[] = {textColour(), StyleManager::colorOr(QStringLiteral("ActionOnReverse"), QColor(QLatin1String("#555555"))),
                                     StyleManager::colorOr(QStringLiteral("BackgroundUnselected"), QColor(QLatin1String("#1d1d1d"))),
                                     StyleManager::colorOr(QStringLiteral("BackgroundSelectedCurrent"), QColor(QLatin1String("#d8d8d8")))};
    return colours[int(which)];
}

} // namespace

BrowseControlFrame::BrowseControlFrame(BrowseControlMaster* master, QGraphicsItem* parent)
    : QGraphicsWidget(parent), master_(master), nameColour_(textColour())
{
    setFrameSize(QSizeF(50, 50));
}

void BrowseControlFrame::setFrameSize(const QSizeF& size)
{
    if (size == frameSize_)
        return;
    frameSize_ = size;
    fitThumbnail();
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    update();
}

void BrowseControlFrame::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setToolTip(text);
    update();
}

void BrowseControlFrame::setPixmap(const QPixmap& pixmap, const QSize& renderedSize)
{
    pixmap_ = pixmap;
    renderedSize_ = renderedSize;
    fitThumbnail();
    update();
}

QSize BrowseControlFrame::pixmapSize() const
{
    // The margins, the name's row and a one-pixel border around the picture.
    const int width = qRound(frameSize_.width()) - 10;
    const int height = qRound(frameSize_.height()) - 30;
    return width < kMinimumPixmapSize.width() || height < kMinimumPixmapSize.height() ? kMinimumPixmapSize
                                                                                      : QSize(width, height);
}

void BrowseControlFrame::setCurrent(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    nameColour_ = colour(current ? Colour::CurrentText : Colour::Text);
    update();
}

void BrowseControlFrame::fitThumbnail()
{
    fitted_ = QPixmap();
    if (pixmap_.isNull())
        return;
    const QSize area = pixmapSize();
    if (area == kMinimumPixmapSize)
        return;
    const qreal ratio = pixmap_.devicePixelRatio();
    const QSize target(qRound(area.width() * ratio), qRound(area.height() * ratio));
    const bool rendered = renderedSize_.width() >= 1 && renderedSize_.height() >= 1;
    QPixmap picture = pixmap_;
    if (!rendered) {
        if (pixmap_.width() > target.width() || pixmap_.height() > target.height())
            picture = pixmap_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (renderedSize_ != area) {
        // A render for an older cell size stands in until the new one comes.
        picture = pixmap_.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    picture.setDevicePixelRatio(1);
    QPixmap canvas(target + QSize(2, 2));
    canvas.fill(Qt::transparent);
    const int x = (canvas.width() - 1) / 2 - (picture.width() - 1) / 2;
    const int y = (canvas.height() - 1) / 2 - (picture.height() - 1) / 2;
    QPainter painter(&canvas);
    if (rendered)
        painter.fillRect(QRect(x - 1, y - 1, picture.width() + 2, picture.height() + 2), colour(Colour::CurrentGround));
    painter.drawPixmap(x, y, picture);
    painter.end();
    canvas.setDevicePixelRatio(ratio);
    fitted_ = canvas;
}

void BrowseControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(rect(), current_ ? colour(Colour::CurrentGround) : colour(Colour::Ground));
    const QRectF label(kMargin, kMargin, std::max<qreal>(0, size().width() - 3 * kMargin), kLabelHeight);
    painter->setPen(nameColour_);
    painter->setFont(font());
    painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font()).elidedText(text_, Qt::ElideRight, int(label.width())));
    if (fitted_.isNull())
        return;
    const QRectF area(kMargin, kMargin + kLabelHeight, size().width() - 2 * kMargin,
                      size().height() - 2 * kMargin - kLabelHeight);
    const QSizeF canvas = QSizeF(fitted_.size()) / fitted_.devicePixelRatio();
    painter->drawPixmap(QRectF(area.center() - QPointF(canvas.width() / 2, canvas.height() / 2), canvas), fitted_,
                        QRectF(fitted_.rect()));
}

void BrowseControlFrame::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Taken so that the release, which decides, comes here.
    event->accept();
    doublePress_ = false;
}

void BrowseControlFrame::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    doublePress_ = true;
}

void BrowseControlFrame::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    const bool activate = doublePress_;
    doublePress_ = false;
    // A press dragged off the cell before it is let go chooses nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (activate)
        emit pixmapActivated();
    else if (modifiers == Qt::NoModifier)
        emit pixmapClicked();
    else if (modifiers & Qt::ControlModifier)
        emit pixmapToggleClicked();
    else if (modifiers & Qt::ShiftModifier)
        emit pixmapExtendClicked();
}

void BrowseControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Left accepted: the scene's own menu does not open behind the cell's.
    event->accept();
    emit contextMenuRequested(index_, event);
}
