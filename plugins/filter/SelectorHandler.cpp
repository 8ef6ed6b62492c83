/*
 * Drives one filter call per plug-in across the host's separate selector calls. Start creates the
 * call, continue renders with it, and finish ends it with the result code remembered from the
 * earlier steps. The record and suites are lent to the call afresh for each selector and withdrawn
 * on the way out. An exception from the selector's work drops the call and is turned into a result
 * code.
 */
#include "SelectorHandler.h"

#include "ApplicationProcess.h"
#include "FilterCall.h"
#include "HostSuites.h"
#include "PluginLog.h"
#include "RecordRects.h"

#include <memory>
#include <new>

namespace hostplugin {

namespace {

// One filter call at a time per plug-in; the state lives between selectors.
struct PluginState
{
    std::unique_ptr<FilterCall> call;
    int16_t selectorResult = 0;
};

// Each variant has its own state, so a call of one plug-in does not disturb the other's.
PluginState& stateOf(const PluginVariant& variant)
{
    static PluginState lumivane;
    static PluginState amplon;
    return variant.olderNumbering ? amplon : lumivane;
}

// Without a call, as after a failed start, the given result comes back unchanged.
int16_t finishCall(PluginState& state, int16_t result, LvFilterRecord* record, const HostSuites& suites)
{
    int16_t finished = result;
    if (state.call)
    {
        state.call->useRecord(record, &suites);
        finished = state.call->finish(result);
    }
    state.call.reset();
    return finished;
}

// Applications detached by this host process that have ended are reaped when
// the plug-in goes.
__attribute__((destructor)) void reapWhenUnloaded()
{
    ApplicationProcess::reapDetached();
}

} // namespace

void SelectorHandler::reapDetached()
{
    ApplicationProcess::reapDetached();
}

void SelectorHandler::handle(const PluginVariant& variant, int16_t selector, LvFilterRecord* record, int16_t* result)
{
    if (selector == lvSelectorAbout || !record || !result)
        return;
    PluginState& state = stateOf(variant);
    // The suites are held while this selector is handled, and the call
    // gives them up before they go.
    const HostSuites suites(record);
    // Declared after suites and therefore destroyed before them, on early exits too, so the call
    // does not keep pointers to suites that are gone.
    struct LetGo
    {
        PluginState& state;
        ~LetGo()
        {
            if (state.call)
                state.call->useRecord(nullptr, nullptr);
        }
    } letGo{state};
    RecordRects::enable32BitCoordinates(record);
    try
    {
        reapDetached();
        switch (selector)
        {
        case lvSelectorParameters:
            *result = 0;
            break;
        case lvSelectorPrepare:
            // Only lowers the host's figure; a smaller one stays.
            if (record->maxSpace > MaxSpace)
                record->maxSpace = MaxSpace;
            *result = 0;
            break;
        case lvSelectorStart:
        {
            // A call left over by a host that never finished it ends now.
            state.call.reset();
            state.selectorResult = 0;
            state.call = std::make_unique<FilterCall>(variant, record);
            state.call->useRecord(record, &suites);
            const int16_t started = state.call->start();
            *result = started;
            if (started != 0)
            {
                // Remembered because the call is finished right here: a later finish selector
                // finds none and reports this code again.
                state.selectorResult = started;
                finishCall(state, started, record, suites);
            }
            break;
        }
        case lvSelectorContinue:
            if (state.call)
                state.call->useRecord(record, &suites);
            // Continue without a call yields -1, which finish then reports as well.
            state.selectorResult = state.call ? state.call->continueRender() : int16_t(-1);
            *result = state.selectorResult;
            break;
        case lvSelectorFinish:
            *result = finishCall(state, state.selectorResult, record, suites);
            break;
        // An unknown selector leaves the host's result as it was.
        default:
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Dropped without finish(); the stored -1 is what a following finish selector returns.
        state.call.reset();
        state.selectorResult = -1;
        *result = lvMemFullErr;
    }
    catch (const std::exception& e)
    {
        PluginLog::line(variant.name, std::string("the filter call failed: ") + e.what());
        state.call.reset();
        state.selectorResult = -1;
        *result = -1;
    }
    catch (...)
    {
        state.call.reset();
        state.selectorResult = -1;
        *result = -1;
    }
}

} // namespace hostplugin
