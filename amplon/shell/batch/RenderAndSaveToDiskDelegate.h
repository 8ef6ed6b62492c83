#pragma once

#include <functional>
#include <memory>

#include "RenderDelegate.h"

namespace amplon {

class ImageIO;
class StreamedImageFile;

// Renders read from files and saved beside them: each result goes next to
// its input under the name suffix, or over the input when the suffix is
// empty (a choice the user confirmed). A result never replaces another
// existing file: the name gets " (2)", " (3)" ... instead. A folder that
// cannot take the result is found before the image is read or rendered.
// Load and save failures are collected and shown together at the end; a
// failed render saves nothing and adds nothing.
class RenderAndSaveToDiskDelegate : public RenderDelegate
{
public:
    // jpegQuality on libjpeg's scale 1 .. 100.
    RenderAndSaveToDiskDelegate(BatchProgress* progress, QString outputFolder, QString nameSuffix,
                                int jpegQuality = 90);
    ~RenderAndSaveToDiskDelegate() override;

    bool AbortRequested() override;
    void UpdateProgress(double fraction) override;
    void UpdateOverallProgress(double fraction) override;
    bool BeginBatch(QStringList const& paths) override;
    void BeginImage(int index, QString const& path, FilterParameters const& settings) override;
    std::shared_ptr<BFImageBuffer> LoadInputImage(QString& errors, PixelOrganization& organization, IntRect& layer,
                                                  IntRect& document, IntRect& selection) override;
    // Refused, and named in the report: a result its file's format cannot
    // hold (a JPEG side above 65,500 pixels, a TIFF above 4 GB), or whose
    // render needs more memory than is available.
    bool AcceptsResult(Vector2<int> size, BFImageBuffer const& source, QString& errors) override;
    // The result is written while it renders, into a new file that takes
    // its name (or the original's) once whole. A disk without room for the
    // whole file (a TIFF's exact size, the most a JPEG can take) is a save
    // problem found before the render.
    std::shared_ptr<OutputRowSink> StreamedOutput(Vector2<int> size) override;
    QString SaveProblem() const override { return saveProblem; }
    void FinishImage(std::shared_ptr<BFImageBuffer> rendered, int result, QString& errors) override;
    void EndBatch(QString const& errors) override;
    // Folder (the input's own when empty) + the name up to its first dot +
    // suffix + "." + all after that dot: photo.final.tif gives
    // photo_big.final.tif.
    QString OutputPath(QString const& inputPath) override;
    // "not enough memory for an enlargement of W x H pixels: ...", for a
    // render that needs more than is available.
    static QString MemoryProblem(Vector2<int> size, Vector2<int> source, int channels, int bytesPerSample);

    int doneCount = 0;
    int imageCount = 0;
    // Files written in this batch.
    int savedCount = 0;
    // Where the last result was saved.
    QString outputPath;

protected:
    // Runs save, a write of the result to outputPath (false: not kept, as
    // the user asked), and notes its failure in errors.
    void Save(std::function<bool()> const& save, QString& errors);

    BatchProgress* progress;
    QString outputFolder;
    QString nameSuffix;
    int quality;
    QString inputPath;
    // Why the result's file could not be opened, until FinishImage.
    QString saveProblem;
    int imageIndex = 0;
    std::shared_ptr<ImageIO> imageIO;
    // The current image's file while its rows are written.
    std::shared_ptr<StreamedImageFile> streamed;
    FilterParameters parameters;
};

} // namespace amplon
