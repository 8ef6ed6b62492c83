#pragma once

#include <QVector>

class BasicPanelStage;
class BasicToneParameters;
class DngColorRender;
class MediaParams;
struct BasicPanelGpuArguments;
struct GlobalStatistics;

// Folding the basic panel's sliders into its tone parameter block, once per
// render, before any pixel task runs.

// Engines 1 and 2: highlights, shadows, whites and blacks are folded into the
// gain curves. Writes block and the stage's key values (toneAnalysis).
void FillToneParameters(BasicPanelStage& stage, MediaParams const& params, DngColorRender const& render,
                        QVector<GlobalStatistics> const& statistics, BasicToneParameters& block, bool raw);

// Engine 3 and later: the same, except that highlights, shadows, whites and
// blacks ("20hi", "20sh", "20wh", "20bl") build no curve, because the
// tone-scale step applies them; highlights and shadows still take part in
// the limit rule.
void FillSplitToneParameters(BasicPanelStage& stage, MediaParams const& params, DngColorRender const& render,
                             QVector<GlobalStatistics> const& statistics, BasicToneParameters& block, bool raw);

// The GPU argument record of the stage's block (the exposure-ramp fields are
// left 0). Always true.
bool FillGpuArguments(BasicPanelStage const& stage, BasicPanelGpuArguments& arguments);
