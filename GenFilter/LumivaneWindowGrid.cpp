// The centre grid's own settings and commands: its column count kept as it
// changes, and copy, cut and paste of its files, pasted into the folder the
// grid shows.
#include "LumivaneWindow.h"

#include "CopyPaster.h"
#include "DockMaster.h"
#include "FilmstripDock.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailRenderer.h"
#include "ThumbnailWidget.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSettings>

void LumivaneWindow::createGridCommands()
{
    ThumbnailGroupView* grid = gridView();
    MediaItemsModel* model = mediaItemsModel();
    if (!grid || !model) {
        passOver(QStringLiteral("ThumbnailGroupView commands"), QStringLiteral("the thumbnail grid"));
        return;
    }
    // Saved as it changes: a crash keeps the last choice.
    const QString columnsKey = grid->objectName() + QStringLiteral("/numColumns");
    // A stored count is clamped to 2-20; one that is no number is ignored.
    bool stored = false;
    const int columns = QSettings().value(columnsKey).toInt(&stored);
    if (stored)
        grid->setNumColumns(columns);
    connect(grid, &ThumbnailGroupView::numColumnsChanged, this,
            [columnsKey](int columns) { QSettings().setValue(columnsKey, columns); });

    // Embedded thumbnails first, then detailed renders; those wait while the
    // preview's pre-cache renders (the speculator says so once it exists).
    grid->onSpeculatorRenderingChanged(false);

    // The navigator follows the current image and what the preview shows.
    m_navigator = new ThumbnailWidget(model, 240, MediaCache::instance(), this);
    m_navigator->hide();
    // Renders wait until a panel shows it.
    m_navigator->setExpanded(false);
    m_navigator->setToolTip(tr("Movable box shows how much of your image is visible in the preview window"));
    if (MainWidget* preview = previewArea()) {
        connect(preview, &MainWidget::currentRectangleChanged, m_navigator, &ThumbnailWidget::setCurrentRectangle);
        m_navigator->setFallbackProfile([preview] { return preview->colorProfile(); });
        // Dragging the navigator's box recentres the preview on that point.
        connect(m_navigator, &ThumbnailWidget::viewRecentered, preview,
                [preview](double x, double y) { preview->recenterView(QPointF(x, y)); });
    }
    if (QItemSelectionModel* selection = model->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, m_navigator, [this, model](const QModelIndex& current) {
            m_navigator->currentImageChanged(current.isValid() ? model->mediaItem(current) : MediaItemPtr(), QPixmap());
        });

    // Only the catalog program moves files about.
    if (launchMode() != IHostAdapter::Standalone)
        return;
    if (!m_copyPaster)
        m_copyPaster = new CopyPaster(model, this);
    grid->setCopyPaster(m_copyPaster);
    for (QAction* action : { m_copyPaster->copyAction(), m_copyPaster->cutAction(), m_copyPaster->pasteAction() }) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Paste goes into the folder or collection the grid shows.
    if (FilterSortSettings* settings = model->filterSortSettings()) {
        auto follow = [this](const VirtualPathSet& paths) {
            m_copyPaster->setCurrentTarget(paths.size() == 1 ? *paths.begin() : VirtualPath());
        };
        follow(settings->pathsFilter());
        connect(settings, &FilterSortSettings::pathsFilterChanged, m_copyPaster, follow);
    }

    // The filter and sort bar sits in the bottom dock, under the grid.
    if (m_dockMaster) {
        m_filterSortDock = new FilterSortDock;
        m_filterSortDock->filterSortBar()->setMediaItemsModel(model);
        m_dockMaster->setDockWidget(DockSide::DockBottom, m_filterSortDock);
        m_dockMaster->setDockVisible(DockSide::DockBottom, true);
        connect(m_filterSortDock->filterSortBar(), &FilterSortBar::dockOpen, this,
                &LumivaneWindow::latchBottomDockOpen);
    } else {
        passOver(QStringLiteral("FilterSortDock"), QStringLiteral("the panel docks"));
    }
    // The strip shares the grid's renderer; the window's layout shows it.
    m_filmstripDock = new FilmstripDock(this);
    m_filmstripDock->hide();
    m_filmstripDock->initialize(model, m_thumbnailRenderer,
                                model->filterSortSettings() ? model->filterSortSettings()->filmstripState() : nullptr,
                                m_copyPaster);
    if (m_dockMaster && m_filmstripDock->filterSortBar())
        connect(m_filmstripDock->filterSortBar(), &FilterSortBar::dockOpen, this, &LumivaneWindow::latchBottomDockOpen);
    // The strip's thumbnails ask the renderer to the end: they go first.
    connect(m_thumbnailRenderer, &QObject::destroyed, this, [this] {
        delete m_filmstripDock;
        m_filmstripDock = nullptr;
    });
    LogToConsole(QStringLiteral("Grid: %1 columns; copy and paste of files on %2, %3, %4")
                     .arg(grid->numColumns())
                     .arg(m_copyPaster->copyAction()->shortcut().toString(QKeySequence::PortableText),
                          m_copyPaster->cutAction()->shortcut().toString(QKeySequence::PortableText),
                          m_copyPaster->pasteAction()->shortcut().toString(QKeySequence::PortableText)));
}

void LumivaneWindow::createFilterCommands()
{
    if (launchMode() != IHostAdapter::Standalone)
        return;
    // The bar of what is shown: under the grid, or above the filmstrip.
    const auto shownBar = [this]() -> FilterSortBar* {
        if (centralPage() == GridPage)
            return m_filterSortDock ? m_filterSortDock->filterSortBar() : nullptr;
        if (centralPage() == PreviewPage && m_filmstripDock && m_filmstripDock->isVisible())
            return m_filmstripDock->filterSortBar();
        return nullptr;
    };
    const QStringList navigating{tr("Navigating")};
    if (QAction* keywords = registerWindowShortcut(this, QStringLiteral("filterKeywords"), tr("Filter by Keywords"),
                                                   {QKeySequence(Qt::CTRL | Qt::Key_K)}, navigating, false))
        connect(keywords, &QAction::triggered, this, [shownBar] {
            if (FilterSortBar* bar = shownBar())
                bar->focusKeywords();
        });
    if (QAction* metadata = registerWindowShortcut(this, QStringLiteral("filterMetadata"), tr("Filter by Metadata"),
                                                   {QKeySequence(Qt::CTRL | Qt::Key_M)}, navigating, false))
        connect(metadata, &QAction::triggered, this, [shownBar] {
            if (FilterSortBar* bar = shownBar())
                bar->focusFilter();
        });
}

void LumivaneWindow::latchBottomDockOpen()
{
    // A bar's popup opens the bottom dock; one already latched stays open.
    if (m_dockMaster && !m_dockMaster->isLatched(DockSide::DockBottom))
        m_dockMaster->toggleLatch(DockSide::DockBottom);
}
