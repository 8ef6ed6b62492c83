#pragma once

#include "EditorPresetManager.h"
#include "PicklistWidget.h"

// Parts the record-showing export sections share.
namespace ExportSectionParts {

// A flat picklist that is no dialog default, as the sections show them.
inline PicklistWidget* flatPicklist(QWidget* parent, const char* objectName)
{
    auto* list = new PicklistWidget(parent);
    list->setObjectName(QLatin1String(objectName));
    list->setProperty("flat", true);
    list->setProperty("autoDefault", false);
    return list;
}

// Moves the section from the manager it edits for to another (null: none),
// leaving a manager that already serves another section alone.
template <class Manager>
void moveEditor(Manager*& held, Manager* next, PresetValuesEditor* section)
{
    if (held && held->editor() == section)
        held->setEditor(nullptr);
    held = next;
    if (held)
        held->setEditor(section);
}

}  // namespace ExportSectionParts
