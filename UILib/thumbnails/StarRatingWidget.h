/*
 * Puts a StarRatingPicker into an ordinary QWidget: the rating and read-only calls go to the
 * picker, and its signals come back out as the widget's own. starRatingChanged reports a change
 * from code or mouse, while clicked follows only a release that changed the rating.
 */
#pragma once

#include <QWidget>

class StarRatingPicker;

// Five 20-pixel stars in a 100 x 20 widget.
class StarRatingWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int starRating READ starRating WRITE setStarRating NOTIFY starRatingChanged)

public:
    explicit StarRatingWidget(QWidget* parent = nullptr);

    int starRating() const;
    void setReadOnly(bool readOnly);
    StarRatingPicker* picker() const { return picker_; }

signals:
    void starRatingChanged(int starRating);
    void clicked(int starRating);

public slots:
    void setStarRating(int starRating);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StarRatingPicker* picker_;
};
