#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "FilterParameters.h"
#include "OutputRowSink.h"
#include "PixelOrganization.h"
#include "BatchProgress.h"

namespace amplon {

// What a batch of renders asks of its caller: where inputs come from and
// where results go, with progress and abort. The error text belongs to the
// batch; delegates append to it.
class RenderDelegate : public BatchProgress
{
public:
    virtual bool BeginBatch(QStringList const& paths) = 0;
    virtual void BeginImage(int index, QString const& path, FilterParameters const& settings) = 0;
    virtual std::shared_ptr<BFImageBuffer> LoadInputImage(QString& errors, PixelOrganization& organization,
                                                          IntRect& layer, IntRect& document, IntRect& selection) = 0;
    // The longest side the input is scaled down to first; 0 or less: none.
    virtual int LongestSideLimit() { return 0; }
    // Whether a result of size, enlarged from source, can be made and kept,
    // asked before anything renders; false, the reason added to errors,
    // when it cannot (its file's format or the machine's memory cannot hold
    // it): the image then fails without rendering.
    virtual bool AcceptsResult(Vector2<int>, BFImageBuffer const&, QString&) { return true; }
    // Where the rows of a result of size go while it renders, for a result
    // written out as it is finished; FinishImage then gets no pixels. None:
    // the result comes whole to FinishImage.
    virtual std::shared_ptr<OutputRowSink> StreamedOutput(Vector2<int>) { return nullptr; }
    // Why the result StreamedOutput was asked for cannot be saved, found
    // before it renders: the image then fails without rendering. Empty
    // when nothing is known against it.
    virtual QString SaveProblem() const { return QString(); }
    virtual void FinishImage(std::shared_ptr<BFImageBuffer> rendered, int result, QString& errors) = 0;
    virtual void EndBatch(QString const& errors) = 0;
    virtual QString OutputPath(QString const& inputPath) = 0;
};

} // namespace amplon
