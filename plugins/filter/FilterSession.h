#pragma once

#include "HostDocument.h"
#include "IPCMemoryBuffer.h"
#include "ParameterMap.h"
#include "PluginLog.h"
#include "PixelRequestRules.h"
#include "ServerProxy.h"
#include "WholeMask.h"

#include <memory>
#include <string>
#include <vector>

namespace hostplugin {

// One filter call's session with the application: the announcements, the
// parameter exchanges and the handlers that serve the application's pixel,
// mask, progress and outcome messages from the host's document.
//
// A request the document cannot honour is answered with an error, nothing
// copied, and ends the call (refusal() says why).
class FilterSession : public ServerProxy
{
public:
    FilterSession(const PluginVariant& variant, const SessionLimits& limits, const std::string& channel,
                  HostDocument& document, const WholeMask& mask);

    // playedBack: the host plays the filter without its dialog;
    // fromScript: the parameters came from the action's descriptor.
    void sendEnvironment(bool playedBack, bool fromScript = false, bool insideReplay = false);
    // reattach: the image of a re-joined session (newer pair only).
    void sendImage(const WireRect& layer, const WireRect& document, bool reattach);
    void sendApplyingInNewLayer(bool newLayer);
    void setParameters(const ParameterMap& parameters);
    ParameterMap getParameters();
    // The application's settings of the output on a new layer, under the
    // keys an action records them with ('NLav' ... 'NLln'); 'NLlo' takes the
    // int under 'Intn' of parameters (a value of another type throws).
    ParameterMap newLayerSettings(const ParameterMap& parameters);
    void showUI() { send(msgShowUI(), selShowUI); }
    // The application raises its window over the host.
    void bringServerToFront() { send(msgBringToFront(), selBringToFront); }
    void triggerRendering() { send(msgRenderAll(), selRenderAll); }

    // The dialog's or the render's outcome for the host (0, 1, -1, -108).
    int32_t remoteResult() const { return m_remoteResult; }
    void setRemoteResult(int32_t result) { m_remoteResult = result; }
    void setProgressRange(double start, double end);
    const std::string& refusal() const { return m_refusal; }

    // Serves until the application reports its outcome; while the user
    // works in its dialog, for as long as the application runs.
    void serve(bool userAtWork = false);

private:
    // The image record's fields both pairs share.
    template <class Image>
    void describe(Image& image, const WireRect& layer, const WireRect& document) const;
    void onReadInput(msgBase* message);
    void onReadMask(msgBase* message);
    void onWriteOutput(msgBase* message);
    void onProgress(msgBase* message);
    void onFinished(msgBase* message);
    void onOutcome(int32_t result);
    void onPickColor(msgBase* message);
    void onConvertColor(msgBase* message);
    void onConvertImage(msgBase* message);
    void onColorCorrect(msgBase* message);
    template <class Answer>
    void refuseColourService(MessageSelector answer)
    {
        PluginLog::line(variant().name, "the host offers no image colour conversion");
        Answer reply;
        reply.enSelector = variant().wire(answer);
        reply.value = -1;
        sendResponse(reply);
    }
    // Rows of rowBytes each that one host request may hold (the host's
    // maxSpace).
    int64_t bandRowsFor(int64_t rowBytes) const;
    // Records why a request was refused and ends the serving.
    void refuse(const std::string& why);
    // Maps the named peer buffer, again when its name changed or asked to.
    void open(IPCMemoryBuffer& buffer, const std::string& name, bool again);
    // Checks the request, maps its buffer and checks it against the
    // buffer's size; empty when it may be served, else why not.
    std::string openChecked(IPCMemoryBuffer& buffer, const PixelRequest& request, const PixelOffer& offer, bool again);

    // The call's document, which follows the record of each selector call.
    HostDocument& m_document;
    const WholeMask& m_mask;
    IPCMemoryBuffer m_input{false};
    IPCMemoryBuffer m_maskBuffer{false};
    IPCMemoryBuffer m_output{false};
    std::unique_ptr<IPCMemoryBuffer> m_profile;
    IPCMemoryBuffer m_correctionSource{false};
    IPCMemoryBuffer m_correctionResult{false};
    // The display correction's bitmap, kept while requests keep its size.
    std::vector<uint8_t> m_displayBitmap;
    int32_t m_remoteResult = 1;
    double m_progressStart = 0.0;
    double m_progressEnd = 1.0;
    std::string m_refusal;
};

} // namespace hostplugin
