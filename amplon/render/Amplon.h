#pragma once

#include "AmplonRenderPipeline.h"
#include "Filter.h"

namespace amplon {

// The enlargement filter: its 28 parameters, the output size and area, the
// product texts, the conversion of the previous version's settings, and its
// two pipelines (8-bit and 16-bit samples).
class Amplon : public Filter
{
public:
    Amplon();
    ~Amplon() override;

    int Answer(int slot) const override;
    void setDefaultParameters(FilterParameters& parameters) const override;
    // The whole output, whatever is asked: the area grown by 1,000,000 on
    // every side, which the driver clips to the output.
    void requiredInputArea(IntRect const& area, FilterParameters const& parameters, IntRect& out) const override;
    void outputSize(int mode, FilterParameters const& parameters, Vector2<int> const& sourceSize,
                    Vector2<int>& out) const override;
    QString fullProductName() const override;
    void registerParameters() override;
    QString filterName() const override;
    RenderPipeline<unsigned char>* pipeline() override { return &eightBitPipeline; }
    RenderPipeline<unsigned short>* pipeline16() override { return &sixteenBitPipeline; }
    // The base reader, then the previous major version's values converted.
    bool readSettingsText(QString const& text, FilterParameters& parameters, QString& errors) override;
    // The same folder whatever the folder name.
    QString previousVersionFolder(QString const& folderName) const override;

    AmplonRenderPipeline<unsigned char> eightBitPipeline;
    AmplonRenderPipeline<unsigned short> sixteenBitPipeline;
};

} // namespace amplon
