/*
 * Creates the basic panel's step operations and has one device build them together. build() fills
 * the members and hands operations() to the device, and isComplete() tests that same list, so a
 * new member has to be added to both build() and operations(); one left out of the list would be
 * neither built nor checked. After build() the set is either full or empty.
 */
#include "BasicPanelGPUOps.h"

#include "GPDevice.h"

void BasicPanelGPUOps::build(std::shared_ptr<GPDevice> device)
{
    softClip = std::make_shared<BasicPanelColor_SoftClipOp>();
    softClipTransparency = std::make_shared<BasicPanelColor_SoftClipTransparencyOp>();
    addTransparencyBack = std::make_shared<BasicPanelColor_AddTransparencyBackOp>();
    expGain = std::make_shared<BasicPanelColor_ExpGainOp>();
    contrast = std::make_shared<BasicPanelColor_ContrastOp>();
    blacksWhites = std::make_shared<BasicPanelColor_BlacksWhitesOp>();
    keepRatioAndUnit = std::make_shared<BasicPanelColor_KeepRatioAndUnitOp>();
    hsvMap25 = std::make_shared<BasicPanel_HSVMap25TableOp>();
    hsvMapFull = std::make_shared<BasicPanel_HSVMapFullTableOp>();
    expRamp = std::make_shared<BasicPanelColor_ExpRampOp>();
    deHaze = std::make_shared<BasicPanelColor_deHazeOp>();
    saturation = std::make_shared<BasicPanelColor_SaturationOp>();
    vibrancy = std::make_shared<BasicPanelColor_VibrancyOp>();
    tone = std::make_shared<BasicPanelColor_ToneOp>();
    acr = std::make_shared<BasicPanelColor_AcrOp>();
    gamma = std::make_shared<BasicPanelColor_GammaOp>();
    clarityFinal = std::make_shared<BasicPanelColor_Clarity_FinalOp>();
    clarityLumaLoad = std::make_shared<BasicPanelColor_Clarity_LumaLoadOp>();
    clarityGradients = std::make_shared<BasicPanelColor_Clarity_CalcGradientsOp>();
    clarityBlurH = std::make_shared<BasicPanelColor_Clarity_BlurHOp>();
    clarityBlurV = std::make_shared<BasicPanelColor_Clarity_BlurVOp>();
    applyLUTKeepRatio2018 = std::make_shared<BasicPanelColor_ApplyLUTKeepRatio_2018Op>();
    // A null device counts as a failed build. In both cases the assignment below resets each
    // member to null, and since build() returns nothing, callers learn the outcome from
    // isComplete().
    if (device && device->buildOperations(device, operations()))
        return;
    *this = BasicPanelGPUOps();
}

QList<GPOperation*> BasicPanelGPUOps::operations() const
{
    return {softClip.get(),       softClipTransparency.get(), addTransparencyBack.get(), expGain.get(),
            contrast.get(),       blacksWhites.get(),         keepRatioAndUnit.get(),    hsvMap25.get(),
            hsvMapFull.get(),     expRamp.get(),              deHaze.get(),              saturation.get(),
            vibrancy.get(),       tone.get(),                 acr.get(),                 gamma.get(),
            clarityFinal.get(),   clarityLumaLoad.get(),      clarityGradients.get(),    clarityBlurH.get(),
            clarityBlurV.get(),   applyLUTKeepRatio2018.get()};
}

// Looks for a null among the listed pointers: a default-constructed set lists 22 of them and gives
// false, as does a set whose build failed.
bool BasicPanelGPUOps::isComplete() const
{
    return !operations().contains(nullptr);
}
