/*
 * Validates the four inputs one after another, then runs the LUT over the image buffer itself.
 * Each path through compute() ends in finish(), which stores the outcome and logs it unless the
 * LUT was applied. The first failing check decides the outcome, so one run reports one reason even
 * if several inputs are bad.
 */
#include "HalideLUTWithIntensityOp.h"

#include "ColorLutTransform.h"
#include "CubeLUT.h"
#include "LogToConsole.h"
#include "RenderOpDescription.h"
#include "RenderOpType.h"

namespace
{
// Applied and NotComputed share the empty default text; finish() asks for a text only when the LUT
// was skipped.
char const* outcomeText(HalideLUTWithIntensityOp::Outcome outcome)
{
    using Outcome = HalideLUTWithIntensityOp::Outcome;
    switch (outcome)
    {
    case Outcome::WrongInputCount:
        return "wrong number of inputs";
    case Outcome::NoImage:
        return "no image";
    case Outcome::NoLut:
        return "no LUT";
    case Outcome::BadIntensity:
        return "intensity is not a number";
    case Outcome::BadInterpolation:
        return "interpolation is not a number";
    case Outcome::LutRefused:
        return "LUT of unsupported shape";
    case Outcome::ImageNotSupported:
        return "image is not a float grey or RGB image";
    default:
        return "";
    }
}
}  // namespace

HalideLUTWithIntensityOp::HalideLUTWithIntensityOp() : HalideRenderOp(RenderOpType::LUTWithIntensity) {}

std::shared_ptr<IRenderOp> HalideLUTWithIntensityOp::createInstance() const
{
    return std::make_shared<HalideLUTWithIntensityOp>();
}

// Users cannot see a skipped LUT in the image, so every skip is recorded in
// the outcome and logged.
void HalideLUTWithIntensityOp::finish(Outcome result)
{
    lastOutcome = result;
    if (result != Outcome::Applied)
        LogToConsole(QStringLiteral("LUTWithIntensity skipped: %1").arg(QLatin1String(outcomeText(result))));
}

void HalideLUTWithIntensityOp::compute()
{
    evaluated = false;

    // The expected count comes from the description table, which lists four inputs for this type.
    // Setting only input 3 also makes four entries, so that passes here and ends below as NoImage,
    // because input 0 has no source.
    auto const description = renderOpDescriptions.constFind(typeId);
    if (description == renderOpDescriptions.constEnd() || inputs.size() != description->inputs.size())
        return finish(Outcome::WrongInputCount);

    BFImageBufferPtr const image = inputValue(0).value<BFImageBufferPtr>();
    if (!image)
        return finish(Outcome::NoImage);

    CubeLUTPtr const lut = inputValue(1).value<CubeLUTPtr>();
    if (!lut)
        return finish(Outcome::NoLut);

    ValueNode const intensityValue = inputValue(2);
    if (!intensityValue.canConvert(QMetaType::Float))
        return finish(Outcome::BadIntensity);
    float const intensity = intensityValue.toFloat();

    ValueNode const interpolationValue = inputValue(3);
    if (!interpolationValue.canConvert(QMetaType::Int))
        return finish(Outcome::BadInterpolation);
    int const interpolation = interpolationValue.toInt();

    // From here on outputs[0] holds the image, so a refused LUT or an unsupported image still
    // leaves the unchanged picture there. The checks above return before outputs is touched.
    auto published = std::make_shared<ValueNode>(QVariant::fromValue(image));
    if (outputs.isEmpty())
        outputs.append(published);
    else
        outputs[0] = published;

    ColorLutTransform transform;
    if (!transform.loadFromCubeLUT(*lut))
        return finish(Outcome::LutRefused);
    transform.setIntensity(intensity);
    transform.setInterpolation(interpolation);
    // The image is tested as both source and destination because apply() below works in place.
    if (!ColorLutTransform::acceptsBuffers(*image, *image))
    {
        // Of the skips, this is the one that sets evaluated here: the unchanged image counts as
        // the result.
        finish(Outcome::ImageNotSupported);
        evaluated = true;
        return;
    }
    transform.apply(*image, *image);
    finish(Outcome::Applied);
    evaluated = true;
}
