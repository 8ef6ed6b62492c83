#pragma once

#include <cstdio>

class AutoAnalysisTools;

// The exposure correction of the automatic exposure: predicts the RLSE level
// of the photograph's important content from its edges, from the brightest
// values of horizontal strips of its centre and from its centre-weighted
// mean, and returns the distance to the target level in code values, limited
// to +4.5 / -4 stops. Positive brightens.
class BrightnessBalance
{
public:
    void setStrength(float x);
    void setOffset(float x);
    bool run(AutoAnalysisTools& tools);
    bool predictLevel();
    bool calc_edgePredictor();
    bool calc_stripPredictor();
    void print(FILE* stream = nullptr, char const* heading = nullptr) const;

    bool useSatWeighting = true;
    bool edgeUsesMaxes = true;
    bool stripUsesMaxes = true;
    bool stripEdgesOnly = false;
    int stripCount = 5;
    float Ecoef = 1.0f;
    float cwaWeight = 0.8f;
    float Ecnst = 0.2f;
    float Wcnst = 1.5f;
    float Ccnst = -0.75f;
    float betaUnder = 1.0f;
    float betaOver = 1.0f;
    float kappaUnderMax = 4.5f;
    float kappaOverMax = 4.0f;
    float strength = 1.0f;
    float offsetMin = -2.0f, offsetMax = 2.0f;
    float offset = 0.0f;
    int edgeCount = 0;
    float edgeFraction = 0.0f;
    float Evalue_o = 0.0f, Svalue_o = 0.0f, Cvalue_o = 0.0f;
    float Elevel = 0.0f, Slevel = 0.0f, Clevel = 0.0f;
    float predictedLevel = 0.0f;
    float predictedLinear = 0.0f;
    float correction = 0.0f;

private:
    AutoAnalysisTools* tools = nullptr;
};
