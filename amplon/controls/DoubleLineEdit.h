#pragma once

#include "IntLineEdit.h"

namespace amplon {

// The decimal field's text: the same undo keys as the integer one.
class DoubleLineEdit : public IntLineEdit
{
public:
    using IntLineEdit::IntLineEdit;
};

} // namespace amplon
