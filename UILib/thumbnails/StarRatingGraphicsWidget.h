/*
 * Shows a star rating inside a QGraphicsScene, with a StarRatingPicker behind it that callers can
 * reach through picker(). The mouse and hover overrides take the scene's events, and paint draws
 * the stars. The names starRating and reverse and the signals clicked(int) and
 * starRatingChanged(int) match the strings ThumbnailControlFrame uses on its rating picker, so a
 * rename would still compile and fail only at run time.
 */
#pragma once

#include <QGraphicsWidget>

class StarRatingPicker;

// Five stars as a graphics item, large (20 px) or small (12 px), optionally
// read-only; a press with a modifier goes to the items below.
class StarRatingGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(int starRating READ starRating WRITE setStarRating NOTIFY starRatingChanged)
    Q_PROPERTY(bool reverse READ isReverse WRITE setReverse)

public:
    explicit StarRatingGraphicsWidget(QGraphicsItem* parent = nullptr);

    int starRating() const;
    void clearStarRating();
    void setReadOnly(bool readOnly);
    void setSmall(bool small);
    bool isReverse() const;
    void setReverse(bool reverse);
    StarRatingPicker* picker() const { return picker_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void starRatingChanged(int starRating);
    void clicked(int starRating);

public slots:
    void setStarRating(int starRating);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void fixSize();

    StarRatingPicker* picker_;
};
