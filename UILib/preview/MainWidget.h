#pragma once

#include "ColorManager.h"
#include "InfoOverlay.h"
#include "MainScene.h"
#include "MainView.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "PreferencesManager.h"
#include "PreviewThumbnailList.h"
#include "TransformMinder.h"

#include <QBrush>
#include <QPersistentModelIndex>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDropEvent;

class QAbstractItemModel;
class PicklistWidget;
class QAbstractButton;
class QActionGroup;
class QGraphicsItem;
class QTimer;
class QWindow;
class RequestServer;
class ThumbnailControlMaster;
class ThumbnailGroupView;
class ThumbnailModel;
class VideoPlayer;
class WindowConfiguration;


// The central preview page: six views, of which the current layout shows one
// to six side by side. A view either follows the thumbnail list (it shows the
// current item or one after it) or is pinned to its item. The area keeps the
// views in step with the grid's current item and selection, pages them
// through the list, hands the in-preview tool items to the view of the
// current item and carries zoom commands to one view or, linked, to all.
// It follows the screen its window is on: the screen's colour profile goes to
// the views, its device pixel ratio to the scenes, and the colour under the
// pointer is reported in sRGB.
class MainWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(InfoOverlay::DisplayState displayState READ displayState WRITE setDisplayState NOTIFY displayStateChanged)
    // The preferences and style sheets set the views' ground by name.
    Q_PROPERTY(QBrush backgroundBrush READ backgroundBrush WRITE setBackgroundBrush)

