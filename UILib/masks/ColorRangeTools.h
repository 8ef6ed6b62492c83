#pragma once

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QWidget>

class ClickableColorWidget;
class QuadHandleWidget;
class LCHPickerCoordinator;
class QToolButton;
class RangePreset;
class RangePresetManager;

// The tool strip beside a colour range control: a presets popover of
// ready-made and saved ranges, an eyedropper and an invert button. The
// strip never changes the control; its host connects rangeSelected and
// invertRange to the control. The hue, saturation and luminance kinds say
// which ranges they offer and how their swatches look.
class ColorRangeTools : public QWidget
{
    Q_OBJECT

public:
    // A range as the four handles hold it: lower feather, low, high, upper feather.
    struct Range
    {
        double values[4] = { 0, 0, 0, 0 };
        QColor colour;
        QBrush brush;
    };

    ~ColorRangeTools() override;

    QToolButton* presetButton() const { return presets; }
    QToolButton* pickerButton() const { return picker; }
    QToolButton* invertButton() const { return invert; }
    // The popover's content, built anew for every opening.
    QWidget* buildPopoverContent();
    // The ready-made ranges, row by row.
    virtual QList<QList<Range>> readyMadeRanges() const = 0;
    // How a saved range looks.
    virtual Range savedRange(const double values[4]) const = 0;

signals:
    void closePopover();
    void rangeSelected(double lowerFeather, double low, double high, double upperFeather);
    void invertRange();
    void rangeSaved();
    void rangeRemoved();

protected:
    ColorRangeTools(LCHPickerCoordinator* coordinator, int target, RangePresetManager* presetManager,
                    const QString& popoverLabel, const QString& category, QWidget* parent);

    // Names of the four values as swatch properties, in handle order.
    virtual QStringList valueNames() const = 0;
    // The control's current four values.
    virtual void currentValues(double values[4]) const = 0;

    // A horizontal gradient across a swatch.
    static QBrush across(const QColor& from, const QColor& to);
    // The four handles' values of a wheel or slider, 0 without one.
    static void handleValues(const QuadHandleWidget* handles, double values[4]);

protected slots:
    void onPickerClicked();
    void showPopover();
    void addRange();
    void cellSelected();
    void onCustomContextMenuRequested(const QPoint& pos);

private:
    ClickableColorWidget* swatch(const Range& range, QWidget* parent);

    LCHPickerCoordinator* coordinator;
    int target;
    RangePresetManager* presetManager;
    QToolButton* presets = nullptr;
    QToolButton* picker = nullptr;
    QToolButton* invert = nullptr;
    bool popoverOpen = false;
    QString label;
    QString rangeCategory;
};
