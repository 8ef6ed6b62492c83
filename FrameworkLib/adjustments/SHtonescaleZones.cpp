// The tone scaling's zone estimation from an image's levels, and the zone
// weights and factors around it.
#include "SHtonescale.h"

#include <algorithm>

namespace {

float unit(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

}  // namespace

void SHtonescale::get_base_zone_weights(float& w0, float& w1, float& w2, float& w3) const
{
    w0 = baseZoneWeights[0], w1 = baseZoneWeights[1], w2 = baseZoneWeights[2], w3 = baseZoneWeights[3];
}

// Even indexes weigh the dark zones and odd ones the bright zones; 0 and 1 apply to levels at or
// beyond the anchor, 2 and 3 to levels nearer grey. Without wideZones the last two are pinned to
// 0.5 whatever is passed.
void SHtonescale::set_zone_weights(float w0, float w1, float w2, float w3)
{
    zoneWeights[0] = unit(w0), zoneWeights[1] = unit(w1), zoneWeights[2] = unit(w2), zoneWeights[3] = unit(w3);
    if (!wideZones)
        zoneWeights[2] = zoneWeights[3] = 0.5f;
}

// A negative factor means leave this offset alone, while 0 clears it.
void SHtonescale::scale_zone_offsets(float black, float shadow, float highlight, float white)
{
    if (black >= 0.0f)
        blackOffset *= black;
    if (shadow >= 0.0f)
        shadowOffset *= shadow;
    if (highlight >= 0.0f)
        highlightOffset *= highlight;
    if (white >= 0.0f)
        whiteOffset *= white;
}

// An offset of 0 gives the factor 1, and so does a zone without a positive distance. With offset
// 60, distance 300 and gain 1, a dark zone gets 1 / (1 - 0.2) = 1.25 and a bright one 1 - 0.2 =
// 0.8.
void SHtonescale::get_zone_factors(float& black, float& shadow, float& highlight, float& white) const
{
    auto dark = [](float offset, float distance, float lift, float push) {
        float const gain = offset >= 0.0f ? lift : push;
        return distance > 0.0f ? 1.0f / (1.0f - offset / (gain * distance)) : 1.0f;
    };
    auto bright = [](float offset, float distance, float recovery, float push) {
        float const gain = offset > 0.0f ? recovery : push;
        return distance > 0.0f ? 1.0f - offset / (gain * distance) : 1.0f;
    };
    black = dark(blackOffset, blackDistance, blackLiftGain, blackPushGain);
    shadow = dark(shadowOffset, shadowDistance, shadowLiftGain, shadowPushGain);
    highlight = bright(highlightOffset, highlightDistance, highlightRecoveryGain, highlightPushGain);
    white = bright(whiteOffset, whiteDistance, whiteRecoveryGain, whitePushGain);
}

void SHtonescale::clear_zone_offsets()
{
    blackOffset = shadowOffset = highlightOffset = whiteOffset = 0.0f;
}

// Reads levels 1, 5, 10 and 12, so the array needs at least 13 entries. The layout is set with
// dynamic at 1; the caller's value returns at the end without a second layout call.
bool SHtonescale::estimate_zone_offsets(float const* levels)
{
    float const savedDynamic = dynamic;
    dynamic = 1.0f;
    set_zone_layout();
    // Where the straight line through grey that carries the level, pulled
    // towards the anchor by the zone's weight, onto the anchor carries the
    // anchor itself.
    auto target = [this](float anchor, float level, bool bright) {
        // With grey 1000, anchor 1400, level 1600 and weight 0.5, w is 1500 and the target 1000 +
        // 400 * 400 / 500 = 1320, a highlight offset of 80.
        float const v = anchor - greyCv;
        bool const beyond = bright ? level >= anchor : level <= anchor;
        float const weight = zoneWeights[(beyond ? 0 : 2) + (bright ? 1 : 0)];
        float w = anchor + (level - anchor) * weight;
        float const r = v / (w - greyCv);
        float const lower = zoneRatioLimits[bright ? 3 : 2];
        float const upper = zoneRatioLimits[bright ? 1 : 0];
        // Limits the ratio by moving w. A lower limit of 0.9 in place of the ratio 0.8 gives the
        // target 1000 + 400 * 0.9 = 1360. The negated test also catches the infinite ratio when w
        // lands on grey.
        if (beyond && r < lower)
            w = greyCv + v / lower;
        else if (!beyond && !(r <= upper))
            w = greyCv + v / upper;
        return greyCv + v * v / (w - greyCv);
    };
    highlightTarget = target(highlightAnchor, levels[10], true);
    highlightOffset = highlightAnchor - highlightTarget;
    whiteTarget = target(whiteAnchor, levels[12], true);
    whiteOffset = whiteAnchor - whiteTarget;
    // The dark zones measure from fixed distances below grey. Their offsets are target minus
    // reference, the reverse of the bright zones, so positive means lifted shadows and recovered
    // highlights.
    float const shadowReference = greyCv - 2.18f * CvPerStop;
    shadowTarget = target(shadowReference, levels[5], false);
    shadowOffset = shadowTarget - shadowReference;
    float const blackReference = greyCv - 4.26f * CvPerStop;
    blackTarget = target(blackReference, levels[1], false);
    blackOffset = blackTarget - blackReference;
    dynamic = savedDynamic;
    return true;
}

// Borrows the zone weights and offsets for a trial estimate at strength x. The offsets are put
// back afterwards, but the zone targets keep the trial's values.
bool SHtonescale::estimate_dynamic(float const* levels, float x)
{
    float const saved[4] = {blackOffset, shadowOffset, highlightOffset, whiteOffset};
    float weights[4];
    for (int k = 0; k < 4; ++k)
        weights[k] = unit(baseZoneWeights[k] * x);
    if (!wideZones)
        weights[2] = weights[3] = 0.5f;
    std::copy(weights, weights + 4, zoneWeights);
    dynamic = 1.0f;
    estimate_zone_offsets(levels);
    float const dH = highlightAnchor - greyCv, dS = greyCv - shadowAnchor;
    // The highlight change counts half. With distances 400 and 500, offsets 80 and 50 and x 1, the
    // terms are 0.9 and 0.9, and dynamic becomes 0.9.
    dynamic = 0.5f * (0.5f * ((dH - x * highlightOffset) / dH - 1.0f) + 1.0f + (dS - x * shadowOffset) / dS);
    blackOffset = saved[0], shadowOffset = saved[1], highlightOffset = saved[2], whiteOffset = saved[3];
    // A strength of 0 has no weights to undo: the base weights stay.
    if (x > 0.0f)
        set_zone_weights(weights[0] / x, weights[1] / x, weights[2] / x, weights[3] / x);
    else
        set_zone_weights(baseZoneWeights[0], baseZoneWeights[1], baseZoneWeights[2], baseZoneWeights[3]);
    return true;
}
