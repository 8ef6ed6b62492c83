#pragma once

#include <QDialog>
#include <QPointer>

class ColorEditorWidget;

// The colour editor in a window of its own: it borrows the editor widget
// and hands it back without parent when it goes. Its place and size are
// kept under "ColorEditorDialog/geometry".
class ColorEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColorEditorDialog(ColorEditorWidget* editor, QWidget* parent = nullptr);
    ~ColorEditorDialog() override;

    ColorEditorWidget* editor() const { return editor_; }

private:
    QPointer<ColorEditorWidget> editor_;
};
