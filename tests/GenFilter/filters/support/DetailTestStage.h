#pragma once

#include "AbortTester.h"
#include "DummyAbortTester.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "RenderStage.h"

#include <memory>

namespace detailtest {

// The stage that a helper under test reports to; it has no work of its own.
class NullStage : public RenderStage
{
public:
    NullStage() : RenderStage(nullptr, QStringLiteral("Test")) {}
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int, RenderParameters*) override { return {}; }
};

// A run over one block: the full image is `full` at render scale 1.
struct TestRun
{
    explicit TestRun(IntRect const& full, int strips = 1)
    {
        registerEditParameters();
        parameters.fullSourceArea = full;
        parameters.inputArea = full;
        parameters.outputArea = full;
        parameters.stageOutputArea = full;
        parameters.params = &params;
        parameters.abortTester = &never;
        parameters.inverseScale = 1.0;
        parameters.taskCount = strips;
    }
    void set(char const (&key)[5], QVariant const& value) { params.setValue(fourCharCode(key), value); }

    MediaParams params;
    DummyAbortTester never;
    RenderParameters parameters;
    NullStage stage;
    ActiveItemRenderCacheInterface cache;
};

}  // namespace detailtest
