#pragma once

#include <QDialog>
#include <QPointer>

// A floating window into which the tone curve control moves its curve
// editor, to edit the curve larger than in the side panel. It borrows the
// editor while open and hands it back with takeEditor(). Its geometry is kept
// between runs (checked against the screens there are).
class ToneCurveDialog : public QDialog
{
    Q_OBJECT

public:
    ToneCurveDialog(QWidget* editor, QWidget* parent = nullptr);
    ~ToneCurveDialog() override;

    // The editor, now without a parent; the dialog forgets it.
    QWidget* takeEditor();
    QWidget* editor() const { return editor_; }

    // The first descendant of the editor that is a curve canvas; null when
    // there is none.
    static QWidget* curveCanvas(QWidget* editor);

private:
    void restoreSavedGeometry();

    QPointer<QWidget> editor_;
};
