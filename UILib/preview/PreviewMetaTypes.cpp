/*
 * Runs every registration inside the initialiser of a function-local static, which C++ executes
 * once even when several threads make the first call at the same time.
 */
#include "PreviewMetaTypes.h"

#include "InfoOverlay.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "ThumbnailModel.h"

void PreviewMetaTypes::registerAll()
{
    static const bool registered = [] {
        qRegisterMetaType<SharedImage>("std::shared_ptr<QImage>");
        qRegisterMetaType<LayerMaskImages>();
        qRegisterMetaType<MainScene::SPLITMODE>();
        qRegisterMetaType<QRgb>("QRgb");
        qRegisterMetaType<MainWidget::Layout>();
        qRegisterMetaType<InfoOverlay::DisplayState>();
        qRegisterMetaType<ThumbnailModel*>();
        return true;
    }();
    (void)registered;
}
