#pragma once

#include "SpeculationView.h"

#include <QObject>
#include <QPointer>

#include <functional>

class PreCacheSpeculator;
class ThumbnailGroupView;

// A thumbnail view as the pre-cache speculator follows it: its selection,
// the thumbnails in view and its order, and its readiness and reveals passed
// on to the speculator.
class ThumbnailViewSpeculation : public QObject, public SpeculationView
{
    Q_OBJECT

public:
    // A child of the view. The grid is followed from now on; a filmstrip
    // once follow() is called, while its page is shown.
    enum Kind { Grid, Filmstrip };
    ThumbnailViewSpeculation(ThumbnailGroupView* view, PreCacheSpeculator* speculator, Kind kind = Grid);
    ~ThumbnailViewSpeculation() override;

    // The speculator plans from this view's selection and reveals; the
    // other view's reveals no longer count.
    void follow();
    bool isFollowed() const;
    // When the view says it is ready and this answers yes, it is followed.
    void setFollowWhenReady(std::function<bool()> wanted) { m_followWhenReady = std::move(wanted); }
    ThumbnailGroupView* view() const;

    QList<ThumbnailModel*> selectedThumbnails() const override;
    QList<ThumbnailModel*> revealedThumbnails() const override;
    QList<ThumbnailModel*> sortByViewOrder(const QList<ThumbnailModel*>& thumbnails) const override;
    QList<ThumbnailModel*> thumbnailsFrom(ThumbnailModel* last, int count) const override;

private:
    QPointer<ThumbnailGroupView> m_view;
    QPointer<PreCacheSpeculator> m_speculator;
    Kind m_kind;
    std::function<bool()> m_followWhenReady;
};
