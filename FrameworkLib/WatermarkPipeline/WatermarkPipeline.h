#pragma once

#include "RenderPipeline.h"
#include "WatermarkItemSettings.h"

#include <QList>
#include <QMap>
#include <QVariant>

#include <memory>

class ProgressAbortDelegate;

// The pipeline that draws watermark items onto a finished render: one
// WatermarkStage writing straight into the run's output. The items and the
// metadata map belong to the caller for the duration of the run.
class WatermarkPipeline : public RenderPipeline
{
public:
    WatermarkPipeline(const QList<WatermarkItemSettings>& items, const QMap<int, QVariant>* metadata,
                      std::shared_ptr<ProgressAbortDelegate> abort, bool interactive);
    ~WatermarkPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;

    const QList<WatermarkItemSettings>& items;
    const QMap<int, QVariant>* metadata;
    // The rectangle sizes and anchors refer to.
    IntRect renderArea;
    // Image layers are read with this delegate's abort.
    std::shared_ptr<ProgressAbortDelegate> abort;
    // Editor and preview renders show a placeholder for an image item
    // without an image; export and print renders leave such an item out.
    bool interactive = false;
    // Image items left out for want of a file; the caller reports them once.
    int skippedImageItems = 0;
};
