#pragma once

#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include "BFDebugUtil.h"
#include "Filter.h"
#include "PreviewRenderAbortTester.h"
#include "RenderPipeline.h"
#include "RenderStage.h"
#include "RenderStageTask.h"

namespace amplon::test {

// What a scripted stage does, set by the test while passes run: the value
// it writes, how long it sleeps per row (testing abort each row), how its
// tasks end (0 normally, -1 a failure, -108 out of memory; one code per
// task), and what it saw.
struct StageScript
{
    std::atomic<int> value{100};
    std::atomic<int> sleepMsPerRow{0};
    std::atomic<int> throwByTask[2] = {{0}, {0}};
    std::atomic<int> tasksRun{0};
    std::atomic<int> lastMaskSample{-1};
    std::atomic<int> lastScaledMaskSample{-1};
    std::atomic<int> lastMaskFromTransparency{-1};
    // One bit per render mode the stage ran in.
    std::atomic<int> modesSeen{0};
    // Each task fails an assertion first, after this many milliseconds.
    std::atomic<int> assertAfterMs{-1};
    // The last of the stage's two tasks to end raises the preview tile's
    // stop, as a change arriving just then does.
    std::atomic<bool> stopTileAfterStage{false};
    std::atomic<int> tasksEnded{0};
    // By render mode: the scaled mask's area, the scale the stage was given,
    // the area it rendered and the host's areas it was told.
    struct Seen
    {
        IntRect scaledMaskArea;
        double inverseScale = 0;
        IntRect outputArea;
        IntRect layerArea, selectionBounds, requestedArea;
        IntRect documentArea;
        bool batchFlag = false;
    };
    std::mutex seenLock;
    std::map<int, Seen> seenByMode;
};

class ScriptedTask : public RenderStageTask<unsigned char>
{
public:
    ScriptedTask(RenderStage<unsigned char>* owner, RenderContext<unsigned char>* context, StageScript& s, int i,
                 int top, int bottom)
        : RenderStageTask(owner, context), script(s), index(i), rowTop(top), rowBottom(bottom)
    {
    }

    void Run() override
    {
        ++script.tasksRun;
        if (int const ms = script.assertAfterMs; ms >= 0)
        {
            QThread::msleep(ms);
            BF_ASSERT(false);
        }
        script.lastMaskFromTransparency = context->maskFromTransparency ? 1 : 0;
        script.modesSeen |= 1 << context->mode;
        {
            std::lock_guard<std::mutex> const held(script.seenLock);
            script.seenByMode[context->mode] = {context->scaledMask ? context->scaledMask->area : IntRect(),
                                                context->inverseScale, context->output->area, context->sourceArea,
                                                context->renderArea, context->scaledRenderArea,
                                                context->wholeSourceArea, context->batchCapable};
        }
        if (context->mask)
            script.lastMaskSample = *static_cast<unsigned char*>(context->mask->data);
        if (context->scaledMask)
            script.lastScaledMaskSample = *static_cast<unsigned char*>(context->scaledMask->data);
        Image<unsigned char>& out = *context->output;
        int const value = script.value;
        for (int y = rowTop; y < rowBottom; ++y)
        {
            context->abortTester->ThrowIfAbortRequested();
            if (int const ms = script.sleepMsPerRow)
                QThread::msleep(ms);
            for (int x = out.area.left; x < out.area.right; ++x)
                std::fill_n(out.PixelAt(x, y), 3, static_cast<unsigned char>(value));
        }
        if (script.stopTileAfterStage && ++script.tasksEnded % 2 == 0)
            if (auto* stop = dynamic_cast<PreviewRenderAbortTester*>(context->abortTester))
                stop->Set(true);
        int const code = script.throwByTask[index];
        if (code == -108)
            throw std::bad_alloc();
        if (code != 0)
            throw std::runtime_error("scripted failure");
    }

private:
    StageScript& script;
    int index, rowTop, rowBottom;
};

// Two tasks over the output's upper and lower halves; the whole source as
// input.
class ScriptedStage : public RenderStage<unsigned char>
{
public:
    ScriptedStage(RenderPipeline<unsigned char>* owner, StageScript& s) : RenderStage(owner), script(s) {}

    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(int,
                                                                                RenderContext<unsigned char>& c) override
    {
        IntRect const a = c.output->area;
        int const middle = (a.top + a.bottom) / 2;
        return {std::make_shared<ScriptedTask>(this, &c, script, 0, a.top, middle),
                std::make_shared<ScriptedTask>(this, &c, script, 1, middle, a.bottom)};
    }
    void RequiredInputArea(IntRect const&, IntRect const&, RenderContext<unsigned char>&, Vector2<int>& inputSize,
                           IntRect& inputArea) override
    {
        inputArea = IntRect(0, 0, inputSize.x, inputSize.y);
    }
    double RelativeCost(RenderContext<unsigned char>&) override { return 1.0; }

    StageScript& script;
};

// A filter that doubles the image's size (or scales it by what the test
// sets) through one to three scripted stages.
class ScriptedFilter : public Filter
{
public:
    explicit ScriptedFilter(int stageCount = 1)
    {
        for (int i = 0; i < stageCount; ++i)
        {
            scripts.push_back(std::make_unique<StageScript>());
            scripted.stages.push_back(std::make_shared<ScriptedStage>(&scripted, *scripts.back()));
        }
    }

    int Answer(int slot) const override { return slot == 18 ? 1 : Filter::Answer(slot); }
    void outputSize(int, FilterParameters const&, Vector2<int> const& sourceSize, Vector2<int>& out) const override
    {
        out = Vector2<int>(sourceSize.x * scaleX, sourceSize.y * scaleY);
    }
    // As the enlargement does, it asks for all it renders unless told to
    // ask only for the area requested.
    void requiredInputArea(IntRect const& area, FilterParameters const&, IntRect& out) const override
    {
        out = asksForWholeOutput ? area.Expanded(1000000) : area;
    }
    QString fullProductName() const override { return QStringLiteral("Scripted"); }
    void registerParameters() override {}
    QString filterName() const override { return QStringLiteral("Amplon"); }
    RenderPipeline<unsigned char>* pipeline() override { return &scripted; }
    RenderPipeline<unsigned short>* pipeline16() override { return &scripted16; }
    QString previousVersionFolder(QString const&) const override { return {}; }

    StageScript& script(int i = 0) { return *scripts[size_t(i)]; }

    int scaleX = 2, scaleY = 2;
    bool asksForWholeOutput = true;

    RenderPipeline<unsigned char> scripted;
    RenderPipeline<unsigned short> scripted16;
    std::vector<std::unique_ptr<StageScript>> scripts;
};

} // namespace amplon::test
