/*
 * Lays out the filter and sort bar, the thumbnail strip and a thin scroll bar in one column, and
 * binds them to a model on demand. The constructor builds the widgets without a model;
 * initialize() then supplies the model, the renderer and the control master, and takes effect
 * once. From then on the control state decides whether the thin scroll bar shows, while the show
 * and hide events switch the strip between ready and unready.
 */
#include "FilmstripDock.h"

#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FilterSortSettings.h"
#include "MediaItemsModel.h"
#include "ScrollBarLinker.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailPageServices.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <QVBoxLayout>

namespace {

// The "Scrollbar" control of the strip's control state.
constexpr int ScrollBarControl = 6;

}  // namespace

FilmstripDock::FilmstripDock(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FilmstripDock"));
    resize(256, 248);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("mainLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("ThumbnailGroupView", true);
    outer->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    // The bar scrolls sideways in its holder as it does in the bottom dock.
    auto* barDock = new FilterSortDock(holder);
    barDock->setObjectName(QStringLiteral("filterSortHolder"));
    // The search covers only barDock's descendants, so it finds that dock's holder and not the
    // widget of the same name built above.
    if (auto* barHolder = barDock->findChild<QWidget*>(QStringLiteral("holder"))) {
        barHolder->setProperty("FixedBottomDock", false);
        barHolder->setProperty("FixedTopDock", true);
    }
    m_bar = barDock->filterSortBar();
    column->addWidget(barDock);

    m_strip = new ThumbnailGroupView(holder);
    m_strip->setObjectName(QStringLiteral("filmstrip"));
    column->addWidget(m_strip, 1);
    m_scrollBar = new QScrollBar(Qt::Horizontal, holder);
    m_scrollBar->setObjectName(QStringLiteral("scrollBar"));
    m_scrollBar->setProperty("MiniScrollBar", true);
    m_scrollBar->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_scrollBar);

    // The thin bar mirrors the strip's hidden one and scrolls it.
    auto* linker = new ScrollBarLinker(m_strip);
    linker->addScrollBar(m_scrollBar);
}

void FilmstripDock::initialize(const ThumbnailPageServices& services)
{
    MediaItemsModel* model = services.model;
    // m_master doubles as the mark of a finished set-up. A call with a null model leaves it unset,
    // so a later call with a real model still takes effect.
    if (!model || m_master)
        return;
    // The strip's thumbnails carry the frames of their own control master.
    m_master = new ThumbnailControlMaster(QStringLiteral("Filmstrip"), services.videoPlayer, this);
    services.handTo(*m_master);
    connect(this, &FilmstripDock::fileOperationInProgressChanged, m_master,
            &ThumbnailControlMaster::setFileOperationInProgress);
    m_master->serveView(m_strip);
    FilterSortSettings* filters = model->filterSortSettings();
    // Null when the model has no settings; the scroll bar then stays visible and there is no
    // signal to follow.
    m_controlState = filters ? filters->filmstripState() : nullptr;
    m_strip->createGroup(false);
    m_strip->setControlState(m_controlState);
    m_strip->setRenderer(services.renderer);
    m_strip->setCopyPaster(services.copyPaster);
    m_strip->setModel(model);
    m_bar->setMediaItemsModel(model);
    // The signal connected below reports later changes only, so the current choice is applied by
    // hand first.
    onControlVisibilityChanged();
    if (m_controlState)
        connect(m_controlState, &ThumbnailControlState::controlVisibilityChanged, this,
                &FilmstripDock::onControlVisibilityChanged);
}

void FilmstripDock::onControlVisibilityChanged()
{
    m_scrollBar->setVisible(!m_controlState || m_controlState->isControlVisible(ScrollBarControl));
}

void FilmstripDock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_strip->onShown();
    // The zero delay lets the current show handling finish before the strip becomes ready. With
    // the strip as the context object, Qt drops the call if the strip is destroyed first.
    QTimer::singleShot(0, m_strip, &ThumbnailGroupView::ready);
}

void FilmstripDock::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_strip->unready();
}
