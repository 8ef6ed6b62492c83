/*
 * Copies one of three constant scaling filters into a one-based array and derives the matching
 * detail filter and the offsets from it.
 */
#include "WaveletFilterSet.h"

namespace
{

// Daubechies' orthonormal scaling filters (sum sqrt(2), unit energy).
constexpr float kDaub4[4] = {0.4829629131f, 0.8365163037f, 0.2241438680f, -0.1294095226f};
constexpr float kDaub12[12] = {0.111540743350f, 0.494623890398f, 0.751133908021f,  0.315250351709f,
                               -0.226264693965f, -0.129766867567f, 0.097501605587f, 0.027522865530f,
                               -0.031582039318f, 0.000553842201f, 0.004777257511f,  -0.001077301085f};
constexpr float kDaub20[20] = {0.026670057901f,  0.188176800078f,  0.527201188932f,  0.688459039454f,
                               0.281172343661f,  -0.249846424327f, -0.195946274377f, 0.127369340336f,
                               0.093057364604f,  -0.071394147166f, -0.029457536822f, 0.033212674059f,
                               0.003606553567f,  -0.010733175483f, 0.001395351747f,  0.001992405295f,
                               -0.000685856695f, -0.000116466855f, 0.000093588670f,  -0.000013264203f};

}  // namespace

WaveletFilterSet::WaveletFilterSet(int taps)
{
    if (taps != 4 && taps != 12 && taps != 20)
        taps = 12;
    float const* c = taps == 4 ? kDaub4 : taps == 12 ? kDaub12 : kDaub20;
    count = taps;
    for (int k = 1; k <= taps; ++k)
        smooth[k] = c[k - 1];
    float sign = -1.0f;
    for (int k = 1; k <= taps; ++k)
    {
        // Reversed order with alternating signs: for 4 taps detail[1..4] is c[3], -c[2], c[1],
        // -c[0], the same pattern as in daub4Step.
        detail[taps + 1 - k] = sign * smooth[k];
        sign = -sign;
    }
    // With 4 taps filterStep's first window then starts at a[1]; with 12 it starts four values
    // earlier and wraps.
    smoothOffset = detailOffset = -(taps / 2);
}
