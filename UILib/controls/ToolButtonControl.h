#pragma once

#include "ParameterControl.h"

#include <map>

class QAction;
class QHBoxLayout;
class QToolButton;

// One integer parameter as a centred row of exclusive tool buttons, one
// per value (the film mode's "Color" and "Black && White").
class ToolButtonControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit ToolButtonControl(int key, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return {key_}; }
    // Buttons stand in the order they are added.
    QToolButton* addButton(int value, const QString& text, const QString& toolTip, const QString& objectName);
    // The first checked button's value, in ascending values; 0 when none is.
    int currentValue() const;
    // Clicks the value's button unless it is checked already or absent.
    void selectValue(int value);
    QToolButton* button(int value) const;

signals:
    void AddUndoStep(const QVariant& description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void selectionChanged();

private:
    int key_;
    QHBoxLayout* layout_ = nullptr;
    std::map<int, QToolButton*> buttons_;
};
