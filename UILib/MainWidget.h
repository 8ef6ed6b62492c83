#pragma once

#include "ColorManager.h"
#include "TransformMinder.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

class MainView;
class QActionGroup;
class QGraphicsItem;
class QPersistentModelIndex;
class QTimer;
class QWindow;
class RequestServer;


// The central preview widget. For now it hosts one MainView (the six-view
// area comes later). It follows the screen its window is on: the screen's
// colour profile goes to the view, its device pixel ratio to the scenes, and
// the colour under the pointer is reported in sRGB.
class MainWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int displayState READ displayState WRITE setDisplayState NOTIFY displayStateChanged)

public:
    // server: where the views' renders come from (null: the media cache).
    explicit MainWidget(QWidget* parent = nullptr, RequestServer* server = nullptr);
    ~MainWidget() override;

    // Whether the main view shows the whole image.
    virtual bool isZoomedToFit() const;
    // The image point at the centre of the main view; (0, 0) when fitted.
    virtual QPointF viewCenter() const;
    // Centres every shown view on an image point.
    virtual void recenterView(const QPointF& imagePoint);

    // Whether the views carry an info overlay; none is placed yet.
    virtual bool hasInfoOverlay() const { return false; }
    // The info overlay's display state (0 to 2).
    int displayState() const { return m_displayState; }

    MainView* mainView() const { return m_view; }
    double devicePixelRatio() const { return m_devicePixelRatio; }
    ColorManager::ColorProfilePtr colorProfile() const { return m_colorProfile; }
    TransformMinder* transformMinder() const { return m_transformMinder; }
    void setTransformMinder(TransformMinder* minder) { m_transformMinder = minder; }
    // The wheel zooms ("FilterDialog/scrollToZoom", on unless switched off).
    bool scrollToZoom() const;
    bool isShowingOriginal() const { return m_showingOriginal; }
    void setShowingOriginal(bool show) { m_showingOriginal = show; }

    // The in-preview tool items move to the asking view.
    void setToolItems(const QList<QGraphicsItem*>& items) { m_toolItems = items; }
    QList<QGraphicsItem*> takeToolItems(MainView* view);
    void clearToolView(MainView* view);
    void showViewContextMenu(const QPoint& globalPos, const QPersistentModelIndex& index, const QString& settingId);

    // Hover colour sampling: 0 one pixel, 1 a 5 x 5 weighted average.
    int sampleSize() const { return m_sampleSize; }
    void setSampleSize(int size);
    // "Single Pixel" (data 0) and "5x5 Weighted Average" (data 1), for a menu.
    QActionGroup* sampleSizeActionGroup() const { return m_sampleSizeGroup; }
    // How many scene renders the hover colour made (one per event-loop turn at most).
    int hoverSamplesTaken() const { return m_hoverSamples; }

public slots:
    void setDisplayState(int state);
    void updateWindow();
    void onScreenChanged();
    void onHoverMoved(QPointF scenePos);
    void onHoverLeft();

signals:
    // The user panned or zoomed a view (a re-centring counts too).
    void viewChangedByUser();
    void displayStateChanged(int state);
    void colorProfileChanged();
    void devicePixelRatioChanged(double devicePixelRatio);
    void drawingToolChanged(int currentDrawingTool, int previousDrawingTool);
    void colorHovered(QRgb rgb);
    void colorHoverLeft();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateColorProfile();
    void sampleHover();

    int m_displayState = 0;
    MainView* m_view = nullptr;
    QPointer<MainView> m_toolView;
    QList<QGraphicsItem*> m_toolItems;
    QPointer<QWindow> m_windowHandle;
    QMetaObject::Connection m_screenConnection;
    double m_devicePixelRatio = 1.0;
    ColorManager::ColorProfilePtr m_colorProfile;
    std::shared_ptr<ColorManager::ColorTransformWrapper> m_hoverTransform;
    QPointer<TransformMinder> m_transformMinder;
    bool m_showingOriginal = false;
    int m_sampleSize = 1;
    QActionGroup* m_sampleSizeGroup = nullptr;
    QPointF m_hoverPos;
    QPointer<QObject> m_hoverScene;
    bool m_hoverPending = false;
    int m_hoverSamples = 0;
};
