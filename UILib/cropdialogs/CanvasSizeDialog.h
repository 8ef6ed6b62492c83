#pragma once

#include "TransformParameters.h"

#include <QDialog>
#include <QSize>

class AspectRatioPresetManager;
class Picklist;
class QAction;
class QLabel;
class QSpinBox;
class QToolButton;

// "Canvas Size": the output canvas of an image in pixels, kept in proportion
// by an aspect ratio from the presets, with a switch between portrait and
// landscape. Works on its own copy of the transform; the caller takes the
// copy's size and ratio when the dialog is accepted.
class CanvasSizeDialog : public QDialog
{
    Q_OBJECT

public:
    CanvasSizeDialog(AspectRatioPresetManager* presets, const TransformParameters& parameters, int orientation,
                     const QSize& imageSize, QWidget* parent = nullptr);
    ~CanvasSizeDialog() override;

    // The working copy and the dialog's result.
    TransformParameters parameters;

    QSpinBox* widthSpinBox() const { return width_; }
    QSpinBox* heightSpinBox() const { return height_; }
    Picklist* aspectRatioPicklist() const { return picklist_; }
    QToolButton* transposeButton() const { return transpose_; }

    // The canvas of the current size that a ratio gives: the same area, in
    // the current size's orientation, fitted into the image.
    static QSize sizeForRatio(const QSize& current, QSize& ratio, const QSize& image);
    // The canvas turned a quarter, fitted into the image; the unset size
    // (-1, -1) when that is the whole image.
    static QSize transposedSize(const QSize& current, const QSize& image);

protected slots:
    void applyAspectRatio(QAction* action);
    void onWidthSpinBoxChanged();
    void onHeightSpinBoxChanged();
    void onTranspose();

private:
    void showCanvas();
    QSize canvas() const;
    void storeDerived(QSize size, QSpinBox* derived);

    AspectRatioPresetManager* presets_;
    int orientation_;
    QSize imageSize_;
    bool updating_ = false;
    Picklist* picklist_;
    QToolButton* transpose_;
    QSpinBox* width_;
    QSpinBox* height_;
};
