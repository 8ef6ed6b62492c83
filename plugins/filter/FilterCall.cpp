#include "FilterCall.h"

#include "ApplicationLocator.h"
#include "ApplicationProcess.h"
#include "ChannelName.h"
#include "DocumentQueries.h"
#include "FourCharCode.h"
#include "HostHandles.h"
#include "HostResult.h"
#include "ParameterBytes.h"
#include "PluginLog.h"
#include "ScriptingDescriptor.h"
#include "SelectorHandler.h"

#include <cctype>
#include <stdexcept>

namespace hostplugin {

namespace {

const char* const TransparencyMessage =
    "This filter requires editable transparency.  Please turn off Lock Transparent Pixels in the Layers palette.";
const char* const GeneralErrorMessage = "A general error occurred while rendering the effect.";
const char* const MemoryMessage = "The filter ran out of available memory while rendering the effect.";
const char* const LaunchFailedMessage = "Unable to launch server.";
const char* const UnservableMessage = "The filter cannot work on this document:";
const char* const RefusedMessage = "The application asked for pixels that the document does not have.";
const char* const DifferentWindowNotice =
    "The plug-in is running in a different window.\nTo return to Vudivoder, please go to the plug-in window\nand "
    "press Apply or Cancel.";
const char* const DifferentWindowNoticeOlder =
    "The plug-in is running in a different window.\nTo return to Vudivoder, please go to the plug-in window\nand "
    "press OK or cancel.";

// A stored value under key must have type T when it is there.
template <class T>
const T* storedValue(const ParameterMap& parameters, int32_t key)
{
    if (!parameters.contains(key))
        return nullptr;
    const T* value = parameters.get<T>(key);
    if (!value)
        throw std::runtime_error("a stored parameter has another type");
    return value;
}

} // namespace

FilterCall::FilterCall(const PluginVariant& variant, LvFilterRecord* record)
    : m_variant(variant), m_record(record), m_document(record)
{
}

void FilterCall::useRecord(LvFilterRecord* record, const HostSuites* suites)
{
    m_record = record;
    m_document.setRecord(record);
    m_document.setSuites(suites);
}

void FilterCall::alert(const char* message)
{
    PluginLog::alert(m_record, m_variant.name, "Error", message);
}

bool FilterCall::canProcess(bool silent)
{
    const bool locked = m_record->filterCase == lvCaseProtectedTransparency ||
                        m_record->filterCase == lvCaseProtectedTransparencyWithSelection;
    // The output keeps a transparency plane exactly when the input has one.
    if (!locked && DocumentQueries::inAlpha(m_record) == DocumentQueries::outAlpha(m_record))
        return true;
    if (!silent)
        alert(TransparencyMessage);
    return false;
}

ParameterMap FilterCall::storedParameters() const
{
    size_t size = 0;
    const void* bytes = nullptr;
    std::vector<uint8_t> held;
    const HostHandles handles(m_record);
    if (handles.available())
    {
        // The host's parameter handle, as the last call left it.
        held = handles.bytes(m_record->parameterHandle);
        bytes = held.data();
        size = held.size();
    }
    else if (m_record->parameters.load)
        bytes = m_record->parameters.load(m_record->host, &size);
    if (!bytes || size == 0)
        return {};
    ParameterBytes::Result read = ParameterBytes::unflatten(static_cast<const uint8_t*>(bytes), size,
                                                            m_variant.olderNumbering);
    if (!read.complete)
        PluginLog::line(m_variant.name, "the stored parameters end in a broken entry; the rest was read");
    // The newer pair always hands its application a settings text, empty
    // when none was stored; one of another type is left for the start to
    // refuse.
    if (!m_variant.olderNumbering && !read.parameters.contains(keys::SettingsText))
        read.parameters.set(keys::SettingsText, std::string());
    return read.parameters;
}

void FilterCall::storeParameters(const ParameterMap& parameters)
{
    const std::vector<uint8_t> bytes = ParameterBytes::flatten(parameters);
    const HostHandles handles(m_record);
    if (handles.available())
    {
        // A new handle takes the place of the one the host handed in.
        LvHandle* fresh = handles.fromBytes(bytes.data(), bytes.size());
        if (!fresh)
        {
            PluginLog::line(m_variant.name, "the host had no memory for the parameters");
            return;
        }
        if (m_record->parameterHandle)
            handles.dispose(m_record->parameterHandle);
        m_record->parameterHandle = fresh;
        return;
    }
    if (!m_record->parameters.store)
        return;
    if (m_record->parameters.store(m_record->host, bytes.data(), bytes.size()) != 0)
        PluginLog::line(m_variant.name, "the host did not keep the parameters");
}

bool FilterCall::reattach(const ParameterMap& stored, const std::string& application)
{
    const std::string* channel = storedValue<std::string>(stored, keys::ReplayChannel);
    const int32_t* pid = storedValue<int32_t>(stored, keys::ReplayProcess);
    if (!channel || channel->empty() || !pid || *pid <= 0)
        return false;
    if (!ApplicationProcess::mayAttach(pid_t(*pid), application))
    {
        PluginLog::line(m_variant.name, "process " + std::to_string(*pid) +
                                            " is no application this host left waiting; starting a new one");
        return false;
    }
    m_session = std::make_unique<FilterSession>(m_variant, SessionLimits::fromEnvironment(), *channel, m_document,
                                                m_mask);
    m_session->attach(pid_t(*pid));
    if (!m_variant.olderNumbering)
    {
        m_session->sendEnvironment(true, false, true);
        if (!m_skipImageOnAttach)
            sendImageAttributes(stored, true);
        m_session->sendApplyingInNewLayer(m_applyingInNewLayer);
    }
    return true;
}

void FilterCall::sendImageAttributes(const ParameterMap& parameters, bool reattach)
{
    WireRect layer = m_document.layerArea();
    // The enlargement's application is told the room its result has: the
    // host takes no pixel outside the filter rectangle.
    WireRect document = m_variant.announcesResultRoom ? m_document.layerArea() : m_document.documentArea();
    const int32_t* width = storedValue<int32_t>(parameters, keys::SourceWidth);
    const int32_t* height = storedValue<int32_t>(parameters, keys::SourceHeight);
    if (width && height && *width > 0 && *height > 0)
    {
        // A source the automation placed in a grown canvas: its own size.
        layer = WireRect::fromLTRB(0, 0, *width, *height);
        if (!m_variant.announcesResultRoom)
            document = layer;
    }
    m_session->sendImage(layer, document, reattach);
}

int16_t FilterCall::start()
{
    std::string why;
    if (!HostDocument::acceptable(m_record, why))
    {
        PluginLog::line(m_variant.name, why);
        return 1;
    }
    // A document the filter cannot take is said to the user, unless the
    // call plays back without a dialog.
    if (!HostDocument::servable(m_record, why))
    {
        PluginLog::line(m_variant.name, why);
        if (m_record->showDialog != 0)
            alert((std::string(UnservableMessage) + " " + why + ".").c_str());
        return 1;
    }
    const WholeMask::Rules rules =
        m_variant.enlargementMaskRules ? WholeMask::Rules::Enlargement : WholeMask::Rules::Lumivane;
    if (const int16_t masked = m_mask.capture(m_document, false, rules); masked != 0)
        return HostResult::mapped(masked);
    m_record->autoMask = 0;

    ParameterMap parameters = storedParameters();
    // An action's own values win over the stored ones.
    const ScriptingDescriptor::Read script = ScriptingDescriptor::readRecord(m_record, m_document.actionProcs(), parameters);
    // A replay for a new layer plays the filter with 'NLap' in its
    // descriptor while the host says it replays; either alone is none.
    m_insideReplay = script.newLayerReplay && m_document.autoLayerReplay(!m_variant.olderNumbering);
    m_suppressRender = script.suppressRender && !m_insideReplay;
    if (m_insideReplay && !m_variant.olderNumbering)
    {
        m_skipImageOnAttach = script.skipImageOnAttach;
        m_applyingInNewLayer = script.applyingInNewLayer;
    }
    m_showDialog = m_record->showDialog != 0 && !m_insideReplay;
    // A refused call starts no application.
    if (!canProcess(!m_showDialog))
        return 1;

    std::string missing;
    const std::string application = ApplicationLocator::find(m_variant, missing);
    if (application.empty())
    {
        // Said to the host, whose user otherwise sees only a failed filter.
        missing[0] = char(std::toupper(static_cast<unsigned char>(missing[0])));
        alert((std::string(LaunchFailedMessage) + " " + missing).c_str());
        throw std::runtime_error(LaunchFailedMessage);
    }
    const bool attached = m_insideReplay && reattach(parameters, application);
    parameters.remove(keys::ReplayChannel);
    parameters.remove(keys::ReplayProcess);
    parameters.remove(keys::ReplayLayerName);
    if (!attached)
    {
        m_session = std::make_unique<FilterSession>(m_variant, SessionLimits::fromEnvironment(), ChannelName::make(),
                                                    m_document, m_mask);
        m_session->connect(application);
        m_session->sendEnvironment(!m_showDialog, script.replaced, m_insideReplay);
        if (m_insideReplay)
            m_session->sendApplyingInNewLayer(m_applyingInNewLayer);
        sendImageAttributes(parameters, false);
        m_session->setParameters(parameters);
    }
    m_session->setRemoteResult(1);
    if (script.hasProgress)
        m_session->setProgressRange(script.progressStart, script.progressEnd);

    if (m_showDialog)
    {
        // The application's window is the user's to work in now.
        m_document.watchCursor(false);
        // The host's user is told where the filter went while it waits.
        m_document.showNotice(m_variant.olderNumbering ? DifferentWindowNoticeOlder : DifferentWindowNotice);
        try
        {
            m_session->showUI();
            m_session->bringServerToFront();
            m_session->serve(true);
        }
        catch (const std::exception& e)
        {
            m_document.hideNotice();
            // The host gets no request left over from a dialog that broke.
            PluginLog::line(m_variant.name, std::string("the dialog failed: ") + e.what());
            m_userAccepted = false;
            m_document.clearRequests();
            return -1;
        }
        m_document.hideNotice();
        m_userAccepted = m_session->remoteResult() == 0;
        if (!m_userAccepted)
        {
            m_document.clearRequests();
            // What the dialog ended with goes to the host as it is: 1 after
            // a cancel, -1 or -108 after a failed render in the dialog.
            return int16_t(m_session->remoteResult());
        }
    }
    const ParameterMap back = m_session->getParameters();
    // 'NLnl' is an int of the newer pair's settings text, a bool among the
    // older pair's settings; another type fails the call.
    bool wantsNewLayer = false;
    if (m_variant.olderNumbering)
    {
        const bool* flag = storedValue<bool>(back, keys::NewLayer);
        wantsNewLayer = flag && *flag;
    }
    else
    {
        const int32_t* count = storedValue<int32_t>(back, keys::NewLayer);
        wantsNewLayer = count && *count > 0;
    }
    m_outputToNewLayer = wantsNewLayer && m_document.outputOnNewLayerAvailable(!m_variant.olderNumbering);
    if (m_outputToNewLayer && m_variant.olderNumbering && m_showDialog)
    {
        // The older pair hands the session over now; what the finish stores
        // is what the application reported here.
        m_detachedParameters = back;
        m_newLayerSettings = m_session->newLayerSettings(back);
        m_detachedAtStart = true;
        m_session->detach(SelectorHandler::DetachSeconds);
    }
    // The render comes in continue, which a host calls only while a
    // request is left.
    m_document.stillWorking();
    return 0;
}

int16_t FilterCall::continueRender()
{
    m_document.clearRequests();
    if (m_outputToNewLayer || !m_session || m_suppressRender)
        return 0;
    int32_t result = -1;
    try
    {
        m_session->setRemoteResult(-1);
        m_session->triggerRendering();
        m_session->serve();
        result = m_session->remoteResult();
    }
    catch (const std::bad_alloc&)
    {
        result = lvMemFullErr;
    }
    catch (const std::exception& e)
    {
        PluginLog::line(m_variant.name, std::string("the render failed: ") + e.what());
        result = -1;
    }
    m_document.clearRequests();
    if (!m_session->refusal().empty())
    {
        alert(RefusedMessage);
        return -1;
    }
    if (result == -1 && m_insideReplay)
        alert(GeneralErrorMessage);
    if (result == lvMemFullErr && m_insideReplay)
    {
        alert(MemoryMessage);
        return 1;
    }
    return int16_t(result == 0 || result == 1 || result == lvMemFullErr ? result : -1);
}

int16_t FilterCall::finish(int16_t result)
{
    if (result == -1 || !m_session)
        return result;
    try
    {
        if (m_userAccepted)
        {
            ParameterMap back = m_detachedAtStart ? m_detachedParameters : m_session->getParameters();
            if (m_outputToNewLayer && m_showDialog)
            {
                back.set(keys::ReplayChannel, m_session->channelName());
                back.set(keys::ReplayProcess, int32_t(m_session->applicationPid()));
            }
            // An action being recorded keeps them as its step, with the
            // new layer's settings; the handle keeps them for the next call
            // of the filter.
            ParameterMap step;
            if (m_outputToNewLayer)
                step = m_detachedAtStart ? m_newLayerSettings : m_session->newLayerSettings(back);
            for (const auto& [key, value] : back.values())
                step.set(key, value);
            ScriptingDescriptor::writeRecord(m_record, m_document.actionProcs(), step);
            storeParameters(back);
        }
        if (m_outputToNewLayer && m_showDialog)
        {
            if (!m_variant.olderNumbering)
                m_session->detach(SelectorHandler::DetachSeconds);
        }
        else
            m_session->disconnect();
    }
    catch (const std::bad_alloc&)
    {
        return lvMemFullErr;
    }
    return result;
}

} // namespace hostplugin
