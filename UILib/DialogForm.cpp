/*
 * Builds the small pieces that dialogs share: section labels, buttons, and the bottom row with a
 * status label and two buttons. Each function gives its widgets a parent, so Qt's object tree
 * deletes them, and hands back plain pointers.
 */
#include "DialogForm.h"

#include "LvPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

QLabel* makeSectionLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("Section", true);
    return label;
}

LvPushButton* makeFlatButton(const QString& text, const QString& objectName, QWidget* parent, bool autoDefault)
{
    auto* button = new LvPushButton(text, parent);
    button->setObjectName(objectName);
    // A push button inside a QDialog starts out auto-default, so the flag is only ever switched
    // off here; passing true leaves Qt's own choice.
    if (!autoDefault)
        button->setAutoDefault(false);
    return button;
}

// The row gets a parent but no place in a layout; the caller has to add the holder to its own.
DialogButtonRow makeDialogButtonRow(QWidget* parent, const QString& labelName, const QString& cancelText,
                                    const QString& acceptText, const QString& acceptName)
{
    DialogButtonRow row;
    row.holder = new QWidget(parent);
    row.holder->setObjectName(QStringLiteral("buttonHolder"));
    auto* layout = new QHBoxLayout(row.holder);
    layout->setObjectName(QStringLiteral("horizontalLayout_12"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    row.label = new QLabel(row.holder);
    row.label->setObjectName(labelName);
    layout->addWidget(row.label);
    layout->addStretch();
    row.cancelButton = makeFlatButton(cancelText, QStringLiteral("cancelButton"), row.holder, false);
    layout->addWidget(row.cancelButton);
    row.acceptButton = makeFlatButton(acceptText, acceptName, row.holder);
    // Return pressed in the dialog goes to this button; the cancel button, with auto-default off,
    // does not take that over on focus.
    row.acceptButton->setDefault(true);
    layout->addWidget(row.acceptButton);
    return row;
}
