/*
 * Builds the name, path and open-mode rows of an editor definition, along with the title row and
 * the removal question that go with them. The constructor creates the widgets under one holder
 * widget and the object merely keeps pointers to them, so a page can copy those pointers and let
 * the object go. The static helpers keep no state and can be used without an instance. No signals
 * are connected here; that is left to the page.
 */
#include "EditorDefinitionFields.h"

#include "CustomLineEdit.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The user's style folder may replace any of the three images.
QIcon modeIcon(const QString& name)
{
    // One file per icon mode, each at its own size because QSize() is empty. For "minus" these are
    // res:minus_normal.png, res:minus_disabled.png and res:minus_active.png, looked up through
    // Qt's "res" search path.
    QIcon icon;
    icon.addFile(QStringLiteral("res:%1_normal.png").arg(name), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral("res:%1_disabled.png").arg(name), QSize(), QIcon::Disabled);
    icon.addFile(QStringLiteral("res:%1_active.png").arg(name), QSize(), QIcon::Active);
    return icon;
}

} // namespace

// The holder belongs to parent, not to this object, which has no destructor of its own. The caller
// still has to put widget() into a layout.
EditorDefinitionFields::EditorDefinitionFields(const char* context, QWidget* parent, const QVariant& perImage,
                                               const QVariant& singleBatch)
    : widget_(new QWidget(parent))
{
    // The class is no QObject and has no tr(), so texts are looked up under the context the page
    // passes in. A text missing there shows in its source form.
    const auto text = [context](const char* source) { return QCoreApplication::translate(context, source); };
    widget_->setObjectName(QStringLiteral("widget_2"));
    auto* grid = new QGridLayout(widget_);
    grid->setSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(text("Name"), widget_), 0, 0);
    nameField_ = new CustomLineEdit(widget_);
    nameField_->setObjectName(QStringLiteral("editorNameField"));
    nameField_->setToolTip(text("Image editor definition name."));
    // The name spans columns 1 and 2, so its right edge lines up with that of the browse button,
    // which sits in column 2 of the next row.
    grid->addWidget(nameField_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(text("Path"), widget_), 1, 0);
    pathField_ = new QLineEdit(widget_);
    pathField_->setObjectName(QStringLiteral("editorPathField"));
    // Read-only stops typing, but setText() still works and still emits textChanged, which is how
    // a chosen path gets in.
    pathField_->setReadOnly(true);
    pathField_->setToolTip(text("Image editor file location."));
    grid->addWidget(pathField_, 1, 1);
    QIcon folder(QStringLiteral(":/res/folder.png"));
    folder.addFile(QStringLiteral(":/res/folder_active.png"), QSize(), QIcon::Active);
    browseButton_ = toolButton(QStringLiteral("browseFilesButton"), folder,
                               text("Browse for the image editor disk location."), 24, widget_);
    browseButton_->setIconSize(QSize(20, 20));
    grid->addWidget(browseButton_, 1, 2);
    grid->addWidget(new QLabel(text("Open"), widget_), 2, 0);
    openPicklist_ = new PicklistWidget(widget_);
    openPicklist_->setObjectName(QStringLiteral("openPicklist"));
    // The values travel as item data, so the page maps a mode to an entry with findData() and back
    // with currentData(), whatever the order or language of the entries.
    openPicklist_->addItem(text("Per Image"), perImage);
    openPicklist_->addItem(text("Single Batch"), singleBatch);
    openPicklist_->setCurrentIndex(0);
    auto* openRow = new QHBoxLayout;
    openRow->setSpacing(8);
    openRow->addWidget(openPicklist_);
    openRow->addStretch(1);
    grid->addLayout(openRow, 2, 1, 1, 2);
}

QToolButton* EditorDefinitionFields::toolButton(const QString& name, const QIcon& icon, const QString& toolTip,
                                                int side, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(side, side);
    // Click focus keeps the button out of the Tab order, yet a click still takes the focus away
    // from the field being edited.
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    return button;
}

// Writes through remove and add without a check, so both must point to valid pointers. The buttons
// belong to parent; the returned row has no parent until the caller adds it to a layout.
QHBoxLayout* EditorDefinitionFields::titleRow(const char* context, const QString& title, QWidget* parent,
                                              QToolButton** remove, QToolButton** add)
{
    const auto text = [context](const char* source) { return QCoreApplication::translate(context, source); };
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* label = new QLabel(title, parent);
    label->setProperty("Section", true);
    row->addWidget(label);
    row->addStretch(1);
    *remove = toolButton(QStringLiteral("removeEditorButton"), modeIcon(QStringLiteral("minus")),
                         text("Remove the selected image editor definition."), 20, parent);
    *add = toolButton(QStringLiteral("addEditorButton"), modeIcon(QStringLiteral("plus")),
                      text("Add a new image editor definition."), 20, parent);
    row->addWidget(*remove);
    row->addWidget(*add);
    return row;
}

bool EditorDefinitionFields::confirmRemoval(const char* context, QWidget* parent)
{
    const auto text = [context](const char* source) { return QCoreApplication::translate(context, source); };
    LvMessageBox box(QMessageBox::Information, text("Remove Item?"),
                     text("Are you sure you want to remove this editor definition?"),
                     QMessageBox::Yes | QMessageBox::No, parent);
    box.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Closing the box with Escape or No gives something other than Yes and so counts as a refusal.
    // exec() runs its own event loop, so objects the caller uses may be gone when this returns.
    return box.exec() == QMessageBox::Yes;
}