public:
    enum Layout { Single = 0, Vertical = 1, Horizontal = 2, Columns = 3, Rows = 4, Quad = 5, Six = 6 };
    Q_ENUM(Layout)
    static constexpr int kViewCount = 6;
    // Views a layout shows; anything unknown shows one.
    static int viewCount(int layout);

    // server: where the views' renders come from (null: the media cache).
    // hasInfoOverlay: the views carry the information overlay (every window
    // but the host plug-in's server).
    explicit MainWidget(QWidget* parent = nullptr, RequestServer* server = nullptr, bool hasInfoOverlay = false);
    // The window's preferences (for "Customize Preview...") and notices
    // (for the multiple-selection warning); either may come later through
    // its setter.
    MainWidget(PreferencesManager* preferences, NotificationManager* notifications, bool hasInfoOverlay,
               QWidget* parent, RequestServer* server = nullptr);
    ~MainWidget() override;

    // Once: the items the views show, and the layout and choices from the settings.
    void init(QAbstractItemModel* model);
    // The grid's list the views follow (the first non-null one).
    void setThumbnailList(PreviewThumbnailList* list);
    PreviewThumbnailList* thumbnailList() const { return m_list; }
    // The filmstrip under the preview: the views follow its thumbnails,
    // current one and selection. The first non-null view only.
    void setFilmstripView(ThumbnailGroupView* view);
    ThumbnailGroupView* filmstripView() const;
    // The window's arrangement (the first non-null one): its full-screen
    // entry goes into the views' menu.
    void setWindowConfiguration(WindowConfiguration* configuration);
    // The main window's own handling of the drags the views do not take
    // (files from the system), wherever the views are shown: drag enter,
    // move and drop events alike.
    using DropHandoff = std::function<void(QDropEvent* event)>;
    void setDropHandoff(DropHandoff handoff) { m_dropHandoff = std::move(handoff); }
    const DropHandoff& dropHandoff() const { return m_dropHandoff; }
    WindowConfiguration* windowConfiguration() const;

    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

    const QList<MainView*>& views() const { return m_views; }
    MainView* mainView() const { return m_views.first(); }
    MainView* toolView() const { return m_toolView; }
    // Where an opening in-preview tool goes: the view that hosts the tools,
    // else the first view.
    MainView* toolHostView() const { return m_toolView ? m_toolView.data() : mainView(); }
    Layout layout() const { return m_layout; }
    Layout preferredLayout() const { return m_preferredLayout; }
    int unpinnedViewCount() const;
    // The items the unpinned views should show, in order (at most six).
    const QList<QPersistentModelIndex>& shownItems() const { return m_shownItems; }
    int pageOffset() const { return m_pageOffset; }
    bool viewsLinked() const { return m_viewsLinked; }
    void arrangeViews();
    // The edit bar's layout picklist and link button drive the layout and
    // the linking, and follow them.
    void setupLayoutPicker(PicklistWidget* picker, QAbstractButton* linkButton);
    static QString layoutText(int layout);
    // Active, and a view of the layout takes part in an audition.
    bool isAuditioning() const;
    // Asks before auditioned presets are thrown away; true to go on.
    bool confirmDiscardAuditions();

    // Auditioning presets on the current image: one view shows it as it is,
    // the others are drop targets or show it with a preset each. An empty
    // setting id only starts auditioning.
    void auditionSetting(const QString& settingId, bool highlight);
    void endAuditioning();
    // The preset of the view whose audition began last; empty when none.
    QString latestAuditionedSettingId() const;
    void replaceLatestAudition(const QString& settingId);
    Layout preferredAuditionLayout() const { return m_preferredAuditionLayout; }
    // An in-preview tool opened: the current item's view must be on screen.
    void settleActiveView();

    // Whether the tool view shows the whole image; false without one.
    virtual bool isCurrentZoomFit() const;
    // The image point at the centre of the tool view; (0, 0) when fitted or
    // without one.
    virtual QPointF currentViewCenter() const;
    // Centres the target views on an image point.
    virtual void recenterView(const QPointF& imagePoint);
    // The same with the point's two coordinates (the lens and transform
    // controls' form); userPannedOrZoomed follows.
    void recenterViews(double x, double y);

    // Zoom commands: on every view with an item when linked in a multi-view
    // layout, else on the current item's view.
    void zoomIn(bool animated);
    void zoomOut(bool animated);
    void zoomBy(bool animated, double factor);
    void zoomFit();
    void zoomFitFromRect(const QRect& startRect, const QPixmap& background);
    void zoomOneToOne(const QRect& startRect, const QPixmap& background);
    void zoomOneToOneAt(const QPointF& pos);
    void setZoom(const QPointF& pos, double scale);
    void zoomAt(const QPointF& scenePos, double percent);
    void zoomToScale(bool animated, double scale);
    void bringIntoView(const QPointF& scenePoint);
    // Where a screen point falls in the image of the view under it, 0..1
    // across; (-1, -1) when no image lies there.
    QPointF normalizedImagePosAt(const QPoint& global) const;
    // Where a screen point falls in the tool view's image, 0..1 across,
    // clipped to the image when asked; (0.5, 0.5) without a tool view.
    QPointF mapGlobalToImage(bool clip, double x, double y) const;
    // The tool view's preview position and scale; (0.5, 0.5) and 1 without one.
    QPointF currentPreviewPos() const;
    double currentPreviewScale() const;
    double currentScale() const { return m_currentScale; }
    // The current scale in device pixels.
    double currentDeviceScale() const;
    void refreshViews();
    // The coming series of parameter changes redraws each view once.
    void startBatch();
    // The room fit leaves around the image in every view (none while the
    // preview fills a screen).
    void setFitMargin(int margin);
    // What the current item's view would ask first for an item: the whole
    // image at its scale and the part of it to render. False when empty.
    bool preCacheAreas(const ImageMediaItem& item, IntRect& fullImageScaled, IntRect& desiredArea) const;
    void invalidateItem(const std::shared_ptr<ImageMediaItem>& item);

    // Whether the views carry an info overlay.
    virtual bool hasInfoOverlay() const { return m_hasInfoOverlay; }
    // The fields every info overlay shows, in order.
    QList<int> shownSummaryFields() const { return m_shownSummaryFields; }
    void setShownSummaryFields(const QList<int>& fields);
    static QList<int> defaultSummaryFields();
    // The info overlay's display state.
    InfoOverlay::DisplayState displayState() const { return m_displayState; }
    // The display state as the view menu names it.
    QString displayStateName() const;
    MainScene::SPLITMODE splitMode() const { return m_splitMode; }
    bool showOriginal() const { return m_showOriginal; }

    double devicePixelRatio() const { return m_devicePixelRatio; }
    ColorManager::ColorProfilePtr colorProfile() const { return m_colorProfile; }
    TransformMinder* transformMinder() const { return m_transformMinder; }
    void setTransformMinder(TransformMinder* minder) { m_transformMinder = minder; }
    // The wheel zooms ("FilterDialog/scrollToZoom", on unless switched off).
    bool scrollToZoom() const { return m_scrollToZoom; }

    // The program's player; a view showing its current video plays it inline.
    void setVideoPlayer(VideoPlayer* player);
    VideoPlayer* videoPlayer() const;
    // Every view's overlay follows the crop tool's steps.
    void setCropAndRotateControl(QObject* control);
    // Every view zooms no further than one image pixel to a device pixel.
    void setZoomLimited(bool limited);
    bool isZoomLimited() const { return m_zoomLimited; }

    // The in-preview tool items move to the view of the current item.
    void setToolItems(const QList<QGraphicsItem*>& items) { m_toolItems = items; }
    void addToolItem(QGraphicsItem* item) { m_toolItems.append(item); }
    // A view that loads the current item asks for the tools; false while an
    // audition view is being filled.
    bool setToolView(MainView* view, QList<QGraphicsItem*>& itemsOut);
    void clearToolView(MainView* view);
    bool hasToolView() const { return m_toolView; }
    // The tool view's visible rectangle sent again through
    // currentRectangleChanged; nothing without a tool view.
    void sendCurrentRectangle();
    // The followed list's thumbnail of an item; null when the list has none.
    ThumbnailModel* thumbnailForId(const QUuid& id) const;
    void showViewContextMenu(const QPoint& globalPos, const QPersistentModelIndex& index, const QString& settingId);
    // The thumbnail menu the views show, with a last entry (null: the area's
    // own "Customize Preview...") and an extra one (null: the full-screen
    // entry of the window's arrangement).
    void setControlMaster(ThumbnailControlMaster* master, QAction* lastAction = nullptr, QAction* extraAction = nullptr);
    // The full-screen entry of the menu: "Full Screen Preview" while that is
    // on, else the secondary display's "Full Screen" while it shows, else
    // the window's; null without the window's arrangement.
    QAction* fullScreenMenuAction() const;

    // Hover colour sampling: 0 one pixel, 1 a 5 x 5 weighted average.
    int sampleSize() const { return m_sampleSize; }
    void setSampleSize(int size);
    // "Single Pixel" (data 0) and "5x5 Weighted Average" (data 1), for a menu.
    QActionGroup* sampleSizeActionGroup() const { return m_sampleSizeGroup; }
    // How many scene renders the hover colour made (one per event-loop turn at most).
    int hoverSamplesTaken() const { return m_hoverSamples; }

