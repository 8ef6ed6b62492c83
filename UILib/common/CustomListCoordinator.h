#pragma once

#include <QList>
#include <QObject>

class QAbstractItemView;
class QTimer;

// Prepares item views for moving items between them by dragging, and says
// once per burst of moves (50 ms) that their contents changed; only while
// notifying, so that owners filling the lists themselves are not reported.
class CustomListCoordinator : public QObject
{
    Q_OBJECT

public:
    explicit CustomListCoordinator(QObject* parent = nullptr);

    // The view's model must be set first.
    void addView(QAbstractItemView* view);
    void setNotifying(bool notifying) { notifying_ = notifying; }

signals:
    void updated();

protected slots:
    void batchUpdate();

private:
    QTimer* timer_;
    bool notifying_ = false;
    QList<QAbstractItemView*> views_;
};
