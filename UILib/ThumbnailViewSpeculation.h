#pragma once

#include "SpeculationView.h"

#include <QObject>
#include <QPointer>

class PreCacheSpeculator;
class ThumbnailGroupView;

// A thumbnail view as the pre-cache speculator follows it: its selection,
// the thumbnails in view and its order, and its readiness and reveals passed
// on to the speculator.
class ThumbnailViewSpeculation : public QObject, public SpeculationView
{
    Q_OBJECT

public:
    // A child of the view; the speculator follows it from now on.
    ThumbnailViewSpeculation(ThumbnailGroupView* view, PreCacheSpeculator* speculator);
    ~ThumbnailViewSpeculation() override;

    QList<ThumbnailModel*> selectedThumbnails() const override;
    QList<ThumbnailModel*> revealedThumbnails() const override;
    QList<ThumbnailModel*> sortByViewOrder(const QList<ThumbnailModel*>& thumbnails) const override;
    QList<ThumbnailModel*> thumbnailsFrom(ThumbnailModel* last, int count) const override;

protected:
    // The centre grid tells nobody when it is shown: the view's own shown
    // step runs here, and with it the readiness the speculator waits for.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ThumbnailGroupView> m_view;
    QPointer<PreCacheSpeculator> m_speculator;
};
