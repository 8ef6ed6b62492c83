#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>

#include <functional>

// A vertical drag that moves colour bands in proportion to their weights:
// up raises them, down lowers them, held to the bands' range. It follows
// the pointer anywhere in the program; a button release or the program
// losing the focus keeps the values, Escape puts the start values back.
class PickDrag : public QObject
{
    Q_OBJECT

public:
    // Sets a band's value; called for every move and for a restore.
    using Setter = std::function<void(int band, int value)>;

    explicit PickDrag(QObject* parent = nullptr);
    ~PickDrag() override;

    void begin(const QPoint& globalStart, const QHash<int, double>& weights, const QHash<int, int>& startValues,
               int minimum, int maximum, Setter setter);
    bool isDragging() const { return dragging_; }
    // The value each band was last given.
    QHash<int, int> values() const { return values_; }
    // Moves to a pointer position (global).
    void moveTo(const QPoint& global);
    // Keeps the values: finished(changed).
    void finish();
    // Puts the start values back: cancelled(), and no finished.
    void cancel();

signals:
    // changed: some band's value differs from where it started, which is
    // what deserves an undo step.
    void finished(bool changed);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop();

    bool dragging_ = false;
    QPoint start_;
    QHash<int, double> weights_;
    QHash<int, int> startValues_;
    QHash<int, int> values_;
    int minimum_ = -100;
    int maximum_ = 100;
    Setter setter_;
};
