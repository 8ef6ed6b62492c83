// The central pages (grid, preview, getting started), the zoom commands that
// reach the preview, and Escape. The grid view and the preview area come
// with the library and preview windows; until then the pages are empty and
// the zoom itself is passed over with a log line.
#include "FilterWindow.h"

#include "CenterGrid.h"
#include "CropAndRotateControl.h"
#include "DebugConsole.h"
#include "IHostAdapter.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "Popover.h"
#include "PreviewHooks.h"
#include "ThumbnailGroupView.h"
#include "ToolbarControlPanel.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsView>
#include <QGraphicsItem>
#include <QItemSelectionModel>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

void FilterWindow::createPages()
{
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("centralPages"));
    for (const char* name : { "gridPage", "previewPage", "getStartedPage" }) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QLatin1String(name));
        m_pages->addWidget(page);
    }
    setCentralWidget(m_pages);
    connect(m_pages, &QStackedWidget::currentChanged, this, &FilterWindow::onCentralLayoutCurrentChanged);

    auto* zoomGroup = new QActionGroup(this);
    m_fitAction = new QAction(tr("Fit"), zoomGroup);
    m_fitAction->setObjectName(QStringLiteral("fitAction"));
    m_oneToOneAction = new QAction(tr("1:1"), zoomGroup);
    m_oneToOneAction->setObjectName(QStringLiteral("oneToOneAction"));
    // One mode at a time; a click on the checked one keeps it checked. A
    // scale in between unchecks them all (ZoomStepped).
    zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* action : { m_fitAction, m_oneToOneAction })
        action->setCheckable(true);
    m_fitAction->setChecked(true);
    connect(m_fitAction, &QAction::triggered, this, [this] { ZoomFit(true); });
    // A click on the image asks whether the window is fitted; the answer
    // outlives the window, so it holds the action weakly.
    PreviewHooks::setIsFit([fit = QPointer<QAction>(m_fitAction)] { return fit && fit->isChecked(); });
    // A double click on the preview goes back to the grid.
    PreviewHooks::setShowGrid([window = QPointer<FilterWindow>(this)] {
        if (window)
            window->ZoomGrid();
    });
    connect(m_oneToOneAction, &QAction::triggered, this, &FilterWindow::ZoomOneToOne);

    m_gridAction = new QAction(tr("Grid"), this);
    m_gridAction->setObjectName(QStringLiteral("gridAction"));
    m_gridAction->setCheckable(true);
    m_gridAction->setChecked(true);
    // Grid stays the checked mode also where there is no preview to leave
    // (the get-started page), as a checked mode stays on a second click.
    connect(m_gridAction, &QAction::triggered, this, [this] {
        ZoomGrid();
        m_gridAction->setChecked(true);
    });

    m_backOutAction = new QAction(tr("Back Out"), this);
    m_backOutAction->setObjectName(QStringLiteral("backOut"));
    m_backOutAction->setShortcut(QKeySequence(Qt::Key_Escape));
    m_backOutAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_backOutAction, &QAction::triggered, this, &FilterWindow::backOut);
    addActions({ m_fitAction, m_oneToOneAction, m_gridAction, m_backOutAction });
}

QWidget* FilterWindow::pageWidget(int page) const
{
    return m_pages->widget(page);
}

namespace {

void fillPage(QWidget* page, QWidget* content)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
}

} // namespace

void FilterWindow::setGridView(ThumbnailGroupView* view, CenterGrid* page)
{
    if (m_gridView || !view)
        return;
    m_gridView = view;
    m_gridPage = page;
    fillPage(pageWidget(GridPage), page ? static_cast<QWidget*>(page) : view);
    // Ended by the window's destructor: the view may go later, with its widgets.
    m_lifeConnections << connect(view, &QObject::destroyed, this, [this] { m_gridView = nullptr; });
}

void FilterWindow::setPreviewArea(MainWidget* area)
{
    if (m_mainWidget || !area)
        return;
    m_mainWidget = area;
    fillPage(pageWidget(PreviewPage), area);
    m_lifeConnections << connect(area, &QObject::destroyed, this, [this] { m_mainWidget = nullptr; });
    connect(area, &MainWidget::currentStepZoom, this, &FilterWindow::ZoomStepped);
    connect(area, &MainWidget::currentZoomWasFit, this, [this] {
        m_fitAction->setChecked(true);
        m_oneToOneAction->setChecked(false);
    });
    connect(area, &MainWidget::currentZoomWasSetToOneToOne, this, [this] {
        m_fitAction->setChecked(false);
        m_oneToOneAction->setChecked(true);
    });
    if (centralPage() == PreviewPage)
        area->activate();
}

