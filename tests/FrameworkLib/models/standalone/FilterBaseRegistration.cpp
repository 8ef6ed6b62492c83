// Which base parameters a filter registers follows its answers: the output
// intensity only with new layers. Its own program: the registry only ever
// grows, so a key left out is seen only in a fresh process.
#include "Filter.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "StubFilter.h"

#include <gtest/gtest.h>

namespace {

class AnsweringFilter : public StubFilter
{
public:
    AnsweringFilter(int newLayer, int outputIntensity) : newLayer(newLayer), outputIntensity(outputIntensity) {}

    void InitializeParameters() override { registerBaseParameters(); }
    QString FilterName() const override { return QStringLiteral("Answering"); }
    int NewLayerOption(int, const MediaParams &) const override { return newLayer; }
    int OutputIntensityOption() const override { return outputIntensity; }

private:
    int newLayer;
    int outputIntensity;
};

TEST(FilterBaseRegistration, OutputIntensityOnlyWithNewLayers)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    const int intensity = fourCharCode("Intn");
    struct Case
    {
        int newLayer;
        int outputIntensity;
        bool registered;
    };
    // In this order: each registration only adds to the one before.
    for (const Case &c : { Case{ 0, 1, false }, Case{ 4, 0, false }, Case{ 4, 1, true } }) {
        AnsweringFilter filter(c.newLayer, c.outputIntensity);
        filter.InitializeParameters();
        EXPECT_EQ(registry.contains(intensity), c.registered) << c.newLayer << " " << c.outputIntensity;
    }
    EXPECT_EQ(registry.defaultValue(intensity), QVariant(100));
    EXPECT_EQ(registry.parameterName(intensity), QStringLiteral("Output Intensity"));
    EXPECT_TRUE(registry.isPersistent(intensity));
}

} // namespace
