#pragma once

#include <QDialog>
#include <QSize>

class LvPushButton;
class QLineEdit;
class QSpinBox;

// A custom crop ratio: width and height (1..9999) and a description that
// defaults to "width x height". The dialog keeps only its geometry.
class AspectRatioDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AspectRatioDialog(QWidget* parent = nullptr);
    ~AspectRatioDialog() override;

    QSize aspectRatio() const;
    QString description() const;
    QSpinBox* widthSpinBox() const { return width_; }
    QSpinBox* heightSpinBox() const { return height_; }
    QLineEdit* descriptionLineEdit() const { return description_; }

public slots:
    void updatePlaceholderText();

private:
    QSpinBox* width_;
    QSpinBox* height_;
    QLineEdit* description_;
    LvPushButton* cancel_;
    LvPushButton* ok_;
};
