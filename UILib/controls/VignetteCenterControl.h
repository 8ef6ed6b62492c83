#pragma once

#include "ParameterControl.h"

class CenterPickButton;
class EditWindowServices;
class QLabel;

// The vignette's centre: two fractions of the image's width and height,
// stored as the text "x y", with the button that picks it in the preview.
// A pushed value of another number of parts shows the middle; a part that
// is no number counts as 0.
class VignetteCenterControl : public ParameterControl
{
    Q_OBJECT

public:
    // labelWidth: the label's fixed width, or 0 for its own.
    VignetteCenterControl(int key, EditWindowServices* window, const QString& label, const QString& toolTip,
                          int labelWidth, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return { key_ }; }
    float centerX() const { return x_; }
    float centerY() const { return y_; }
    CenterPickButton* pickButton() const { return button_; }
    // A point picked in the preview: shown, reported and an undo step.
    void setCenter(float x, float y);
    // The text of a point: each fraction in the shortest form of six
    // significant digits ("0.166667", "1e-05").
    static QString pointText(double x, double y);

public slots:
    // The point of the image under a global position; the middle where no
    // image is. commit: the end of a pick, with an undo step.
    void setPosition(const QPoint& globalPos, bool commit);
    void setDefaultPosition(bool commit);
    // Keeps the current edit's value of the key, and gives it back without
    // an undo step.
    void saveLastValue();
    void restoreLastValue();
    void onChangeShowOriginal(bool show);

signals:
    void pickingCenterChanged(bool pickingCenter);
    void AddUndoStep(QVariant description);
    void ChangeShowOriginal(bool show);
    void hoverEnterCenterControl();
    void hoverLeaveCenterControl();

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    EditWindowServices* window_;
    int key_;
    float x_ = 0.5f;
    float y_ = 0.5f;
    CenterPickButton* button_;
    QString lastValue_;
};
