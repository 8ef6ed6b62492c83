/*
 * Lets a test inspect the context a render passes down: DivideIntoTasks copies it into a public
 * field, counts the call and hands back no tasks.
 */
#pragma once

#include <memory>
#include <vector>

#include "RenderContext.h"
#include "RenderStage.h"

namespace amplon::test {

// A stage that renders nothing and keeps what the render told it last.
class RecordingStage : public RenderStage<unsigned char>
{
public:
    RecordingStage() : RenderStage<unsigned char>(nullptr) {}
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(int,
                                                                                 RenderContext<unsigned char>& c) override
    {
        seen = c;
        // The copy can outlive the render, so it must not keep pointers to that render's objects.
        seen.parameters = nullptr;
        seen.abortTester = nullptr;
        ++calls;
        return {};
    }
    // Leaves the offset and input area as the caller set them.
    void RequiredInputArea(IntRect const&, IntRect const&, RenderContext<unsigned char>&, Vector2<int>&,
                           IntRect&) override
    {
    }
    double RelativeCost(RenderContext<unsigned char>&) override { return 0; }

    // Holds nothing from a render while calls is 0.
    RenderContext<unsigned char> seen;
    int calls = 0;
};

} // namespace amplon::test
