/*
 * Holds the factory slot that a preview provider fills, and the fallbacks for a pane's optional
 * controls: each logs a warning and changes nothing.
 */
#include "PreviewPane.h"

#include <QtGlobal>

namespace amplon {

PreviewPane::Factory& PreviewPane::factory()
{
    // Built at the first call, so assigning it during static initialisation works too. It starts
    // empty, and calling an empty std::function throws.
    static Factory made;
    return made;
}

} // namespace amplon

namespace amplon {

void PreviewPane::zoomIn()
{
    qWarning("This preview has no zoom steps; Zoom In does nothing.");
}

void PreviewPane::zoomOut()
{
    qWarning("This preview has no zoom steps; Zoom Out does nothing.");
}

void PreviewPane::setSplitMode(int)
{
    qWarning("This preview cannot split the original and the result; the split mode is not shown.");
}

void PreviewPane::setShowOriginal(bool)
{
    qWarning("This preview cannot show the original; \"Before\" does nothing.");
}

void PreviewPane::setContextMenu(QMenu*)
{
    qWarning("This preview has no context menu; the zoom entries are only in the tool bar.");
}

} // namespace amplon
