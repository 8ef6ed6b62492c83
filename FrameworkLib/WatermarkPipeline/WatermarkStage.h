#pragma once

#include "ColorManager.h"
#include "LayerComposition.h"
#include "RenderStage.h"
#include "WatermarkItemSettings.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

class WatermarkPipeline;

// The only stage of WatermarkPipeline: turns every watermark item into one
// overlay layer, lays the layers out once for the whole render area, then
// composites them strip by strip in a float ProPhoto copy of each area the
// layers change and writes the strips as 16-bit ProPhoto into the run's output.
class WatermarkStage : public RenderStage
{
public:
    explicit WatermarkStage(WatermarkPipeline* pipeline);
    ~WatermarkStage() override;

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;

    // The folder image items are looked up in, by file name: the user
    // product folder's "WatermarkPreset" unless set (tests, a moved folder).
    static void setImageFolder(const QString& folder);
    static QString imageFolder();
    // The file an image item draws: its file name inside the image folder;
    // empty when there is no such readable file.
    static QString resolveImage(const QString& image);
    // The text a text or metadata item draws; never empty (a blank is one space).
    static QString itemText(const WatermarkItemSettings& item, const QMap<int, QVariant>* metadata);
    // The family itself when the font database knows it, else the
    // application font's family, so that a preset from another machine
    // still draws its text.
    static QString usableFontFamily(const QString& family);
    // The layer path of the placeholder of an image item without an image.
    static const QString& placeholderPath();

    class ThisTask;

    LayerComposition composition;
    // Input to float ProPhoto, for the pixels the layers cover.
    ColorManager::ColorTransformPtr workingTransform;
    // Input straight to the 16-bit ProPhoto output, for all other pixels.
    ColorManager::ColorTransformPtr outputTransform;
    // Whether the input has the output's form, so that the pixels away from
    // the layers are copied rather than converted.
    bool inputIsOutputForm = false;
    // A part of the render area the layers can change, with the layers
    // (indices, in drawing order) that reach it. Patches never overlap, so a
    // text and a logo in opposite corners each get a working copy of their
    // own corner only, not of the box spanning both.
    struct Patch
    {
        IntRect area;
        std::vector<int> layers;
    };
    std::vector<Patch> patches;

    // The patches of the given layer footprints (empty ones change nothing):
    // overlapping footprints share one patch, their layers kept in order.
    static std::vector<Patch> patchesOf(const std::vector<IntRect>& footprints);

private:
    // What the prepared layers depend on: the items with their texts and
    // image files, the render area, the interactive flag and the channels.
    QString preparedKey(int channels) const;
    void addLayer(const WatermarkItemSettings& item, const ColorManager::ColorTransformPtr& textTransform);
};
