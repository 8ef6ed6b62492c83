// Spot lists ("SptF", as in sidecars and presets) read from their JSON form
// and applied by the spot fix stage to a small image: every blend kind,
// stroke and source, however wild, must leave the image in range and the
// stage's result a plain success or failure.
#include "FuzzSupport.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "SpotFixInfoList.h"
#include "SpotFixStage.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    SpotFixInfoList::registerMetaTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytesOf(data, size));
    if (!document.isArray())
        return 0;
    SpotFixInfoList spots;
    SpotFixInfoList::fromJson(spots, document.array());
    if (spots.size() > 8)
        spots.erase(spots.begin() + 8, spots.end());

    const IntRect area(0, 0, 48, 36);
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, true), area, 4);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            for (int c = 0; c < 4; ++c)
                *TypedSample<float>(*image, x, y, c) = float((x * 7 + y * 3 + c) % 10) / 10.0f;
    MediaParams params;
    params.setValue(EditKey::SpotHeal, QVariant::fromValue(spots));
    DummyAbortTester never;
    RenderParameters p;
    p.params = &params;
    p.abortTester = &never;
    p.taskCount = 3;
    p.orientedArea = p.fullSourceArea = p.inputArea = p.stageOutputArea = area;
    p.currentInput = image;
    SpotFixStage stage(nullptr, 0);
    ActiveItemRenderCacheInterface cache;
    std::shared_ptr<ActiveImageCacheEntry> entry;
    Vector2<int> imageSize(48, 36);
    IntRect needed;
    stage.RequiredInputArea(area, area, p, imageSize, needed);
    stage.LoadFromCache(cache, p, area, entry);
    stage.Process(p, nullptr, cache);
    return 0;
}
