#include "ThumbnailViewSpeculation.h"

#include "PreCacheSpeculator.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"


ThumbnailViewSpeculation::ThumbnailViewSpeculation(ThumbnailGroupView* view, PreCacheSpeculator* speculator,
                                                   Kind kind)
    : QObject(view), m_view(view), m_speculator(speculator), m_kind(kind)
{
    // Only the followed view's readiness and reveals reach the plans.
    connect(view, &ThumbnailGroupView::readyForSpeculation, this, [this] {
        if (isFollowed())
            m_speculator->onReadyForSpeculation();
        else if (m_followWhenReady && m_followWhenReady())
            follow();
    });
    connect(view, &ThumbnailGroupView::thumbnailRevealChanged, this, [this](ThumbnailModel* thumbnail, bool revealed) {
        if (isFollowed())
            m_speculator->onThumbnailRevealChanged(thumbnail, revealed);
    });
    // The view's detailed renders wait while the pre-cache renders.
    connect(speculator, &PreCacheSpeculator::renderingChanged, view, &ThumbnailGroupView::onSpeculatorRenderingChanged);
    connect(speculator, &PreCacheSpeculator::detailedRenderingCompleteForItem, view,
            &ThumbnailGroupView::onDetailedRenderingCompleteForItem);
    if (kind == Grid)
        follow();
}

void ThumbnailViewSpeculation::follow()
{
    if (!m_speculator || !m_view || isFollowed())
        return;
    if (m_kind == Grid)
        m_speculator->attachGridView(this);
    else
        m_speculator->attachFilmstripView(this);
    // A view already on screen says it is ready once more, for this follower.
    if (m_view->isVisible())
        m_view->onShown();
}

ThumbnailGroupView* ThumbnailViewSpeculation::view() const
{
    return m_view;
}

bool ThumbnailViewSpeculation::isFollowed() const
{
    return m_speculator && m_speculator->followedView() == this;
}

ThumbnailViewSpeculation::~ThumbnailViewSpeculation()
{
    // The speculator must not read a view that is gone, nor reach it while
    // it goes: this runs when only the widget is left of the view.
    if (m_speculator) {
        if (QObject* view = parent())
            disconnect(m_speculator, nullptr, view, nullptr);
        if (isFollowed())
            m_speculator->detachFromView();
    }
}

QList<ThumbnailModel*> ThumbnailViewSpeculation::selectedThumbnails() const
{
    QList<ThumbnailModel*> selected;
    if (m_view)
        m_view->selectedThumbnailModels(selected);
    return selected;
}

QList<ThumbnailModel*> ThumbnailViewSpeculation::revealedThumbnails() const
{
    return m_view ? sortByViewOrder(m_view->revealedThumbnails().values()) : QList<ThumbnailModel*>();
}

QList<ThumbnailModel*> ThumbnailViewSpeculation::sortByViewOrder(const QList<ThumbnailModel*>& thumbnails) const
{
    QList<ThumbnailModel*> sorted = thumbnails;
    if (m_view)
        m_view->sortThumbnailModels(sorted);
    return sorted;
}

QList<ThumbnailModel*> ThumbnailViewSpeculation::thumbnailsFrom(ThumbnailModel* last, int count) const
{
    QList<ThumbnailModel*> following;
    if (m_view)
        m_view->thumbnailModelsFrom(following, last, count);
    return following;
}
