#pragma once

#include <QPointF>
#include <QWidget>

// The central preview widget. Until the preview's views are placed in it the
// widget shows no view: it is not zoomed to fit, its view centre is (0, 0),
// and a re-centring request is refused with a log line.
class MainWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int displayState READ displayState WRITE setDisplayState NOTIFY displayStateChanged)

public:
    explicit MainWidget(QWidget* parent = nullptr);

    // Whether the main view shows the whole image; false without a view.
    virtual bool isZoomedToFit() const;
    // The image point at the centre of the main view; (0, 0) without a view.
    virtual QPointF viewCenter() const;
    // Centres every shown view on an image point.
    virtual void recenterView(const QPointF& imagePoint);

    // Whether the views carry an info overlay; none is placed yet.
    virtual bool hasInfoOverlay() const { return false; }
    // The info overlay's display state (0 to 2).
    int displayState() const { return m_displayState; }

public slots:
    void setDisplayState(int state);

signals:
    // The user panned or zoomed a view (a re-centring counts too).
    void viewChangedByUser();
    void displayStateChanged(int state);

private:
    int m_displayState = 0;
};
