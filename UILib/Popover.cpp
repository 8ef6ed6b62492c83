/*
 * Shows a frameless popup holding one content widget and blocks the caller until it is hidden.
 * exec() sizes the popover, has positionFor() pick the spot, shows it and spins a local event
 * loop; hideEvent() ends that loop. The loop pointer is set just while exec() waits, so a hide at
 * other times has nothing to quit. Painting takes its colours from the style manager, with fixed
 * fallbacks.
 */
#include "Popover.h"

#include "StyleManager.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const int kFrameMargin = 6;
const qreal kCornerRadius = 4.0;

QColor styleColor(const char* name, const QColor& fallback)
{
    if (StyleManager* style = StyleManager::instance()) {
        const QColor c = style->color(QString::fromLatin1(name));
        if (c.isValid())
            return c;
    }
    return fallback;
}

} // namespace

Popover::Popover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , layout_(new QVBoxLayout(this))
{
    // Keeps the pixels outside the rounded corners see-through, since paintEvent() fills just the
    // frame path.
    setAttribute(Qt::WA_TranslucentBackground);
    layout_->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    layout_->setSpacing(0);
}

Popover::~Popover() = default;

void Popover::setWidget(QWidget* widget)
{
    if (content_ == widget)
        return;
    if (content_) {
        layout_->removeWidget(content_);
        delete content_;
    }
    content_ = widget;
    if (content_)
        layout_->addWidget(content_);
    adjustSize();
}

QPoint Popover::positionFor(const QRect& anchor, const QRect& screenArea) const
{
    // QRect::bottom() is top + height - 1, hence the + 1 terms. With an anchor on rows 1000 to
    // 1019, a height of 100 and a screen ending at row 1079, y is 1020; 1120 exceeds 1080, so the
    // popover flips above, to 900.
    const QSize size = sizeHint().expandedTo(this->size());
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.bottom() + 1;
    if (!screenArea.isEmpty()) {
        if (y + size.height() > screenArea.bottom() + 1)
            y = anchor.top() - size.height();
        // The inner max keeps the upper bound from falling below the lower one; a popover wider
        // than the screen starts at its left edge.
        x = qBound(screenArea.left(), x, std::max(screenArea.left(), screenArea.right() + 1 - size.width()));
        y = std::max(y, screenArea.top());
    }
    return QPoint(x, y);
}

void Popover::exec(const QRect& anchor)
{
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    move(positionFor(anchor, screen ? screen->availableGeometry() : QRect()));
    show();
    // Without a visible popover no hide event would come to end the loop.
    if (!isVisible())
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset puts the 1-pixel pen on whole pixels.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(frame, styleColor("Popups", QColor(0x27, 0x27, 0x27)));
    painter.setPen(QPen(styleColor("COLOR16", QColor(0x37, 0x37, 0x37)), 1.0));
    painter.drawPath(frame);
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (loop_)
        loop_->quit();
}
