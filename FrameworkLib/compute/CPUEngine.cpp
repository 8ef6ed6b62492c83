#include "CPUEngine.h"

#include "CPUDevice.h"

QList<std::shared_ptr<GPDevice>> CPUEngine::devices()
{
    static QList<std::shared_ptr<GPDevice>> const list{std::make_shared<CPUDevice>()};
    return list;
}
