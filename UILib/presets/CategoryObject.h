#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <QVariantAnimation>

// The header row of one category of the preset browser; a click expands or
// collapses the category, its tiles growing from or shrinking into the
// header over 200 ms. The tiles' scale is exactly kCollapsedScale while
// collapsed and 1 while expanded.
class CategoryObject : public QGraphicsObject
{
    Q_OBJECT

public:
    CategoryObject(const QString& name, bool recent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QString name() const { return name_; }
    bool isRecent() const { return recent_; }
    bool isExpanded() const { return expanded_; }
    static constexpr qreal kCollapsedScale = 1e-05;
    // At once, without the animation (restored state, search, tabs).
    void setExpanded(bool expanded);
    // The state stored at the last quit, put back silently: no animation
    // and no signal, so nothing reacts as if the user had opened it.
    void restoreExpanded(bool expanded);
    // The height the header takes in the browser's stack: the arrow's and
    // the title's; the tiles' grid starts kGridOrigin below the header's top.
    qreal headerHeight() const;
    static constexpr QPointF kGridOrigin{-1, 21};
    // A user's click: the tiles' scale animates towards the new state.
    void toggle();
    // Animated, and only when not open or opening (closed or closing)
    // already.
    void ensureExpanded()
    {
        if (!expanded_)
            toggle();
    }
    void ensureCollapsed()
    {
        if (expanded_)
            toggle();
    }
    qreal tileScale() const { return tileScale_; }
    // The title as drawn: the name elided in its middle to the header.
    QString shownTitle(const QFont& font) const;
    // +1 while expanding, -1 while collapsing, 0 at rest.
    int direction() const { return direction_; }
    void setWidth(qreal width);

signals:
    void toggled(bool expanded);
    // Each step of the animation, and its end.
    void tileScaleChanged(qreal scale);
    void animationEnded();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    // The frame drawn round the hovered header; a click toggles only
    // inside it.
    QRectF headerFrame() const;
    QString name_;
    bool recent_;
    // A category new to the browser arrives closed.
    bool expanded_ = false;
    // The pointer is over the header: it is framed and its title lit.
    bool hovered_ = false;
    qreal tileScale_ = kCollapsedScale;
    int direction_ = 0;
    QPointer<QVariantAnimation> animation_;
    qreal width_ = 300;
};