bool FilterWindow::isClickGuardActive() const
{
    return m_clickGuardTimer && m_clickGuardTimer->isActive();
}

int FilterWindow::centralPage() const
{
    return m_pages->currentIndex();
}

bool FilterWindow::isFit() const
{
    return m_fitAction->isChecked();
}

void FilterWindow::activatePreview()
{
    // Shown already, or nothing to show.
    if (centralPage() == PreviewPage)
        return;
    if (!m_model || !m_model->selectionModel() || !m_model->selectionModel()->currentIndex().isValid())
        return;
    // The secondary display shows the preview; the main window keeps its page.
    if (isSecondaryDisplayOn()) {
        updateEditBarMode();
        return;
    }
    m_pages->setCurrentIndex(PreviewPage);
    m_gridAction->setChecked(false);
    if (m_mainWidget)
        m_mainWidget->activate();
    else
        passOver(QStringLiteral("MainWidget activate"), QStringLiteral("the preview area"));
    dockFilmstripForPreview();
    updateEditBarMode();
}

bool FilterWindow::switchToGrid()
{
    if (centralPage() != PreviewPage)
        return false;
    // Auditioned presets are not dropped without asking.
    if (!isSecondaryDisplayOn() && m_mainWidget && m_mainWidget->isActive() && m_mainWidget->isAuditioning()) {
        if (!m_mainWidget->confirmDiscardAuditions())
            return false;
        m_mainWidget->endAuditioning();
    }
    // The preview fades out over the grid it gives way to.
    if (!isSecondaryDisplayOn() && m_mainWidget && m_gridView) {
        const qreal ratio = devicePixelRatioF();
        QPixmap picture(qRound(m_mainWidget->width() * ratio), qRound(m_mainWidget->height() * ratio));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        m_mainWidget->QWidget::render(&picture);
        m_gridView->setTransitionPixmap(picture);
    }
    // The keys work the grid now: Shift and an arrow extend its selection
    // without a click first, and move no slider the focus was left on. Only
    // a field being typed in keeps the focus.
    QWidget* focus = QApplication::focusWidget();
    const bool typing = qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
                        || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
    m_pages->setCurrentIndex(GridPage);
    dockFilterBarForGrid();
    if (!typing && m_gridView)
        m_gridView->setFocus(Qt::OtherFocusReason);
    // An open crop is applied and its panel folds: the grid has no crop frame.
    if (CropAndRotateControl* crop = CropAndRotateControl::instance())
        if (crop->isCropping())
            crop->collapseParentPanel();
    // The secondary display's preview goes on showing the current image.
    if (m_mainWidget && !isSecondaryDisplayOn())
        m_mainWidget->deactivate();
    else if (!m_mainWidget)
        passOver(QStringLiteral("MainWidget deactivate"), QStringLiteral("the preview area"));
    if (m_gridView)
        m_gridView->ensureCurrentVisible();
    updateEditBarMode();
    return true;
}

void FilterWindow::ensurePreview()
{
    if (isSecondaryDisplayOn() ? m_mainWidget && !m_mainWidget->isActive() : centralPage() != PreviewPage)
        activatePreview();
}

bool FilterWindow::reachPreview(QRect* startRect, QPixmap* startPicture)
{
    if (!m_model || !m_model->selectionModel() || !m_model->selectionModel()->currentIndex().isValid())
        return false;
    // The secondary display shows the preview wherever the main window is;
    // else the getting-started page keeps its place.
    if (isSecondaryDisplayOn()) {
        if (m_mainWidget && !m_mainWidget->isActive())
            activatePreview();
    } else if (centralPage() == GridPage) {
        // Taken while the grid still shows: the image grows out of the
        // current thumbnail, over a picture of the grid it leaves.
        if (startRect && startPicture && m_gridView) {
            *startRect = m_gridView->currentThumbnailGlobalRect();
            if (m_gridPage)
                *startPicture = m_gridPage->renderToPixmap();
            else
                passOver(QStringLiteral("CenterGrid renderToPixmap"), QStringLiteral("the centre grid"));
        }
        activatePreview();
    }
    return true;
}

