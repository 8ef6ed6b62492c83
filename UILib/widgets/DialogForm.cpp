/*
 * Builds the recurring pieces of dialog forms as plain functions that keep no state. Each creates
 * its widgets under the parent passed in, which then owns them through Qt's object tree, and gives
 * them object names by which they can be found. The button row is put together from the flat
 * button function; the caller places the pieces in its own layouts.
 */
#include "DialogForm.h"

#include "LvPushButton.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

QLabel* makeSectionLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Set before the label is first shown, so a style sheet rule that selects on the property
    // matches when the label is polished.
    label->setProperty("Section", true);
    return label;
}

LvPushButton* makeFlatButton(const QString& text, const QString& objectName, QWidget* parent, bool autoDefault)
{
    auto* button = new LvPushButton(text, parent);
    button->setObjectName(objectName);
    // Only switched off, never on: left alone, Qt makes a button inside a QDialog autoDefault by
    // itself.
    if (!autoDefault)
        button->setAutoDefault(false);
    return button;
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
    // The stretch takes the spare width, keeping the label left and both buttons right.
    layout->addStretch();
    row.cancelButton = makeFlatButton(cancelText, QStringLiteral("cancelButton"), row.holder, false);
    layout->addWidget(row.cancelButton);
    row.acceptButton = makeFlatButton(acceptText, acceptName, row.holder);
    row.acceptButton->setDefault(true);
    layout->addWidget(row.acceptButton);
    return row;
}

QToolButton* makeGridSizeButton(QWidget* parent, const QString& objectName, bool larger)
{
    const QString picture = larger ? QStringLiteral("grid_larger") : QStringLiteral("grid_smaller");
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(24, 24);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    const QString normal = QStringLiteral(":/res/%1_normal.png").arg(picture);
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1_active.png").arg(picture), QSize(), QIcon::Active, QIcon::Off);
    button->setIcon(icon);
    // The text is set in either case but shows only in the text-only style chosen below; a tool
    // button shows just its icon by default.
    button->setText(larger ? QStringLiteral("+") : QStringLiteral("\u2212"));
    if (!QFile::exists(normal))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setToolTip(larger ? QCoreApplication::translate("DialogForm", "Make Thumbnails Larger")
                              : QCoreApplication::translate("DialogForm", "Make Thumbnails Smaller"));
    return button;
}

QWidget* makeDialogHolder(QWidget* dialog, const char* styleProperty)
{
    // Becomes the dialog's own layout, so the dialog must not have one yet. The holder returned
    // has none: the caller adds it.
    auto* outer = new QVBoxLayout(dialog);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(dialog);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty(styleProperty, true);
    outer->addWidget(holder);
    return holder;
}
