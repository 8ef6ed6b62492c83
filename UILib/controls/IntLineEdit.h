#pragma once

#include <QLineEdit>

// A number field whose Ctrl+Z and Ctrl+Y reach the panel around it (the
// edit's undo) instead of the field's own text undo.
class IntLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit IntLineEdit(QWidget* parent = nullptr);

    // Sends a first Ctrl+Y or Ctrl+Z press to the widget's grandparent; true
    // when it did.
    static bool forwardUndoKeys(QWidget* widget, QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
