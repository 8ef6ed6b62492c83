#pragma once

#include "ComboBox.h"

namespace amplon {

// The resolution presets, with the sanitised index of its base.
class ResolutionComboBox : public ComboBox
{
    Q_OBJECT

public:
    using ComboBox::ComboBox;
};

} // namespace amplon
