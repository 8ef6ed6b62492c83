/*
 * Registers the preview's types with Qt's meta-type system from the initializer of a
 * function-local static, which C++ runs once, even with several threads calling.
 */
#include "PreviewMetaTypes.h"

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
        qRegisterMetaType<ThumbnailModel*>();
        return true;
    }();
    (void)registered;
}
