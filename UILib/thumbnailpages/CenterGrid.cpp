/*
 * Builds the browsing page as a stack of two pages, the thumbnail grid and a centred message, and
 * switches between them by the number of items left after filtering. The constructor only lays out
 * widgets; initialize then ties them to the model, creates the control master and restores the
 * column count, so it must run before the page reacts to data. After that, count changes pick the
 * page, while scan and search signals set flags. Each of these paths ends in updateEmptyMessage,
 * which works out the text afresh from the stored flags.
 */
#include "CenterGrid.h"

#include "ClickableLabel.h"
#include "EngravedLabel.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "Preset.h"
#include "ScrollBarLinker.h"
#include "SharedSettings.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailPageServices.h"
#include "WindowUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

constexpr int kScrollbarControl = 6;

// Constructing the layout on the widget installs it there, so the widget must not have a layout
// yet, and it owns the row from then on.
QHBoxLayout* flatRow(QWidget* on, const char* name)
{
    auto* row = new QHBoxLayout(on);
    row->setObjectName(QLatin1String(name));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

CenterGrid::CenterGrid(QWidget* parent)
    : QWidget(parent)
{
    // The object name is also the settings group of the column count. It is read again at each
    // write, so renaming the page after initialize would store the count in a different group from
    // the one it was loaded from.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CenterGrid"));
    setMinimumSize(100, 100);
    QHBoxLayout* outer = flatRow(this, "horizontalLayout");
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("stack"));
    stack_->setProperty("ThumbnailGroupView", true);
    outer->addWidget(stack_);

    auto* gridPage = new QWidget(stack_);
    gridPage->setObjectName(QStringLiteral("gridPage"));
    QHBoxLayout* gridRow = flatRow(gridPage, "horizontalLayout_2");
    grid_ = new ThumbnailGroupView(gridPage);
    grid_->setObjectName(QStringLiteral("grid"));
    scrollBar_ = new QScrollBar(Qt::Vertical, gridPage);
    scrollBar_->setObjectName(QStringLiteral("scrollBar"));
    scrollBar_->setContextMenuPolicy(Qt::NoContextMenu);
    gridRow->addWidget(grid_);
    gridRow->addWidget(scrollBar_);
    scrollBar_->raise();
    grid_->raise();
    // Added first, so the grid is page 0. showPage, refreshShownGrid and updateEmptyMessage rely
    // on this order.
    stack_->addWidget(gridPage);

    emptyPage_ = new QWidget(stack_);
    emptyPage_->setObjectName(QStringLiteral("emptyPage"));
    // With this policy Qt emits customContextMenuRequested, connected below; under the default
    // policy the signal would not come.
    emptyPage_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHBoxLayout* emptyRow = flatRow(emptyPage_, "horizontalLayout_3");
    emptyRow->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* middle = new QWidget(emptyPage_);
    middle->setObjectName(QStringLiteral("widget"));
    auto* column = new QVBoxLayout(middle);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This spacer and its twin at the end of the column stretch equally and keep the message in
    // the vertical middle.
    column->addItem(new QSpacerItem(20, 85, QSizePolicy::Minimum, QSizePolicy::Expanding));
    emptyLabel_ = new EngravedLabel(middle);
    emptyLabel_->setObjectName(QStringLiteral("emptyLabel"));
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->setProperty("EmptyMessage", true);
    emptyLabel_->setText(tr("No images"));
    column->addWidget(emptyLabel_);
    auto* linkRow = new QHBoxLayout;
    linkRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(0);
    linkRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    clearFilterLabel_ = new ClickableLabel(middle);
    clearFilterLabel_->setObjectName(QStringLiteral("clearFilterLabel"));
    clearFilterLabel_->setProperty("ClearFilterLabel", true);
    clearFilterLabel_->setText(tr("Reset"));
    linkRow->addWidget(clearFilterLabel_);
    linkRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(linkRow);
    column->addItem(new QSpacerItem(20, 85, QSizePolicy::Minimum, QSizePolicy::Expanding));
    emptyRow->addWidget(middle);
    emptyRow->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    stack_->addWidget(emptyPage_);

    (new ScrollBarLinker(grid_))->addScrollBar(scrollBar_);
    connect(emptyPage_, &QWidget::customContextMenuRequested, this, &CenterGrid::onEmptyMenuRequested);
}

