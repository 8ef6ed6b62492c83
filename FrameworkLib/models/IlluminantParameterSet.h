#pragma once

// The weights of one illuminant estimate: offsets and Gaussian widths of the
// neutral prior on the gm and ill axes (widths in stops), the weight floor,
// the share of the highlight colour and the beak lobe on the negative ill
// side.
struct IlluminantParameterSet
{
    float target_gm = 0.0f, target_ill = 0.0f;
    float gm_o = 0.0f, ill_o = 0.0f;
    float gmSigma = 0.0f, illSigma = 0.0f;
    float minWeight = 0.0f;
    float highlightBlend = 0.0f;
    float beakRadius = 0.0f;
    float beakHue = 15.1f;
    float beakHueSpread = 5.0f;
    bool useBeak = false;

    void setTarget(float gm, float ill)
    {
        target_gm = gm;
        target_ill = ill;
    }
    void set(bool beak, float gmOffset, float illOffset, float gmWidth, float illWidth, float floor, float blend,
             float radius)
    {
        useBeak = beak, gm_o = gmOffset, ill_o = illOffset, gmSigma = gmWidth, illSigma = illWidth;
        minWeight = floor, highlightBlend = blend, beakRadius = radius;
    }
    // t x a + (1 - t) x b for the weights; no target, the beak when either has it.
    static IlluminantParameterSet interpolate(float t, IlluminantParameterSet const& a,
                                              IlluminantParameterSet const& b)
    {
        IlluminantParameterSet r;
        auto mix = [t](float x, float y) { return t * x + (1.0f - t) * y; };
        r.set(a.useBeak || b.useBeak, mix(a.gm_o, b.gm_o), mix(a.ill_o, b.ill_o), mix(a.gmSigma, b.gmSigma),
              mix(a.illSigma, b.illSigma), mix(a.minWeight, b.minWeight), mix(a.highlightBlend, b.highlightBlend),
              mix(a.beakRadius, b.beakRadius));
        return r;
    }
};
