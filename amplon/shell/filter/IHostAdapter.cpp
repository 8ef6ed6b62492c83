#include "IHostAdapter.h"

#include <QApplication>
#include <QColorDialog>

namespace amplon {

IHostAdapter::~IHostAdapter()
{
    // Refuses the calls of jobs that come later. A call under way here would
    // reach a half-destroyed adapter: an adapter that corrects on any thread
    // closes the gate first in its own teardown.
    closeCallGate();
}

int IHostAdapter::pickColor(int& space, HostColour& colour)
{
    QColor start;
    int16_t const* c = colour.components;
    if (c[0] >= 0 && c[0] < 256 && c[1] >= 0 && c[1] < 256 && c[2] >= 0 && c[2] < 256)
        start = QColor::fromRgba64(uint16_t(c[0] * 257), uint16_t(c[1] * 257), uint16_t(c[2] * 257));
    QColor const chosen = QColorDialog::getColor(start, QApplication::activeWindow(), QString());
    if (!chosen.isValid())
        return 1;
    space = 0;
    colour.components[0] = int16_t(chosen.red());
    colour.components[1] = int16_t(chosen.green());
    colour.components[2] = int16_t(chosen.blue());
    return 0;
}

std::shared_ptr<DisplayCorrection const> IHostAdapter::displayCorrection(Vector2<int>)
{
    return nullptr;
}

} // namespace amplon
