/*
 * Runs the preset menu under the box until it closes.
 */
#include "PresetComboBox.h"

#include <QMenu>

namespace amplon {

void PresetComboBox::showPopup()
{
    if (menu)
        menu->exec(mapToGlobal(QPoint(0, height())));
}

} // namespace amplon
