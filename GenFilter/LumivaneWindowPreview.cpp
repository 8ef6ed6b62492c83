#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "VideoPlayer.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QVBoxLayout>

namespace {

// The grid's right clicks open the thumbnail menu of the thumbnail under
// the pointer, or of the current item over the empty area.
class GridMenuFilter : public QObject
{
public:
    GridMenuFilter(ThumbnailGroupView* grid, ThumbnailControlMaster* master)
        : QObject(grid)
        , grid_(grid)
        , master_(master)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QModelIndex index;
        for (QGraphicsItem* item = grid_->itemAt(menuEvent->pos()); item; item = item->parentItem())
            if (auto* cell = dynamic_cast<ThumbnailGraphicsWidget*>(item)) {
                if (cell->model())
                    index = cell->model()->persistentIndex();
                break;
            }
        if (!index.isValid() && grid_->model())
            master_->showContextMenu(grid_, menuEvent->globalPos(), grid_->model()->selectionModel()->currentIndex(),
                                     master_->customizeControlsAction(), nullptr, nullptr, QString());
        else
            master_->showContextMenu(grid_, menuEvent->globalPos(), index, nullptr, nullptr, nullptr, QString());
        return true;
    }

private:
    ThumbnailGroupView* grid_;
    ThumbnailControlMaster* master_;
};

} // namespace

void LumivaneWindow::createThumbnailControls()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model || !gridView()) {
        passOver(QStringLiteral("ThumbnailControlMaster"), QStringLiteral("the grid"));
        return;
    }
    m_thumbnailControlMaster = new ThumbnailControlMaster(QStringLiteral("CenterGrid"), nullptr, this);
    ThumbnailControlMaster* master = m_thumbnailControlMaster;
    master->setStandalone(launchMode() == IHostAdapter::Standalone);
    master->setModel(model);
    if (m_presets)
        master->setExternalEditorModel(m_presets->externalEditors());
    master->setPreferencesOpener([this](const QString&) {
        if (m_preferences && m_preferences->command())
            m_preferences->command()->trigger();
    });
    master->setDeleteKeyTakenCheck([] {
        const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        return app && app->contextGrabber(QStringLiteral("Delete"));
    });
    master->setAuditioningCheck([this] { return previewArea() && previewArea()->isAuditioning(); });
    passOver(QStringLiteral("ThumbnailControlMaster copy export"), QStringLiteral("the exporter for Edit Copy in"));
    passOver(QStringLiteral("ThumbnailGroupView control frames"), QStringLiteral("the grid's frame hand-out"));
    gridView()->viewport()->installEventFilter(new GridMenuFilter(gridView(), master));
    if (previewArea())
        previewArea()->setControlMaster(master, master->customizeControlsAction());
    // The bar over the preview: before/after, split and audition, and the
    // video transport when the window has a player.
    if (MainWidget* area = previewArea())
        if (auto* page = area->parentWidget())
            if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
                auto* bar = new MetadataEditBar(page);
                bar->setObjectName(QStringLiteral("metadataEditBar"));
                bar->setMainWidget(area);
                if (VideoPlayer* player = area->videoPlayer())
                    bar->initialize(player, model->selectionModel());
                bar->setMode(1);
                column->insertWidget(0, bar);
            }
    connect(master, &ThumbnailControlMaster::renameRefused, this,
            [](const QString& reason) { LogToConsole(QStringLiteral("Rename refused: %1").arg(reason)); });
}
