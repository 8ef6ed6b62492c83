#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

#include "IntRect.h"
#include "FilterParameters.h"
#include "RenderPipeline.h"
#include "Vector2.h"

namespace amplon {

// The base of the enlargement application's filters: the filter's parameter
// map, its queries with the base answers, output size and area, product
// texts, parameter registration, its two pipelines and the settings reader.
class Filter
{
public:
    Filter() = default;
    Filter(Filter const&) = delete;
    Filter& operator=(Filter const&) = delete;
    virtual ~Filter() = default;

    // The framework's plain queries by their slot (2 .. 15, 18 and 30); the
    // base answers are false, false, true, false, true, true, true, false,
    // false, true, 3, 0, false, false for 2 .. 15, false for 18 and 30, and
    // 0 for any other slot.
    virtual int Answer(int slot) const;
    // How the host may take the result on a new layer: 0 not at all
    // (slot 13).
    int newLayerMode() const { return Answer(13); }
    // Whether the new layer's output intensity is offered (slot 14).
    bool supportsOutputIntensity() const { return Answer(14) != 0; }
    // 3 when the preview fits a newly shown image into its view (slot 12).
    int initialZoomMode() const { return Answer(12); }
    // Whether a render reads the whole source layer, not only the area it
    // draws (slot 18).
    bool readsWholeSource() const { return Answer(18) != 0; }
    // Whether the filter has controls drawn over the preview, and so the
    // window an in-preview tool (slot 30).
    bool hasInPreviewTool() const { return Answer(30) != 0; }

    // Sets every registered parameter's default into parameters.
    virtual void setDefaultParameters(FilterParameters& parameters) const;
    virtual void requiredInputArea(IntRect const& area, FilterParameters const& parameters, IntRect& out) const;
    virtual void outputSize(int mode, FilterParameters const& parameters, Vector2<int> const& sourceSize,
                            Vector2<int>& out) const;
    virtual QString fullProductName() const = 0;
    // "%1 - %2" of the layer name ("NLfn") and the setting name ("SEna") of
    // the current parameter set, which the caller (the general filter) holds.
    virtual QString newLayerName(FilterParameters const& current) const;
    virtual void registerParameters() = 0;
    virtual QString filterName() const = 0;
    virtual RenderPipeline<unsigned char>* pipeline() = 0;
    virtual RenderPipeline<unsigned short>* pipeline16() = 0;
    // Parses a settings text into parameters by the registry's value types;
    // false when it is no settings text of this filter. Messages go to errors.
    virtual bool readSettingsText(QString const& text, FilterParameters& parameters, QString& errors);
    // Brings a setting imported from the previous version up to date; the
    // reader has converted what it knows already, so nothing is left here.
    virtual void upgradeImportedSettings(FilterParameters& parameters, QString const& folderName);
    // Where the previous major version kept the settings of folderName.
    virtual QString previousVersionFolder(QString const& folderName) const = 0;
    virtual QStringList settingsFolderNames() const { return QStringList{filterName()}; }

    // A render of this filter's pipelines is running: they and the analysis
    // they keep serve one render at a time.
    bool TryBeginRender() { return !rendering.exchange(true); }
    void EndRender() { rendering.store(false); }
    bool Rendering() const { return rendering.load(); }

    FilterParameters parameters;
    int factoryValue = 0;

protected:
    // The framework's own parameters: new layer (and its intensity, where
    // the filter offers them), layer name, setting texts and multi-language
    // maps, filter mode and the crop edges.
    void registerCommonParameters() const;

private:
    std::atomic<bool> rendering{false};
};

} // namespace amplon
