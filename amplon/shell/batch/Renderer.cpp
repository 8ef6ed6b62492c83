#include "Renderer.h"

#include <stdexcept>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "RenderDelegate.h"
#include "RenderJob.h"
#include "SourceLimit.h"

namespace amplon {

namespace {

// Ends the batch on every way out of a run, exceptions included, so that
// the delegate's progress window and temporary files go.
class EndOfBatch
{
public:
    EndOfBatch(RenderDelegate& d, QString& e) : delegate(d), errors(e) {}
    ~EndOfBatch()
    {
        try
        {
            delegate.EndBatch(errors);
        }
        catch (...)
        {
        }
    }

private:
    RenderDelegate& delegate;
    QString& errors;
};

} // namespace

int Renderer::renderToDisk(RenderDelegate& delegate, QList<int> const& ids)
{
    return renderBatch(delegate, ids, false);
}

int Renderer::renderToHost(RenderDelegate& delegate, QList<int> const& ids)
{
    return renderBatch(delegate, ids, true);
}

int Renderer::renderBatch(RenderDelegate& delegate, QList<int> const& ids, bool fromHost)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->hostAdapter || !general->filter)
        return -1;
    IHostAdapter& adapter = *general->hostAdapter;
    // A filter of the run's own: the dialog's stays as the user edits it
    // while the run renders (the upload renders with the dialog open).
    std::shared_ptr<Filter> const filter = makeFilter(general->filter->filterName());
    if (!filter)
        return -1;
    QStringList paths;
    for (int id : ids)
        paths.append(adapter.imageName(id));
    if (!delegate.BeginBatch(paths))
        return -1;
    QString errors;
    EndOfBatch const ending(delegate, errors);
    int result = -1;
    for (int index = 0; index < ids.size(); ++index)
    {
        int const id = ids[index];
        FilterParameters parameters = adapter.imageParameters(id);
        if (parameters.isEmpty())
            parameters = general->currentParameters;
        delegate.BeginImage(index, paths[index], parameters);
        RenderJob job;
        job.filter = filter;
        job.delegate = &delegate;
        job.multiThreaded = true;
        job.scale = 1.0;
        job.mode = 0;
        job.randomSeed = adapter.imageProperty(id);
        job.maskFromTransparency = adapter.maskFromLayerTransparency();
        job.batchCapable = adapter.isBatchCapable();
        std::shared_ptr<BFImageBuffer> rendered;
        if (fromHost)
        {
            job.host = &adapter;
            job.pixelOrganization = adapter.inputPixelOrganization();
            IntRect const layer = adapter.layerArea();
            IntRect const selection = adapter.selectionBounds().Intersection(layer);
            job.sourceArea = layer;
            // The mask is read over the selection's bounds only.
            job.renderArea = selection.IsEmpty() ? layer : selection;
            job.wholeSourceArea = adapter.documentArea();
            job.parameters = parameters;
        }
        else
        {
            PixelOrganization organization;
            IntRect layer, document, selection;
            std::shared_ptr<BFImageBuffer> source =
                delegate.LoadInputImage(errors, organization, layer, document, selection);
            if (!source)
            {
                // Not rendered and not done: the delegate said why. A
                // failure of its own, never the last image's result.
                result = -1;
                continue;
            }
            try
            {
                // Scaling and the output may want more memory than there is.
                // A host that holds the pixels fills the working source once,
                // at its size; the delegate only described it.
                bool const hostPixels = adapter.hasWholeSource(id);
                IntRect const loaded = source->area;
                source = hostPixels ? SourceLimit::sized(source, delegate.LongestSideLimit())
                                    : SourceLimit::applied(source, delegate.LongestSideLimit());
                if (hostPixels && adapter.readWholeSource(id, *source) != 0)
                {
                    errors += tr("The host's image could not be read.\n");
                    result = -1;
                    delegate.FinishImage(nullptr, result, errors);
                    continue;
                }
                job.source = source;
                job.pixelOrganization = organization;
                // The delegate's selection and document, where they lie over
                // the working source.
                job.sourceArea = source->area;
                IntRect const selected =
                    SourceLimit::onWorkingSource(selection, loaded, source->area).Intersection(source->area);
                job.renderArea = selected.IsEmpty() ? source->area : selected;
                job.wholeSourceArea = SourceLimit::onWorkingSource(document, loaded, source->area);
                // A crop is enlarged to the chosen size, not the whole image.
                job.parameters = general->sizeChoice.Applied(parameters, source->area.Size());
                Vector2<int> size;
                filter->outputSize(0, job.parameters, source->area.Size(), size);
                // Refused before it renders when it could not be kept.
                if (!delegate.AcceptsResult(size, *source, errors))
                {
                    result = -1;
                    delegate.FinishImage(nullptr, result, errors);
                    continue;
                }
                job.rowSink = delegate.StreamedOutput(size);
                if (!job.rowSink && !delegate.SaveProblem().isEmpty())
                {
                    // Rendered, it could not be saved either.
                    result = -1;
                    delegate.FinishImage(nullptr, result, errors);
                    continue;
                }
                if (!job.rowSink)
                {
                    rendered = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, size.x, size.y),
                                                               source->bytesPerSample);
                    job.outputBuffer = rendered;
                }
            }
            catch (std::runtime_error const&)
            {
                // A source it cannot work from: this image fails.
                result = -1;
                delegate.FinishImage(nullptr, result, errors);
                continue;
            }
            catch (std::exception const&)
            {
                delegate.FinishImage(nullptr, -108, errors);
                result = -108;
                continue;
            }
        }
        result = job.Render().code;
        // Stopped once its last rows were in, a result for a file is not kept
        // either.
        if (result == 0 && !fromHost && delegate.AbortRequested())
            result = 1;
        // What the host is asked to store next is what was rendered; a run
        // to disk (the upload renders on a worker while the window goes on)
        // leaves the filter the dialog edits as it is.
        if (result == 0 && fromHost)
            general->filter->parameters = job.parameters;
        job.source.reset();
        job.outputBuffer.reset();
        job.rowSink.reset();
        delegate.FinishImage(std::move(rendered), result, errors);
        if (result == 1)
            break;
    }
    return result;
}

} // namespace amplon
