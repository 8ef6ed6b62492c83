#pragma once

#include <QLineEdit>

namespace amplon {

// A spin box's text field that leaves Ctrl+Z and Ctrl+Y to the window's
// undo instead of its own text undo: they go to the control holding the
// spin box.
class IntLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace amplon
