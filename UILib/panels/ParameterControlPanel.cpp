/*
 * Adds parameter controls to a panel and registers them with the editing window. Each of the three
 * add methods registers the control first and then places it in a plain layout, a preset group or
 * a standard group box. A missing target skips only the placing, and a missing window only the
 * registration.
 */
#include "ParameterControlPanel.h"

#include "EditWindowServices.h"
#include "LogToConsole.h"
#include "ParameterControl.h"
#include "PresetGroupbox.h"
#include "StandardGroupBox.h"

#include <QBoxLayout>
#include <QGroupBox>

ParameterControlPanel::ParameterControlPanel(EditWindowServices* window, const QString& identifier,
                                             const QString& displayName, QWidget* parent, bool expanded,
                                             bool restoreExpanded)
    : ControlPanel(identifier, displayName, parent, expanded, restoreExpanded), window_(window)
{
}

EditWindowServices* ParameterControlPanel::window() const
{
    // Looked up at each call, so a panel built without a window uses whichever one is installed at
    // that moment. The result can still be null, which registerControl tests for.
    return window_ ? window_ : EditWindowServices::installed();
}

void ParameterControlPanel::registerControl(ParameterControl* control, bool shared)
{
    if (EditWindowServices* services = window())
        services->registerParameterControl(control, shared);
    else
        LogToConsole(QStringLiteral("%1: no editing window; the control is shown but edits nothing").arg(objectName()));
}

void ParameterControlPanel::addControl(ParameterControl* control, QBoxLayout* layout, bool shared)
{
    registerControl(control, shared);
    // Passing a null layout is a way to register a control that the caller places itself.
    if (layout)
        layout->addWidget(control);
}

void ParameterControlPanel::addControlToPresetGroup(ParameterControl* control, PresetGroupbox* group, bool shared)
{
    registerControl(control, shared);
    if (group)
        group->addControl(control, true, 1);
}

void ParameterControlPanel::addControlToGroupBox(ParameterControl* control, StandardGroupBox* group, bool shared)
{
    registerControl(control, shared);
    addToGroupBox(control, group);
}

void ParameterControlPanel::addToGroupBox(QWidget* widget, StandardGroupBox* group)
{
    QWidget* content = group ? group->contentWidget() : nullptr;
    if (!content || !content->layout())
        return;
    content->layout()->addWidget(widget);
    // A content without this property reads as false, and the widget's visibility is left alone.
    if (content->property("Revealable").toBool()) {
        auto* box = qobject_cast<QGroupBox*>(content);
        // A widget added while the box is unchecked is hidden at once. A content marked revealable
        // that is no QGroupBox also hides it.
        widget->setVisible(box && box->isChecked());
    }
}