CenterGrid::~CenterGrid() = default;

ThumbnailGroupView* CenterGrid::grid() const
{
    return grid_;
}

void CenterGrid::initialize(const ThumbnailPageServices& services)
{
    MediaItemsModel* model = services.model;
    // A set model_ marks the page as initialized; a second run would double the connections and
    // create another master.
    if (!model || model_)
        return;
    model_ = model;
    connect(model, &MediaItemsModel::searchStarted, this, &CenterGrid::onStartedSearching);
    connect(model, &MediaItemsModel::searchEnded, this, &CenterGrid::onDoneSearching);
    if (MediaItemsCountTracker* counts = model->countTracker()) {
        // The page is chosen and the filter flag stored before the text is worked out, because
        // updateEmptyMessage does nothing unless the empty page is current and reads that flag.
        showPage(counts->numFiltered() <= 0 ? 1 : 0);
        activeFilter_ = counts->activeFilter();
        updateEmptyMessage();
        connect(counts, &MediaItemsCountTracker::countChanged, this, &CenterGrid::onCountChanged);
    }
    if (FilterSortSettings* filters = model->filterSortSettings())
        if (PresetManager* presets = filters->presetManager())
            connect(clearFilterLabel_, &ClickableLabel::clicked, this, [presets] {
                if (Preset* defaults = presets->defaultPreset())
                    if (QAction* action = defaults->action())
                        action->trigger();
            });

    master_ = new ThumbnailControlMaster(QStringLiteral("CenterGrid"), services.videoPlayer, this);
    services.handTo(*master_);
    connect(this, &CenterGrid::fileOperationInProgressChanged, master_,
            &ThumbnailControlMaster::setFileOperationInProgress);

    grid_->createGroup(true);
    SharedSettings settings;
    settings.beginGroup(objectName());
    // A stored count from anywhere is brought into the grid's own range; one
    // that is no number counts as none.
    bool stored = false;
    const int columns = settings.value(QStringLiteral("numColumns")).toInt(&stored);
    // For example, a stored 50 becomes 20, a stored 1 becomes 2, and with no usable entry the
    // grid's present count is used.
    grid_->setNumColumns(qBound(2, stored ? columns : grid_->numColumns(), 20));
    settings.endGroup();
    // Connected only after the stored count has been applied, so restoring it does not write it
    // back.
    connect(grid_, &ThumbnailGroupView::numColumnsChanged, this, [this](int columns) {
        SharedSettings written;
        written.beginGroup(objectName());
        written.setValue(QStringLiteral("numColumns"), columns);
    });
    grid_->setRenderer(services.renderer);
    grid_->setControlState(master_->controlState());
    grid_->setModel(model);
    // The signal connected next reports later changes only, so the scroll bar's first state is set
    // by hand. This needs master_ to exist.
    onControlVisibilityChanged();
    if (ThumbnailControlState* state = master_->controlState())
        connect(state, &ThumbnailControlState::controlVisibilityChanged, this, &CenterGrid::onControlVisibilityChanged);
    // Runs once control is back in the event loop; with the view as context, the call is dropped
    // if the view is deleted first.
    QTimer::singleShot(0, grid_, &ThumbnailGroupView::ready);
}

void CenterGrid::showPage(int page)
{
    if (stack_->currentIndex() == page)
        return;
    stack_->setCurrentIndex(page);
    // While the whole page is hidden the refresh is left to showEvent, which does it when the page
    // appears.
    if (page == 0 && isVisible())
        refreshShownGrid();
}

void CenterGrid::refreshShownGrid()
{
    // What went stale while the grid was hidden renders now, and the
    // current thumbnail comes into view.
    if (grid_ && stack_->currentIndex() == 0)
        grid_->onShown();
}

// While the grid is showing, this is still the text from the last time the empty page was updated.
QString CenterGrid::emptyMessage() const
{
    return emptyLabel_->text();
}

