/*
 * Runs a Little CMS transform over packed pixels and, where both profiles are RGB matrix-shaper
 * profiles, breaks it down into curves, matrix and curves. The constructor finds the matrix and
 * the curves; the large tables wait for the first call of description(). Float rows and decoded
 * codes are also made on first use, the codes from the rows. Each of these late steps has its own
 * once flag, so threads sharing a const wrapper make it once and then read the same result.
 */
#include "ColorTransformWrapper.h"

#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"

#include <lcms2.h>

namespace {

// Decoding curves are smooth; encoding curves rise steeply from black, so
// they get a table entry for every 16-bit linear value.
constexpr int kInputEntries = 4096;
constexpr int kOutputEntries = 65536;

// The curve at evenly spaced points, as floats and as 16-bit codes of the
// same values (evaluated once: the pow behind a curve is the costly part).
void sample(const cmsToneCurve* curve, std::vector<float>& floats, std::vector<uint16_t>& codes, int entries)
{
    floats.resize(size_t(entries));
    codes.resize(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        // The division is done in double, and the last point is exactly 1.0; entries must be at
        // least 2.
        const float y = cmsEvalToneCurveFloat(curve, cmsFloat32Number(double(i) / double(entries - 1)));
        floats[size_t(i)] = y;
        const double v = double(y) * 65535.0 + 0.5;
        // Adding 0.5 before the cast rounds: a y of 0.5 gives 32768. The limits keep the cast in
        // range, while the float copy keeps values outside 0..1.
        codes[size_t(i)] = uint16_t(v <= 0.0 ? 0.0 : v >= 65535.0 ? 65535.0 : v);
    }
}

void recordParameters(const cmsToneCurve* curve, double* parameters)
{
    const cmsFloat64Number* values = cmsGetToneCurveParams(curve);
    // A curve that is not a single parametric segment reports type 0, and the array then keeps
    // what it held.
    if (values && cmsGetToneCurveParametricType(curve) != 0)
        for (int i = 0; i < 10; ++i)
            parameters[i] = values[i];
}

} // namespace

ColorManager::ColorTransformWrapper::ColorTransformWrapper(void* handle, ColorProfilePtr source,
                                                           ColorProfilePtr destination, Format sourceFormat,
                                                           Format destinationFormat, int colorModel)
    : m_handle(handle)
    , m_source(std::move(source))
    , m_destination(std::move(destination))
    , m_sourceFormat(sourceFormat)
    , m_destinationFormat(destinationFormat)
    , m_colorModel(colorModel)
{
    // Set ahead of describe(), which returns early for many transforms, so the colour spaces are
    // there whatever it finds.
    m_description.sourceColorSpace = m_source ? m_source->colorSpace() : PixelOrganization::kColorSpaceUnassigned;
    m_description.destinationColorSpace =
        m_destination ? m_destination->colorSpace() : PixelOrganization::kColorSpaceUnassigned;
    describe();
}

ColorManager::ColorTransformWrapper::~ColorTransformWrapper()
{
    if (m_handle)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_handle));
    if (m_floatHandle)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_floatHandle));
    // Neighbouring channels may share one reversed curve, which must be freed once. With curves A,
    // A, B the calls come at c = 0 and c = 2. Comparing neighbours is enough because describe()
    // shares a curve with the previous channel only.
    for (int c = 0; c < 3; ++c)
        if (m_reversedCurves[size_t(c)] && (c == 0 || m_reversedCurves[size_t(c)] != m_reversedCurves[size_t(c - 1)]))
            cmsFreeToneCurve(static_cast<cmsToneCurve*>(m_reversedCurves[size_t(c)]));
}

// Call this before floatRows() and before threads share the wrapper: the rows depend on
// convertsThroughFloats() and are decided once, so a null result would stay.
void ColorManager::ColorTransformWrapper::setFloatHandle(void* handle)
{
    if (m_floatHandle)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_floatHandle));
    m_floatHandle = handle;
}

bool ColorManager::ColorTransformWrapper::changesFormatOnly() const
{
    return !m_source || !m_destination || !m_source->hasProfile() || !m_destination->hasProfile();
}

const MatrixShaperRows* ColorManager::ColorTransformWrapper::floatRows() const
{
    std::call_once(m_floatRowsMade, [this] { makeFloatRows(); });
    return m_floatRows.get();
}

const MatrixShaperRows::Codes* ColorManager::ColorTransformWrapper::decodedCodes() const
{
    std::call_once(m_codesMade, [this] {
        // Goes through floatRows() so that the rows exist before their curves are sampled. The two
        // once flags are separate, so the nested call does not deadlock.
        const MatrixShaperRows* rows = floatRows();
        const int bytes = m_sourceFormat.bytesPerSample;
        if (!rows || (bytes != 1 && bytes != 2))
            return;
        const int maximum = m_sourceFormat.maxValue > 0 ? m_sourceFormat.maxValue : GetDefaultMaxChannelValue(bytes);
        // One entry per possible code, scaled by the format's maximum: with a maxValue of 32768,
        // code 16384 is scaled to 0.5.
        m_codes.reset(new MatrixShaperRows::Codes(rows->decodeCodes(bytes == 1 ? 256 : 65536, 1.0f / float(maximum))));
    });
    return m_codes.get();
}

void ColorManager::ColorTransformWrapper::makeFloatRows() const
{
    // Transforms whose formats are both float qualify even without a separate float handle.
    const bool floats = m_sourceFormat.bytesPerSample == 4 && m_destinationFormat.bytesPerSample == 4;
    if ((convertsThroughFloats() || floats) && m_colorModel == 0 && m_source && m_destination && m_source->hasProfile()
        && m_destination->hasProfile())
        m_floatRows = MatrixShaperRows::make(m_source->handle(), m_destination->handle());
}

