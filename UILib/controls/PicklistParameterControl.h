#pragma once

#include "ParameterControl.h"

class EditWindowServices;
class PicklistWidget;
class QAction;
class QLabel;

// One parameter whose value is one of a few choices, picked from a menu.
// While the menu is open, hovering a choice previews it on the image inside
// the editing window's preview bracket; closing the menu restores what was
// there, and a pick then leaves as ValueChanged and an undo step. Values
// pushed while the menu is open are ignored; a pushed value that matches no
// choice shows an empty caption.
class PicklistParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    // window: null for the installed editing window.
    PicklistParameterControl(int key, const QString& label, const QString& toolTip, EditWindowServices* window,
                             QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return {key_}; }
    // Note the order: value first. The first item added becomes current.
    QAction* addItem(const QVariant& value, const QString& text);
    QVariant currentData() const;
    // On: the undo step carries "<name>;;<item text>"; off: the key.
    void setDescriptiveUndo(bool descriptive);
    PicklistWidget* picklist() const { return picklist_; }
    // Lines the label up with a panel's column of slider labels: the width,
    // right-aligned, 6 pixels before the picklist, which follows 4 further on.
    void setLabelColumn(int width);
    QLabel* label() const { return label_; }

signals:
    void AddUndoStep(QVariant description);
    // After a pushed value moved the picklist, from the event loop.
    void picklistIndexChanged(int currentIndex);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

protected slots:
    void onAboutToShow();
    void onAboutToHide();
    void onCurrentIndexChanged(int currentIndex);
    void onIndexHovered(int hoverIndex);

private:
    EditWindowServices* window() const;

    int key_;
    EditWindowServices* window_;
    QVariant value_;
    bool hasValue_ = false;
    PicklistWidget* picklist_;
    QLabel* label_;
    bool menuOpen_ = false;
    bool previewing_ = false;
    bool descriptiveUndo_ = false;
};
