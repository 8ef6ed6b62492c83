#pragma once

#include <QString>

class LvPushButton;
class QLabel;
class QToolButton;
class QWidget;

// Parts the program's dialogs build their forms from.

// A section title, drawn as such by the style sheet.
QLabel* makeSectionLabel(const QString& text, const QString& objectName, QWidget* parent);

// A flat push button. Without autoDefault, Enter pressed while the button
// has the focus presses the dialog's default button, not this one.
LvPushButton* makeFlatButton(const QString& text, const QString& objectName, QWidget* parent,
                             bool autoDefault = true);

// The bottom row "buttonHolder": an information label on the left, then
// Cancel and the default button on the right.
struct DialogButtonRow
{
    QWidget* holder = nullptr;
    QLabel* label = nullptr;
    LvPushButton* cancelButton = nullptr;
    LvPushButton* acceptButton = nullptr;
};
DialogButtonRow makeDialogButtonRow(QWidget* parent, const QString& labelName, const QString& cancelText,
                                    const QString& acceptText, const QString& acceptName);

// One of the two buttons beside a thumbnail grid's column slider: fewer,
// larger thumbnails (`larger`) or more, smaller ones. 24 x 24 with the
// grid pictures, or a "+" / minus sign where the resources have none.
QToolButton* makeGridSizeButton(QWidget* parent, const QString& objectName, bool larger);

// The dialog's one child "holder" under a margin-less layout, marked with
// the property the style sheet draws the dialog by (its class name, say).
QWidget* makeDialogHolder(QWidget* dialog, const char* styleProperty);
