#pragma once

#include "ParameterControl.h"

#include <QHash>

class QHBoxLayout;
class QToolButton;

// A row of checkable tool buttons, one per value of a code-valued parameter
// (colour or black and white, say). A click reports the button's value and
// an undo step; a pushed value checks its button and emits nothing.
class ToolButtonControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit ToolButtonControl(int key, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return { key_ }; }
    QToolButton* addButton(int value, const QString& text, const QString& toolTip, const QString& objectName);
    // The value of the checked button; 0 when none is.
    int currentValue() const;
    // Clicks the value's button unless it is checked already.
    void selectValue(int value);
    QToolButton* button(int value) const { return buttons_.value(value); }

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    void onButtonClicked(int value);

    int key_;
    QHBoxLayout* layout_;
    QHash<int, QToolButton*> buttons_;
};
