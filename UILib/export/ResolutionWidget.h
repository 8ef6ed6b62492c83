#pragma once

#include <QWidget>

struct ImageSaveOptions;
class PicklistWidget;
class QIntValidator;
class QLabel;
class QLineEdit;

// The output resolution of an export: a whole number and its unit (pixels
// per inch or per centimetre). Hosts show a record with setSettings and
// read resolution and resolutionUnit back on every dataChanged.
class ResolutionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ResolutionWidget(QWidget* parent = nullptr);

    // The box's number; 0 when it is empty or no number.
    int resolution() const;
    // 0 pixels per inch, 1 pixels per centimetre.
    int resolutionUnit() const;
    // Shows the record's resolution and unit; emits nothing.
    void setSettings(const ImageSaveOptions& options);

    QLineEdit* lineEdit() const { return lineEdit_; }
    PicklistWidget* unitPicklist() const { return unitPicklist_; }

signals:
    void dataChanged();

public slots:
    void onResolutionChanged(const QString& resolutionString);
    void onResolutionUnitChanged();

private:
    QLabel* label_;
    QLineEdit* lineEdit_;
    QIntValidator* validator_;
    PicklistWidget* unitPicklist_;
    int shownUnit_ = 0;
};
