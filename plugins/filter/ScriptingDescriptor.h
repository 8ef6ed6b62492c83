#pragma once

#include "HostABI.h"
#include "ParameterMap.h"

namespace hostplugin {

// The parameters an action plays the filter with, read from the host's
// descriptor. Its control keys steer the call; otherwise its values take
// the place of the stored ones.
class ScriptingDescriptor
{
public:
    struct Read
    {
        // The descriptor had keys.
        bool present = false;
        // 'Ssps' and 'Sspe': the share of the host's progress bar this
        // call fills (0 <= start <= end <= 1; else the whole bar).
        bool hasProgress = false;
        double progressStart = 0.0;
        double progressEnd = 1.0;
        // 'NLap': the host's replay of a call for a new layer; the stored
        // parameters stay (they name the session to re-join).
        bool newLayerReplay = false;
        // In a replay: 'NLap''s value (the result goes to a new layer) and
        // 'NLsl' (the re-joined application keeps its image).
        bool applyingInNewLayer = false;
        bool skipImageOnAttach = false;
        // 'BFsf': no render at the continue selector.
        bool suppressRender = false;
        // The values replaced the stored parameters.
        bool replaced = false;
    };

    // The longest text taken from a descriptor.
    static constexpr uint32_t MaxText = 1u << 20;

    // Reads d through procs (either may be NULL: nothing read) into
    // parameters.
    static Read read(const LvActionProcs* procs, void* host, const LvDescriptor* d, ParameterMap& parameters);
    // The record's descriptor and procedures, when the host's record has them.
    // procs: the action descriptor procedures of the call (the held suite's
    // or the record's); NULL reads nothing.
    static Read readRecord(const LvFilterRecord* record, const LvActionProcs* procs, ParameterMap& parameters);

    // Hands the host the parameters as this filter step's descriptor, in
    // ascending key order, so that an action recorded with the filter plays
    // it back with them. Empty texts and texts that are no UTF-8 are left
    // out. False when the host records no descriptor or refused this one.
    static bool writeRecord(const LvFilterRecord* record, const LvActionProcs* procs, const ParameterMap& parameters);
};

} // namespace hostplugin
