/*
 * Wraps the text to the widget's width while painting and elides the last line that fits. Setters
 * only store and request a repaint, so the elided state is the one found by the latest paint.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QFrame(parent), text_(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == elideMode_)
        return;
    elideMode_ = mode;
    update();
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineSpacing = metrics.lineSpacing();
    int y = topMargin + 2;
    bool elided = false;
    QTextLayout layout(text_, painter.font());
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        // Room for two lines means this one is not the last. With a spacing of 16, a height of 50
        // and y at 2, lines are drawn at 2 and 18; at 34 the test needs 66, so the third line
        // takes the rest.
        if (height() >= y + 2 * lineSpacing) {
            line.draw(&painter, QPointF(0, y));
            y += lineSpacing;
            continue;
        }
        // The last line that fits takes the rest of the text, elided.
        const QString rest = text_.mid(line.textStart());
        const QString shown = metrics.elidedText(rest, elideMode_, width());
        // drawText takes the baseline, unlike line.draw above, which takes the top; hence the
        // ascent.
        painter.drawText(QPoint(0, y + metrics.ascent()), shown);
        // A word too long for the line is cut as well as lines left over.
        elided = shown != rest || layout.createLine().isValid();
        break;
    }
    layout.endLayout();
    // Sent only on a change, and from inside the paint event, so connected slots can run while the
    // label is painting.
    if (elided != elided_) {
        elided_ = elided;
        emit elisionChanged(elided);
    }
}
