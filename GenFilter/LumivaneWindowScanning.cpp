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
        auto* view = new ThumbnailScanPriorityView(grid, m_scanPrioritizer);
        connect(view, &ThumbnailScanPriorityView::visibleItemsChanged, m_scanPrioritizer,
                &ScanPrioritizer::batchAdjustPriority);
        m_scanPrioritizer->setView(view);
    } else {
        passOver(QStringLiteral("ScanPrioritizer view"), QStringLiteral("the centre grid's scan priorities"));
    }
}
