#pragma once

#include <QObject>

class QPainter;

// A star rating of 0 to 5 with its pointer state and painting: hovering
// lights the stars up to the one under the pointer, a click sets the rating
// and a plain click on the current rating's star clears it.
class StarRatingPicker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int starRating READ starRating WRITE setStarRating NOTIFY starRatingChanged)

public:
    explicit StarRatingPicker(QObject* parent = nullptr);

    int starRating() const { return rating_; }
    void clearStarRating();
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    void setSmall(bool small);
    bool isSmall() const { return small_; }
    int starSize() const { return small_ ? 12 : 20; }
    // On the light background of a current thumbnail the filled stars are
    // drawn dark, in the colour of text on it.
    void setReverse(bool reverse);
    bool isReverse() const { return reverse_; }
    int hover() const { return hover_; }
    // x in pixels from the left edge of the first star.
    void hoverAt(int x);
    void press();
    void release();
    void leave();
    void paint(QPainter* painter) const;

signals:
    void starRatingChanged(int starRating);
    void clicked(int starRating);
    void needsUpdate();

public slots:
    void setStarRating(int starRating);

private:
    int rating_ = 0;
    bool readOnly_ = false;
    bool small_ = false;
    bool reverse_ = false;
    bool pressed_ = false;
    bool moved_ = false;
    int hover_ = 0;
};
