#pragma once

#include "ColorManager.h"
#include "MatrixShaperDescription.h"
#include "MatrixShaperRows.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

// One Little CMS transform between two pixel formats, with the formats it
// was made for and, for a plain matrix-shaper transform (curves, 3x3 matrix,
// curves), its description for the conversion engine. Immutable once made,
// so several threads may run it at once.
class ColorManager::ColorTransformWrapper
{
public:
    struct Format
    {
        int bytesPerSample = 2;
        int maxValue = 32768;
        bool hasAlpha = false;
        // Samples go through float rows: a 16-bit maximum Little CMS has no
        // format for (the transform itself is float to float).
        bool staged = false;
    };

    // Takes over the handle (not null). Keeps both profiles alive, since the
    // description may be made from them.
    ColorTransformWrapper(void* handle, ColorProfilePtr source, ColorProfilePtr destination,
                          Format sourceFormat, Format destinationFormat, int colorModel);
    ~ColorTransformWrapper();

    ColorTransformWrapper(const ColorTransformWrapper&) = delete;
    ColorTransformWrapper& operator=(const ColorTransformWrapper&) = delete;

    void* handle() const { return m_handle; }
    const ColorProfilePtr& source() const { return m_source; }
    const ColorProfilePtr& destination() const { return m_destination; }
    const Format& sourceFormat() const { return m_sourceFormat; }
    const Format& destinationFormat() const { return m_destinationFormat; }
    int colorModel() const { return m_colorModel; }
    // Colour samples per pixel on either side: 3 for RGB, 1 for Gray.
    int colorChannels() const { return m_colorModel == 4 ? 1 : 3; }

    bool isMatrixShaper() const { return m_isMatrixShaper; }
    // Made without a profile on one side: only the sample format changes.
    bool changesFormatOnly() const;
    int sourceColorSpace() const { return m_description.sourceColorSpace; }
    int destinationColorSpace() const { return m_description.destinationColorSpace; }
    // Its tables are sampled on first use: only 8-bit results run through them.
    const MatrixShaperDescription& description() const;

    // Runs the transform on `count` packed pixels of the two formats.
    void run(const void* source, void* destination, int count) const;
    // A float-to-float form of the same transform (taken over), which whole
    // images of 16-bit samples run through.
    void setFloatHandle(void* handle);
    bool convertsThroughFloats() const { return m_sourceFormat.staged || m_floatHandle; }
    // Packed float pixels 0..1 with the formats' alpha flags.
    void runFloat(const float* source, float* destination, int count) const;
    // The float form from tables, made on first use; null unless the
    // transform converts through floats between two RGB matrix-shaper
    // profiles.
    const MatrixShaperRows* floatRows() const;
    // floatRows()'s source curves at every code of an 8- or 16-bit source
    // format, made on first use; null for other sources or without rows.
    const MatrixShaperRows::Codes* decodedCodes() const;

private:
    // The description from both profiles' colorant and tone-curve tags, when
    // both are RGB matrix-shaper profiles, but for its tables.
    void describe();
    void sampleTables() const;
    void makeFloatRows() const;

    void* m_handle;
    void* m_floatHandle = nullptr;
    ColorProfilePtr m_source;
    ColorProfilePtr m_destination;
    Format m_sourceFormat;
    Format m_destinationFormat;
    int m_colorModel;

    bool m_isMatrixShaper = false;
    // The source's curves (the profile's) and the destination's reversed
    // (owned), which the tables sample.
    std::array<const void*, 3> m_decodeCurves{};
    std::array<void*, 3> m_reversedCurves{};
    mutable std::once_flag m_tablesMade;
    mutable MatrixShaperDescription m_description;
    mutable std::array<std::vector<uint16_t>, 3> m_inputTables;
    mutable std::array<std::vector<uint16_t>, 3> m_outputTables;
    mutable std::array<std::vector<float>, 3> m_inputFloat;
    mutable std::array<std::vector<float>, 3> m_outputFloat;
    std::array<double, 9> m_matrix{};
    mutable std::once_flag m_floatRowsMade;
    mutable std::unique_ptr<MatrixShaperRows> m_floatRows;
    mutable std::once_flag m_codesMade;
    mutable std::unique_ptr<MatrixShaperRows::Codes> m_codes;
};