// The first match wins: unavailable message, scanning, searching, no active filter, then the
// filter text. With both scanning and searching set, the label reads "Scanning...".
void CenterGrid::updateEmptyMessage()
{
    // Nothing is lost by skipping here: the flags are kept, and onCountChanged calls this again
    // after switching to the empty page.
    if (stack_->currentIndex() != 1)
        return;
    if (!unavailable_.isEmpty()) {
        emptyLabel_->setText(unavailable_);
        clearFilterLabel_->hide();
        return;
    }
    if (scanning_ || searching_ || !activeFilter_) {
        emptyLabel_->setText(scanning_ ? tr("Scanning...") : searching_ ? tr("Searching...") : tr("No images"));
        clearFilterLabel_->hide();
        return;
    }
    emptyLabel_->setText(tr("No images matching filter"));
    QString key;
    if (model_ && model_->filterSortSettings())
        if (PresetManager* presets = model_->filterSortSettings()->presetManager())
            if (Preset* defaults = presets->defaultPreset())
                if (defaults->action())
                    key = defaults->action()->shortcut().toString(QKeySequence::NativeText);
    // Without a key for the default filter there is nothing to put in brackets.
    clearFilterLabel_->setText(key.isEmpty() ? tr("Reset filter") : tr("Reset filter (%1)").arg(key));
    clearFilterLabel_->show();
}

void CenterGrid::onCountChanged(int, int numFiltered, int, bool activeFilter)
{
    showPage(numFiltered <= 0 ? 1 : 0);
    activeFilter_ = activeFilter;
    updateEmptyMessage();
}

void CenterGrid::setUnavailableMessage(const QString& message)
{
    unavailable_ = message;
    updateEmptyMessage();
}

// A scan changes the message but not the page, so thumbnails already listed stay in view while it
// runs.
void CenterGrid::onStartedScanning()
{
    scanning_ = true;
    updateEmptyMessage();
}

void CenterGrid::onDoneScanning()
{
    scanning_ = false;
    updateEmptyMessage();
}

void CenterGrid::onStartedSearching()
{
    searching_ = true;
    updateEmptyMessage();
}

void CenterGrid::onDoneSearching()
{
    searching_ = false;
    updateEmptyMessage();
}

void CenterGrid::onControlVisibilityChanged()
{
    // Before initialize there is no master, which counts as the bar being hidden.
    const ThumbnailControlState* state = master_ ? master_->controlState() : nullptr;
    scrollBar_->setVisible(state && state->isControlVisible(kScrollbarControl));
}

void CenterGrid::onEmptyMenuRequested(const QPoint& pos)
{
    if (!master_ || !model_)
        return;
    // A page reaching past the screens' edge still opens its menu on one.
    const QPoint global = nearestPointOnAScreen(emptyPage_->mapToGlobal(pos));
    master_->showContextMenu(emptyPage_, global, model_->selectionModel()->currentIndex(),
                             master_->customizeControlsAction(), nullptr, nullptr, QString());
}

void CenterGrid::showEvent(QShowEvent*)
{
    // The thumbnails in view ask for their renders again.
    if (grid_)
        grid_->viewport()->update();
    refreshShownGrid();
}

QPixmap CenterGrid::renderToPixmap()
{
    // A window has no handle until its native window exists; the widget's own ratio serves until
    // then.
    const QWindow* handle = window() ? window()->windowHandle() : nullptr;
    const qreal ratio = handle ? handle->devicePixelRatio() : devicePixelRatioF();
    // Sized in device pixels: a width of 801 at ratio 1.25 gives 1001.25, rounded to 1001. Setting
    // the ratio on the pixmap lets render keep working in logical coordinates.
    QPixmap pixmap(int(std::round(width() * ratio)), int(std::round(height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // Only the children are drawn, without the page's own background, so uncovered areas stay
    // transparent.
    render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    // Asks about visibility relative to this page, so the bar is cut off even if the page itself
    // is hidden. When the empty page is current, the stack has hidden the grid page and the full
    // width is kept. A bar 16 wide at ratio 1.25 takes 20 pixels off, leaving 981 of 1001.
    if (scrollBar_->isVisibleTo(this))
        return pixmap.copy(0, 0, pixmap.width() - int(std::round(scrollBar_->width() * ratio)), pixmap.height());
    return pixmap;
}
