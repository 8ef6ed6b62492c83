#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "CreateFilter.h"

namespace amplon {

class RenderDelegate;

// Renders a batch of the host adapter's images one after another with the
// current filter, through a delegate that supplies inputs and takes results.
class Renderer : public QObject
{
public:
    // Images read by the delegate (standalone files, the upload). Each run
    // renders with a new filter of its own. An image that does
    // not load gets no FinishImage and counts as a failure (-1). Returns the last image's result;
    // -1 when the delegate refuses the batch or nothing was rendered.
    int renderToDisk(RenderDelegate& delegate, QList<int> const& ids);
    // The plug-in host's images, read through the adapter.
    int renderToHost(RenderDelegate& delegate, QList<int> const& ids);

    // Makes the run's filter from the dialog's filter name.
    std::function<std::shared_ptr<Filter>(QString const&)> makeFilter = CreateFilter;

private:
    int renderBatch(RenderDelegate& delegate, QList<int> const& ids, bool fromHost);
};

} // namespace amplon
