#pragma once

#include "FilterSession.h"
#include "HostDocument.h"
#include "ParameterMap.h"
#include "PluginVariant.h"
#include "WholeMask.h"

#include <cstdint>
#include <memory>

namespace hostplugin {

// The state of one filter call from its start selector to its finish.
class FilterCall
{
public:
    FilterCall(const PluginVariant& variant, LvFilterRecord* record);

    // The host may hand a new record with each selector call; what the
    // call reads and requests goes through the latest one.
    void useRecord(LvFilterRecord* record, const HostSuites* suites);

    int16_t start();
    int16_t continueRender();
    // result: the start's failure or the continue's result.
    int16_t finish(int16_t result);

private:
    bool canProcess(bool silent);
    void alert(const char* message);
    // A session re-joined from the stored channel and process, when both
    // are there and the process may be attached to.
    bool reattach(const ParameterMap& stored, const std::string& application);
    void sendImageAttributes(const ParameterMap& parameters, bool reattach);
    void storeParameters(const ParameterMap& parameters);
    ParameterMap storedParameters() const;

    const PluginVariant& m_variant;
    LvFilterRecord* m_record;
    HostDocument m_document;
    WholeMask m_mask;
    std::unique_ptr<FilterSession> m_session;
    bool m_showDialog = false;
    bool m_insideReplay = false;
    bool m_userAccepted = true;
    bool m_outputToNewLayer = false;
    bool m_detachedAtStart = false;
    // The action asked for no render at the continue selector.
    bool m_suppressRender = false;
    ParameterMap m_detachedParameters;
    // A replay's descriptor says whether the re-joined application keeps
    // its image, and whether the result goes to a new layer ('NLap').
    bool m_skipImageOnAttach = false;
    bool m_applyingInNewLayer = false;
    // The new layer's settings the older pair reported before it detached.
    ParameterMap m_newLayerSettings;
};

} // namespace hostplugin
