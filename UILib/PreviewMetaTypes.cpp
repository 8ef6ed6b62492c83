#include "PreviewMetaTypes.h"

#include "MainScene.h"

void PreviewMetaTypes::registerAll()
{
    static const bool registered = [] {
        qRegisterMetaType<SharedImage>("std::shared_ptr<QImage>");
        qRegisterMetaType<LayerMaskImages>();
        qRegisterMetaType<MainScene::SPLITMODE>();
        qRegisterMetaType<QRgb>("QRgb");
        return true;
    }();
    (void)registered;
}
