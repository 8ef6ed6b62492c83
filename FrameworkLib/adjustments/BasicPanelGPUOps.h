/*
 * Holds the basic panel's GPU steps as one set that is filled, built and dropped as a whole. A set
 * starts with null members; build() has to run first, and isComplete() has to be true before a
 * member is dereferenced. Members are shared pointers, so a copy of the set refers to the same
 * operation objects, including the parameter records they carry.
 */
#pragma once

#include "BasicPanelColor_AcrOp.h"
#include "BasicPanelColor_AddTransparencyBackOp.h"
#include "BasicPanelColor_ApplyLUTKeepRatio_2018Op.h"
#include "BasicPanelColor_BlacksWhitesOp.h"
#include "BasicPanelColor_Clarity_BlurHOp.h"
#include "BasicPanelColor_Clarity_BlurVOp.h"
#include "BasicPanelColor_Clarity_CalcGradientsOp.h"
#include "BasicPanelColor_Clarity_FinalOp.h"
#include "BasicPanelColor_Clarity_LumaLoadOp.h"
#include "BasicPanelColor_ContrastOp.h"
#include "BasicPanelColor_ExpGainOp.h"
#include "BasicPanelColor_ExpRampOp.h"
#include "BasicPanelColor_GammaOp.h"
#include "BasicPanelColor_KeepRatioAndUnitOp.h"
#include "BasicPanelColor_SaturationOp.h"
#include "BasicPanelColor_SoftClipOp.h"
#include "BasicPanelColor_SoftClipTransparencyOp.h"
#include "BasicPanelColor_ToneOp.h"
#include "BasicPanelColor_VibrancyOp.h"
#include "BasicPanelColor_deHazeOp.h"
#include "BasicPanel_HSVMap25TableOp.h"
#include "BasicPanel_HSVMapFullTableOp.h"

#include <memory>

class GPDevice;

// One instance of every basic-panel step operation for one device, their
// kernels built in one program build.
class BasicPanelGPUOps
{
public:
    // Creates the 22 operations and builds them for the device; when the build
    // fails every operation is dropped again, so the set is not complete.
    void build(std::shared_ptr<GPDevice> device);
    // True once build() has succeeded; false for a new set and after a failed build.
    bool isComplete() const;
    // The pointers are borrowed: they stay valid only while this set, or another holder of the
    // shared pointers, keeps the operations alive. Before a successful build the list still has 22
    // entries, each null.
    QList<GPOperation*> operations() const;

    std::shared_ptr<BasicPanelColor_SoftClipOp> softClip;
    std::shared_ptr<BasicPanelColor_SoftClipTransparencyOp> softClipTransparency;
    std::shared_ptr<BasicPanelColor_AddTransparencyBackOp> addTransparencyBack;
    std::shared_ptr<BasicPanelColor_ExpGainOp> expGain;
    std::shared_ptr<BasicPanelColor_ContrastOp> contrast;
    std::shared_ptr<BasicPanelColor_BlacksWhitesOp> blacksWhites;
    std::shared_ptr<BasicPanelColor_KeepRatioAndUnitOp> keepRatioAndUnit;
    std::shared_ptr<BasicPanel_HSVMap25TableOp> hsvMap25;
    std::shared_ptr<BasicPanel_HSVMapFullTableOp> hsvMapFull;
    std::shared_ptr<BasicPanelColor_ExpRampOp> expRamp;
    std::shared_ptr<BasicPanelColor_deHazeOp> deHaze;
    std::shared_ptr<BasicPanelColor_SaturationOp> saturation;
    std::shared_ptr<BasicPanelColor_VibrancyOp> vibrancy;
    std::shared_ptr<BasicPanelColor_ToneOp> tone;
    std::shared_ptr<BasicPanelColor_AcrOp> acr;
    std::shared_ptr<BasicPanelColor_GammaOp> gamma;
    // The clarity members are not declared in the order of their data flow: the luma load fills
    // luma and clears the gradients, which the gradient step then computes.
    std::shared_ptr<BasicPanelColor_Clarity_FinalOp> clarityFinal;
    std::shared_ptr<BasicPanelColor_Clarity_LumaLoadOp> clarityLumaLoad;
    std::shared_ptr<BasicPanelColor_Clarity_CalcGradientsOp> clarityGradients;
    std::shared_ptr<BasicPanelColor_Clarity_BlurHOp> clarityBlurH;
    std::shared_ptr<BasicPanelColor_Clarity_BlurVOp> clarityBlurV;
    std::shared_ptr<BasicPanelColor_ApplyLUTKeepRatio_2018Op> applyLUTKeepRatio2018;
};