public slots:
    bool setLayout(MainWidget::Layout layout, bool enteringAudition = false);
    void togglePreferredLayout();
    void pagePrevious();
    void pageNext();
    void setViewsLinked(bool linked);
    void setSplitMode(MainScene::SPLITMODE splitMode);
    void setScrollToZoom(bool scrollToZoom) { m_scrollToZoom = scrollToZoom; }
    void setShowOriginal(bool showOriginal);
    void toggleShowOriginal();
    void setDisplayState(InfoOverlay::DisplayState state);
    void rotateDisplayState();
    void updateWindow();
    void onScreenChanged();
    void onHoverMoved(QPointF scenePos);
    void onHoverLeft();

signals:
    void activeChanged(bool active);
    void colorProfileChanged();
    void devicePixelRatioChanged(double devicePixelRatio);
    void colorHovered(QRgb rgb);
    void colorHoverLeft();
    void layoutChanged(MainWidget::Layout layout);
    void splitModeChanged(MainScene::SPLITMODE splitMode);
    void displayStateChanged(InfoOverlay::DisplayState displayState);
    void showOriginalChanged(bool showOriginal);
    void drawingToolChanged(int currentDrawingTool, int previousDrawingTool);
    void currentRectangleChanged(QRectF currentRectangle);
    void currentGeometryWillChange();
    void currentGeometryUpdated();
    void currentScaleChanged(double scale);
    void currentStepZoom(double newZoom);
    void currentZoomWasFit(double newZoom);
    void currentZoomWasSetToOneToOne();
    void animationIsDone();
    void currentAnimationStepHappened();
    // The user panned or zoomed a view (a re-centring counts too).
    void userPannedOrZoomed();
    void presentRenderingNotification();
    void closeRenderingNotification();
    void mainPixmapChanged();
    void auditioningStarted();
    void auditioningSettingBegan(QString settingId);
    void auditioningSettingEnded(QString settingId);
    void auditioningFinished();
    void presetApplied(QString settingId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    // Back to the grid, the original no longer shown.
    void onSceneDoubleClicked();
    // A scene's own zoom, pan and paging requests.
    void onSceneZoomFitRequested();
    void onSceneZoomOneToOneRequested(QPointF pos);
    void onSceneZoomAtRequested(QPointF scenePos, double percent);
    void onSceneMoveRequested(QPointF pos);
    void onScenePrevRequested();
    void onSceneNextRequested();
    // What the current item's scene says is said again by the area.
    void onSceneCurrentRectangleChanged(QRectF currentRectangle);
    void onSceneGeometryWillChange();
    void onSceneGeometryUpdated();
    void onSceneScaleChanged(double scale);
    void onSceneStepZoom(double newZoom);
    void onSceneZoomWasFit(double newZoom);
    void onSceneZoomWasSetToOneToOne();
    void onSceneAnimationIsDone();
    void onSceneAnimationStepHappened();
    // A view's bar: the grid's own gesture on the view's item.
    void onControlsClicked();
    void onControlsToggleClicked();
    void onControlsExtendClicked();
    void onControlsDragStarted(Qt::KeyboardModifiers modifiers);
    void onCurrentChanged(int current);
    void onSelectionChanged();
    void onThumbnailModelListChanged();
    // A selection emptied takes the current item from the list again.
    void onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter);
    // A batch of list changes began: the views wait for its end.
    void onBatchBegun() {}
    void onBatchFinalized();
    void onPinnedChanged(bool pinned);
    void onThumbnailDropped(ThumbnailModel* thumbnail);
    void onLayoutCurrentIndexEdited(int currentIndex);
    void onAuditionClicked();
    void onCancelClicked() { endAuditioning(); }
    void onApplyClicked();
    void onDiscardClicked();
    void onPinnedEdited(bool pinned);
    void onPresetDropped(QString settingId);
    void onAuditioningSettingIdChanged(QString auditioningSettingId);

