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
    row.cancelButton = new LvPushButton(cancelText, row.holder);
    row.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    row.cancelButton->setFlat(true);
    row.cancelButton->setAutoDefault(false);
    layout->addWidget(row.cancelButton);
    row.acceptButton = new LvPushButton(acceptText, row.holder);
    row.acceptButton->setObjectName(acceptName);
    row.acceptButton->setFlat(true);
    row.acceptButton->setDefault(true);
    layout->addWidget(row.acceptButton);
    return row;
}
