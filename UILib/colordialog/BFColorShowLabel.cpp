/*
 * Paints two stacked halves, the current colour over the initial one, and emits colorReverted when
 * a mouse press is released over the lower half. Only the release position is tested, so the press
 * may have begun in the upper half.
 */
#include "BFColorShowLabel.h"

#include <QMouseEvent>
#include <QPainter>

BFColorShowLabel::BFColorShowLabel(QWidget* parent, const BFColor& initial)
    : QFrame(parent), m_color(initial), m_initial(initial)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

QRect BFColorShowLabel::initialColorRect() const
{
    // Frame excluded: a content 58 high puts the lower half 29 rows down.
    const QRect content = contentsRect();
    const int half = content.height() / 2;
    return QRect(content.left(), content.top() + half, content.width(), half);
}

void BFColorShowLabel::mousePressEvent(QMouseEvent*)
{
    m_pressed = true;
}

void BFColorShowLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (initialColorRect().contains(event->localPos().toPoint()))
        emit colorReverted(m_initial);
}

void BFColorShowLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect lower = initialColorRect();
    const QRect upper(lower.left(), contentsRect().top(), lower.width(), lower.height());
    painter.fillRect(upper, m_color.toQColor());
    painter.fillRect(lower, m_initial.toQColor());
}
