/*
 * Builds the table that tells, per type id, the number and kinds of inputs and outputs.
 * HalideLUTWithIntensityOp::compute() takes its expected input count from it, so table and
 * operation must change together.
 */
#include "RenderOpDescription.h"

#include "RenderOpType.h"

namespace
{
QMap<int, RenderOpDescription> buildDescriptions()
{
    QMap<int, RenderOpDescription> table;
    table.insert(RenderOpType::None, RenderOpDescription());

    RenderOpDescription colorCorrection;
    colorCorrection.name = QStringLiteral("ColorCorrection");
    colorCorrection.inputs << makeImageValueNode() << makePointerValueNode();
    colorCorrection.outputs << makeImageValueNode();
    table.insert(RenderOpType::ColorCorrection, colorCorrection);

    // Input 1 takes the cube LUT.
    RenderOpDescription lutWithIntensity;
    lutWithIntensity.name = QStringLiteral("LUTWithIntensity");
    // The order is that in which compute() reads them: image, LUT, intensity, interpolation. A
    // fifth entry would turn operations wired with four inputs into WrongInputCount.
    lutWithIntensity.inputs << makeImageValueNode() << makePointerValueNode() << makeFloatValueNode()
                            << makeIntValueNode();
    lutWithIntensity.outputs << makeImageValueNode();
    table.insert(RenderOpType::LUTWithIntensity, lutWithIntensity);
    return table;
}
}  // namespace

QMap<int, RenderOpDescription> const renderOpDescriptions = buildDescriptions();
