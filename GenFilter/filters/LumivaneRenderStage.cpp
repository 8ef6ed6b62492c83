#include "LumivaneRenderStage.h"

#include "BFImageBuffer.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "ToneCurveChannel.h"

#include <algorithm>

namespace {
constexpr int kColorFilm = fourCharCode("e4cf");

int intOf(const MediaParams& params, int key)
{
    bool ok = false;
    int const v = params.value(key).toInt(&ok);
    return ok ? v : 0;
}
}  // namespace

const QList<int>& LumivaneRenderStage::filmCategories()
{
    static QList<int> const categories{fourCharCode("Colr"), fourCharCode("TnCr"), fourCharCode("Strp"),
                                       fourCharCode("Vigt"), fourCharCode("Ovly"), fourCharCode("Focu"),
                                       fourCharCode("Gran"), fourCharCode("IRGr"), fourCharCode("LUTG")};
    return categories;
}

LumivaneRenderStage::LumivaneRenderStage(RenderPipeline* pipeline, int layer_)
    : RenderStage(pipeline, QStringLiteral("LumivaneRender"))
{
    layer = layer_;
    cacheable = true;
    index = 0;
    ParameterRegistry const& registry = ParameterRegistry::instance();
    parameterKeys += registry.parametersInCategory(fourCharCode("AllG"));
    for (int category : filmCategories())
        parameterKeys += registry.parametersInCategory(category);
    parameterKeys += registry.parametersInCategory(fourCharCode("TEgr"));
    parameterKeys.append(fourCharCode("RndS"));
}

std::vector<std::shared_ptr<RenderStageTask>> LumivaneRenderStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

double LumivaneRenderStage::RelativeCost(const RenderParameters& parameters)
{
    if (!parameters.params)
        return 0.0;
    return IsFilmLookNeutral(*parameters.params) ? 0.0 : 2.0;
}

bool LumivaneRenderStage::IsFilmLookNeutral(const MediaParams& params)
{
    bool ok = false;
    int const mode = params.value(fourCharCode("FiMO")).toInt(&ok);
    if (!ok || mode != kColorFilm)
        return false;
    if (IsToneCurveActive(params) || IsSplitToningActive(params) || IsLutActive(params))
        return false;
    // The amounts of every film effect, the colour edits, the colour strips
    // and the overlay layers. Positions, shapes, colours and names of the
    // effects change nothing while their amounts are at the defaults.
    static int const amounts[] = {
        fourCharCode("CFfd"), fourCharCode("CFwa"), fourCharCode("CFsb"), fourCharCode("CSsh"),
        fourCharCode("CSmi"), fourCharCode("CShi"), fourCharCode("CSbr"), fourCharCode("CSbo"),
        fourCharCode("CSby"), fourCharCode("CSbg"), fourCharCode("CSbc"), fourCharCode("CSbb"),
        fourCharCode("CSbp"), fourCharCode("CSbm"), fourCharCode("CLur"), fourCharCode("CLuo"),
        fourCharCode("CLuy"), fourCharCode("CLug"), fourCharCode("CLuc"), fourCharCode("CLub"),
        fourCharCode("CLup"), fourCharCode("CLum"), fourCharCode("CHSr"), fourCharCode("CHSo"),
        fourCharCode("CHSy"), fourCharCode("CHSg"), fourCharCode("CHSc"), fourCharCode("CHSb"),
        fourCharCode("CHSp"), fourCharCode("CHSm"), fourCharCode("CHel"), fourCharCode("CFs1"),
        fourCharCode("CFs2"), fourCharCode("CFs3"), fourCharCode("EXva"), fourCharCode("CFbo"),
        fourCharCode("CFsa"), fourCharCode("CGst"), fourCharCode("BWpu"), fourCharCode("IRco"),
        fourCharCode("IRho"), fourCharCode("TBLy"), fourCharCode("TDLy"), fourCharCode("TLLy"),
    };
    ParameterRegistry const& registry = ParameterRegistry::instance();
    for (int key : amounts)
        if (params.value(key) != registry.defaultValue(key))
            return false;
    return true;
}

bool LumivaneRenderStage::IsToneCurveActive(const MediaParams& params)
{
    if (!params.value(fourCharCode("TCen")).toBool())
        return false;
    int const keys[4] = {fourCharCode("CErg"), fourCharCode("CEre"), fourCharCode("CEgr"), fourCharCode("CEbl")};
    float const push = static_cast<float>(params.value(fourCharCode("BWpu")).toDouble()) / 3.0f;
    for (int channel = 0; channel < 4; ++channel)
    {
        ToneCurveChannel curve;
        readToneCurveChannel(curve, channel, params.value(keys[channel]).toString());
        if (channel == 0)
            curve.midtones = std::min(1.0, std::max(-1.0, curve.midtones + double(push)));
        bool const identity = curve.points.size() == 2 && curve.points[0] == QPointF(0, 0) &&
                              curve.points[1] == QPointF(1, 1) && curve.midtones == 0.0 && curve.contrast == 0.0 &&
                              curve.shadows == 0.0 && curve.highlights == 0.0;
        if (!identity)
            return true;
    }
    return false;
}

bool LumivaneRenderStage::IsSplitToningActive(const MediaParams& params)
{
    if (!params.value(fourCharCode("TCen")).toBool())
        return false;
    return intOf(params, fourCharCode("BW1s")) != 0 || intOf(params, fourCharCode("BW2s")) != 0;
}

bool LumivaneRenderStage::IsLutActive(const MediaParams& params)
{
    // "None" is the registered default: no LUT file.
    QString const file = params.value(fourCharCode("LutF")).toString();
    if (file.isEmpty() || file == QLatin1String("None"))
        return false;
    bool ok = false;
    int const intensity = params.value(fourCharCode("LutI")).toInt(&ok);
    if (!ok || intensity < 1)
        return false;
    return params.value(fourCharCode("LUen")).toBool();
}

std::shared_ptr<BFImageBuffer> LumivaneRenderStage::MakeRampImage(const PixelOrganization& organization, int n)
{
    PixelOrganization const colorOnly(organization, false);
    auto ramp = std::make_shared<BFImageBuffer>(colorOnly, IntRect(0, 0, std::max(n, 0), 1), 4, false);
    for (int i = 0; i < n; ++i)
    {
        float const v = n > 1 ? float(i) / float(n - 1) : 0.0f;
        for (int c = 0; c < colorOnly.totalChannels; ++c)
            *TypedSample<float>(*ramp, i, 0, c) = v;
    }
    return ramp;
}

BFResult LumivaneRenderStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                      ActiveItemRenderCacheInterface&)
{
    if (!parameters.params)
        return BFResult::kFailure;
    parameters.params->setCurrentLayer(layer);
    if (!IsFilmLookNeutral(*parameters.params))
    {
        LogToConsole(QStringLiteral("LumivaneRender%1: the film look of this edit cannot be rendered").arg(layer));
        return BFResult::kFailure;
    }
    // The neutral look: no pass runs and the input is handed on.
    if (progress)
        progress->UpdateProgress(1.0);
    return BFResult::kSuccess;
}