void ColorManager::ColorTransformWrapper::runFloat(const float* source, float* destination, int count) const
{
    // The fallback to m_handle suits a transform that is itself float to float, as a staged one
    // is.
    void* handle = m_floatHandle ? m_floatHandle : m_handle;
    if (count > 0 && handle)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(handle), source, destination, cmsUInt32Number(count));
}

// Each early return leaves m_isMatrixShaper false, so description() does not sample curves that
// are only partly filled in.
void ColorManager::ColorTransformWrapper::describe()
{
    if (m_colorModel != 0 || m_sourceFormat.staged || !m_source || !m_destination || !m_source->hasProfile() || !m_destination->hasProfile())
        return;
    auto* in = static_cast<cmsHPROFILE>(m_source->handle());
    auto* out = static_cast<cmsHPROFILE>(m_destination->handle());
    if (cmsGetColorSpace(in) != cmsSigRgbData || cmsGetColorSpace(out) != cmsSigRgbData || !cmsIsMatrixShaper(in)
        || !cmsIsMatrixShaper(out))
        return;
    if (!MatrixShaperRows::linearMatrix(in, out, m_matrix.data()))
        return;
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    const cmsToneCurve* encodeCurves[3] = {};
    for (int c = 0; c < 3; ++c) {
        // The tag's curve belongs to the profile, so the destructor does not free it; m_source has
        // to stay alive as long as this pointer is used.
        const auto* decode = static_cast<const cmsToneCurve*>(cmsReadTag(in, curves[c]));
        const auto* encode = static_cast<const cmsToneCurve*>(cmsReadTag(out, curves[c]));
        if (!decode || !encode)
            return;
        m_decodeCurves[size_t(c)] = decode;
        encodeCurves[c] = encode;
        if (c > 0 && MatrixShaperRows::sameCurve(encode, encodeCurves[c - 1])) {
            m_reversedCurves[size_t(c)] = m_reversedCurves[size_t(c - 1)];
        } else {
            // The profile's curve leads from encoded to linear values, and output needs the way
            // back.
            m_reversedCurves[size_t(c)] = cmsReverseToneCurveEx(4096, encode);
            if (!m_reversedCurves[size_t(c)])
                return;
        }
        recordParameters(decode, m_description.inputCurveParameters[c]);
        recordParameters(encode, m_description.outputCurveParameters[c]);
    }
    // Set last, once all three channels have both curves.
    m_isMatrixShaper = true;
}

// For other transforms the colour spaces are filled in but the tables are not, so check
// isMatrixShaper() first.
const MatrixShaperDescription& ColorManager::ColorTransformWrapper::description() const
{
    if (m_isMatrixShaper)
        std::call_once(m_tablesMade, [this] { sampleTables(); });
    return m_description;
}

void ColorManager::ColorTransformWrapper::sampleTables() const
{
    for (size_t c = 0; c < 3; ++c) {
        const auto* decode = static_cast<const cmsToneCurve*>(m_decodeCurves[c]);
        if (c > 0 && MatrixShaperRows::sameCurve(decode, m_decodeCurves[c - 1])) {
            m_inputFloat[c] = m_inputFloat[c - 1];
            m_inputTables[c] = m_inputTables[c - 1];
        } else {
            sample(decode, m_inputFloat[c], m_inputTables[c], kInputEntries);
        }
        // Comparing pointers suffices here, since describe() gives equal neighbouring curves the
        // same reversed curve.
        if (c > 0 && m_reversedCurves[c] == m_reversedCurves[c - 1]) {
            m_outputFloat[c] = m_outputFloat[c - 1];
            m_outputTables[c] = m_outputTables[c - 1];
        } else {
            sample(static_cast<const cmsToneCurve*>(m_reversedCurves[c]), m_outputFloat[c], m_outputTables[c],
                   kOutputEntries);
        }
    }
    // Pointers are taken only after all tables have their final size; resizing a vector later
    // would leave the description pointing at freed memory.
    for (int c = 0; c < 3; ++c) {
        m_description.inputCurveUsed[c] = 1;
        m_description.inputCurveTable[c] = m_inputTables[size_t(c)].data();
        // The domain is the last index, so an input of 1.0 lands on entry 4095 of 4096.
        m_description.inputCurveDomain[c] = kInputEntries - 1;
        m_description.inputCurveEntries[c] = kInputEntries;
        m_description.outputCurveUsed[c] = 1;
        m_description.outputCurveTable[c] = m_outputTables[size_t(c)].data();
        m_description.outputCurveDomain[c] = kOutputEntries - 1;
        m_description.outputCurveEntries[c] = kOutputEntries;
        m_description.inputCurveFloat[c] = m_inputFloat[size_t(c)].data();
        m_description.outputCurveFloat[c] = m_outputFloat[size_t(c)].data();
    }
    m_description.inputCurveFloatEntries = kInputEntries;
    m_description.outputCurveFloatEntries = kOutputEntries;
    m_description.matrix = m_matrix.data();
    m_description.offset = nullptr;
}

void ColorManager::ColorTransformWrapper::run(const void* source, void* destination, int count) const
{
    // A negative count must stop here, since the unsigned conversion below would make it huge.
    if (count <= 0 || !m_handle)
        return;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_handle), source, destination, cmsUInt32Number(count));
}
