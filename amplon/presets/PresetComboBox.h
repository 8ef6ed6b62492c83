#pragma once

#include <QComboBox>

class QMenu;

namespace amplon {

// The preset box's combo box: one item, the current preset's name; its
// popup is the preset menu, opened under the box.
class PresetComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override;
    void hidePopup() override {}

    QMenu* menu = nullptr;
};

} // namespace amplon