private:
    void connectView(MainView* view);
    void addPagingShortcut(const QString& identifier, const QString& text, int key, void (MainWidget::*page)());
    void startAudition(MainView* view);
    // The view takes the preset, first loading the current item when it waits for one.
    void auditionIn(MainView* view, const QString& settingId, bool highlight);
    void connectScene(MainScene* scene);
    void readSettings();
    void writeSettings() const;
    void computeShownItems();
    void updateViews(bool currentChanged);
    static void copyViewZoom(MainView* from, MainView* to);
    MainView* firstViewShowingAnItem() const;
    bool isSameItem(MainView* view, const QPersistentModelIndex& index) const;
    QList<MainView*> layoutViews() const;
    bool anyViewInAuditionState() const;
    // Where a command goes: every view with an item, linked; else one view.
    QList<MainView*> targets(MainScene* fromScene) const;
    MainScene* senderScene() const;
    bool fromCurrentScene() const;
    void forwardGesture(void (PreviewThumbnailList::*gesture)(ThumbnailModel*));
    void updateColorProfile();
    void sampleHover();

    QList<MainView*> m_views;
    QPointer<PreviewThumbnailList> m_list;
    QList<QMetaObject::Connection> m_listConnections;
    QAbstractItemModel* m_model = nullptr;
    QPointer<MainView> m_toolView;
    QList<QGraphicsItem*> m_toolItems;
    bool m_loadingAuditionView = false;
    bool m_discardQuestionShowing = false;
    Layout m_layout = Single;
    Layout m_preferredLayout = Horizontal;
    Layout m_layoutBeforeAudition = Single;
    Layout m_preferredAuditionLayout = Horizontal;
    QStringList m_auditionSettingIds;
    bool m_active = false;
    // The model's selection count while active, -1 otherwise.
    int m_numSelected = -1;
    int m_current = -1;
    int m_previousCurrent = -1;
    int m_pageOffset = 0;
    bool m_multipleSelection = false;
    bool m_listChangePending = false;
    QList<QPersistentModelIndex> m_shownItems;
    MainScene::SPLITMODE m_splitMode = MainScene::NoSplit;
    MainScene::SPLITMODE m_savedSplitMode = MainScene::NoSplit;
    double m_currentScale = 1.0;
    bool m_zoomLimited = false;
    bool m_scrollToZoom = true;
    bool m_showOriginal = false;
    bool m_viewsLinked = true;
    InfoOverlay::DisplayState m_displayState = InfoOverlay::InfoOverlayShownBriefly;
    bool m_hasInfoOverlay = false;
    QList<int> m_shownSummaryFields;
    // No stored field was usable: the items model's defaults apply.
    bool m_summaryFieldsDefaulted = false;
    QBrush m_backgroundBrush;

    QPointer<QWindow> m_windowHandle;
    QMetaObject::Connection m_screenConnection;
    double m_devicePixelRatio = 1.0;
    ColorManager::ColorProfilePtr m_colorProfile;
    std::shared_ptr<ColorManager::ColorTransformWrapper> m_hoverTransform;
    QPointer<TransformMinder> m_transformMinder;
    QPointer<QObject> m_videoPlayer;
    DropHandoff m_dropHandoff;
    QPointer<QObject> m_controlMaster;
    QPointer<QObject> m_filmstripView;
    QPointer<QObject> m_windowConfiguration;
    QPointer<QAction> m_menuLastAction;
    QPointer<QAction> m_menuExtraAction;
    int m_sampleSize = 1;
    QActionGroup* m_sampleSizeGroup = nullptr;
    QPointF m_hoverPos;
    QPointer<QObject> m_hoverScene;
    bool m_hoverPending = false;
    int m_hoverSamples = 0;

    // What the Preview page of the preferences edits (MainWidgetPreferences.cpp).
