/*
 * Turns the clarity slider into the amount, the reach and the tile count that its callers use.
 * EffectiveClarity is the base: IsClarityActive tests its result against zero and ClarityRadius
 * interpolates the reach from its size, with ClarityMargin rounding that reach to whole pixels.
 * The functions hold no state, so the same edit, image area and scale give each caller the same
 * answer.
 */
#include "BasicPanelClarity.h"

#include "ColorManager.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "IntRect.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kEnableBasic = fourCharCode("BScn");
constexpr int kClarity = fourCharCode("CFcl");
constexpr int kRadiusAtZero = fourCharCode("CCf1");
constexpr int kRadiusAtFull = fourCharCode("CCf2");
}  // namespace

float EffectiveClarity(MediaParams const& params, bool legacyRaw)
{
    float const offset = (legacyRaw && params.processEngineVersion(-1) < 4) ? 5.0f : 0.0f;
    // With offset 5, a slider of 50 gives 5 + 95 * 0.5 = 52.5 and one of -50 gives 105 * 0.5 - 100
    // = -47.5.
    float const a = float(EditValue::readInt(params, kClarity)) * 0.01f;
    if (a >= 0.0f)
        return offset + (100.0f - offset) * a;
    float const b = std::clamp(a + 1.0f, 0.0f, 1.0f);
    return (offset + 100.0f) * b - 100.0f;
}

bool IsClarityActive(RenderParameters const& parameters)
{
    if (!parameters.params)
        return false;
    MediaParams const& params = *parameters.params;
    if (!EditValue::readBool(params, kEnableBasic))
        return false;
    bool const legacyRaw =
        parameters.inputImage && parameters.inputImage->organization.colorSpace == ColorManager::kCameraNative;
    return std::fabs(EffectiveClarity(params, legacyRaw)) > 0.000001f;
}

float ClarityRadius(MediaParams const& params, bool legacyRaw, IntRect const& fullImage, float scale)
{
    float const c = EffectiveClarity(params, legacyRaw);
    float const r0 = float(EditValue::readInt(params, kRadiusAtZero));
    float const r1 = float(EditValue::readInt(params, kRadiusAtFull));
    int const width = fullImage.IsEmpty() ? 0 : fullImage.right - fullImage.left;
    int const height = fullImage.IsEmpty() ? 0 : fullImage.bottom - fullImage.top;
    int const maxSide = std::max(width, height);
    if (maxSide <= 0)
        return 2.0f;
    // The sign of the amount drops out. With radii 20 and 60, amount -50, a 3500-pixel long side
    // and scale 1: (20 + 50 * 40 / 100) / 2 = 20.
    float const r = (r0 + std::fabs(c) * (r1 - r0) / 100.0f) / ((7000.0f / float(maxSide)) * std::max(1.0f, scale));
    // NaN (a hostile edit) falls to the minimum.
    if (!(r >= 2.0f))
        return 2.0f;
    return std::min(r, 100.0f);
}

int ClarityMargin(MediaParams const& params, bool legacyRaw, IntRect const& fullImage, float scale)
{
    return int(std::floor(ClarityRadius(params, legacyRaw, fullImage, scale) + 0.5f));
}

int ClaritySquareCount(IntRect const& area)
{
    constexpr int kSide = 256;
    if (area.IsEmpty())
        return 1;
    // Rounds up, so 1000 x 600 pixels give 4 * 3 = 12 squares.
    int const across = (area.right - area.left + kSide - 1) / kSide;
    int const down = (area.bottom - area.top + kSide - 1) / kSide;
    return std::max(1, across * down);
}
