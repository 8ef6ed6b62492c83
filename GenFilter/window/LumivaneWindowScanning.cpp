// The scanner reads first what the user looks at: the thumbnails on the
// centre grid's screen, the next screenful, and the items an automatic
// selection asked for.
#include "LumivaneWindow.h"

#include "AutoSelector.h"
#include "ScanPrioritizer.h"
#include "ThumbnailScanPriorityView.h"

void LumivaneWindow::createScanPrioritizer()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model) {
        passOver(QStringLiteral("ScanPrioritizer"), QStringLiteral("scan priorities (no model)"));
        return;
    }
    m_scanPrioritizer = new ScanPrioritizer(model, this);
    if (AutoSelector* selector = autoSelector())
        connect(selector, &AutoSelector::prioritizeForScanning, m_scanPrioritizer,
                &ScanPrioritizer::prioritizeForScanning);
    if (ThumbnailGroupView* grid = gridView()) {
        m_scanPrioritizer->setView(scanPriorityViewOf(grid));
        // While an image is edited the filmstrip is what the user looks at.
        connect(this, &FilterWindow::isGridChanged, m_scanPrioritizer, [this] {
            ThumbnailGroupView* strip = centralPage() == PreviewPage ? filmstripView() : nullptr;
            ThumbnailGroupView* shown = strip ? strip : gridView();
            if (shown)
                m_scanPrioritizer->setView(scanPriorityViewOf(shown));
        });
    } else {
        passOver(QStringLiteral("ScanPrioritizer view"), QStringLiteral("the centre grid's scan priorities"));
    }
}

ThumbnailScanPriorityView* LumivaneWindow::scanPriorityViewOf(ThumbnailGroupView* view)
{
    for (auto* known : m_scanPrioritizer->findChildren<ThumbnailScanPriorityView*>(QString(), Qt::FindDirectChildrenOnly))
        if (known->groupView() == view)
            return known;
    auto* made = new ThumbnailScanPriorityView(view, m_scanPrioritizer);
    connect(made, &ThumbnailScanPriorityView::visibleItemsChanged, m_scanPrioritizer,
            &ScanPrioritizer::batchAdjustPriority);
    return made;
}