public:
    // The preview's ground; an equal brush changes nothing, another one
    // goes to every view at once.
    QBrush backgroundBrush() const { return m_backgroundBrush; }
    void setBackgroundBrush(const QBrush& brush);
    // How often the warning about editing several selected images shows:
    // 0 every time, 1 once per session, 2 briefly, 3 never. Kept in the
    // settings as soon as it changes.
    int multipleSelectionWarn() const { return m_multipleSelectionWarn; }
    void setMultipleSelectionWarn(int warn);
    // The fields the info overlay can show (the items model's summary
    // fields), before the rating, colour label and flag.
    QList<int> availableSummaryFields() const;

    PreferencesManager* preferencesManager() const { return m_preferences; }
    void setPreferencesManager(PreferencesManager* preferences) { m_preferences = preferences; }
    NotificationManager* notificationManager() const { return m_notifications; }
    void setNotificationManager(NotificationManager* notifications) { m_notifications = notifications; }
    // "Customize Preview...": opens the preferences at their Preview page.
    QAction* customizeAction() const { return m_customizeAction; }
    bool isMultipleSelectionWarningInProgress() const { return m_warningInProgress; }
    // The open warning; null when none shows.
    Notification* multipleSelectionWarning() const { return m_warningNotification; }

signals:
    void multipleSelectionWarningInProgressChanged(bool multipleSelectionWarningInProgress);

private slots:
    void showMultipleSelectionWarning();

private:
    static int storedMultipleSelectionWarn();
    void createPreferenceParts();
    void closeMultipleSelectionWarning();

    int m_multipleSelectionWarn = storedMultipleSelectionWarn();
    QPointer<PreferencesManager> m_preferences;
    QPointer<NotificationManager> m_notifications;
    QAction* m_customizeAction = nullptr;
    QTimer* m_warningTimer = nullptr;
    bool m_warnedThisRun = false;
    bool m_warningInProgress = false;
    QPointer<Notification> m_warningNotification;
};