// The preview's views zoom only while they show an image: off the preview
// (the grid, with the secondary display off) the step changes nothing.
void FilterWindow::ZoomIn()
{
    if (m_mainWidget)
        m_mainWidget->zoomIn(true);
    else
        passOver(QStringLiteral("MainWidget zoomIn"), QStringLiteral("the preview area"));
}

void FilterWindow::ZoomOut()
{
    if (m_mainWidget)
        m_mainWidget->zoomOut(true);
    else
        passOver(QStringLiteral("MainWidget zoomOut"), QStringLiteral("the preview area"));
}

void FilterWindow::ZoomFit(bool animate)
{
    QRect start(0, 0, -1, -1);
    QPixmap picture;
    if (!reachPreview(&start, &picture))
        return;
    if (m_mainWidget && animate)
        m_mainWidget->zoomFitFromRect(start, picture);
    else if (m_mainWidget)
        m_mainWidget->zoomFit();
    else
        passOver(QStringLiteral("MainWidget zoomFit"), QStringLiteral("the preview area"));
}

void FilterWindow::ZoomOneToOne()
{
    QRect start(0, 0, -1, -1);
    QPixmap picture;
    if (!reachPreview(&start, &picture))
        return;
    if (m_mainWidget)
        m_mainWidget->zoomOneToOne(start, picture);
    else
        passOver(QStringLiteral("MainWidget zoomOneToOne"), QStringLiteral("the preview area"));
}

void FilterWindow::TogglePreviewZoom()
{
    if (isFit())
        ZoomOneToOne();
    else
        ZoomFit(true);
}

void FilterWindow::ZoomCustom(QPointF pos, double scale)
{
    if (!reachPreview())
        return;
    if (m_mainWidget)
        m_mainWidget->setZoom(pos, scale);
    else
        passOver(QStringLiteral("MainWidget zoomCustom"), QStringLiteral("the preview area"));
}

void FilterWindow::ZoomStepped(double new_zoom)
{
    m_fitAction->setChecked(false);
    m_oneToOneAction->setChecked(std::abs(1.0 - new_zoom) < 1e-7);
}

void FilterWindow::ZoomGrid()
{
    if (switchToGrid())
        m_gridAction->setChecked(true);
}

void FilterWindow::backOut()
{
    // A text field keeps Escape for itself.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus))
        return;
    if (const auto* view = qobject_cast<QGraphicsView*>(focus)) {
        const QGraphicsItem* item = view->scene() ? view->scene()->focusItem() : nullptr;
        if (item && (item->isWidget() || item->type() == QGraphicsTextItem::Type))
            return;
    }
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && (qobject_cast<QMenu*>(popup) || qobject_cast<Popover*>(popup))) {
        popup->close();
        return;
    }
    // The active console closes, except while it is set to stop on an
    // assertion: a developer reading one keeps it.
    if (DebugConsole* console = activeDebugConsole(); console && !console->isBreakOnAssertChecked()) {
        console->close();
        return;
    }
    if (popup && qstrcmp(popup->metaObject()->className(), "TextureSwitchPopup") == 0) {
        popup->close();
        return;
    }
    if (QApplication::activeModalWidget())
        return;
    // Then the innermost state the preview is in: full screen, an
    // audition, an open in-preview tool.
    const WindowConfiguration* configuration = secondaryDisplayConfiguration();
    if (configuration && configuration->fullScreenPreviewAction()->isChecked()) {
        configuration->fullScreenPreviewAction()->trigger();
        return;
    }
    if (m_mainWidget && m_mainWidget->isAuditioning()) {
        m_mainWidget->endAuditioning();
        return;
    }
    // Crop mode is cancelled, not applied by folding its panel below.
    if (CropAndRotateControl* crop = CropAndRotateControl::instance())
        if (crop->isCropping()) {
            crop->onCancel();
            return;
        }
    if (ToolbarControlPanel* toolbar = toolbarControlPanel())
        if (toolbar->isExpanded()) {
            toolbar->triggerCheckedAction();
            return;
        }
    if (launchMode() == IHostAdapter::PluginServer) {
        // The first Escape fits the image, the next one leaves the window.
        if (!m_fitAction->isChecked())
            m_fitAction->trigger();
        else
            reject();
        return;
    }
    if (m_gridAction->isEnabled())
        m_gridAction->trigger();
}

void FilterWindow::onCentralLayoutCurrentChanged(int index)
{
    updateZoomLabel();
    emit isGridChanged(index == GridPage);
}
