/*
 * Edits the name of one model row until it is unique, or settles on dropping that row. Each change
 * of the field goes straight into the model, and the same slot then decides whether Rename may be
 * pressed. Neither button touches the model: result 1 tells the caller to take the row out, and
 * after 0 the caller reads the name back from the model.
 */
#include "DuplicateExternalEditorDialog.h"

#include "EditorDefinitionFields.h"
#include "ExternalEditorModel.h"
#include "LvPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// CustomizeWindowHint with just the title hint leaves the close button off the title bar. Escape
// still rejects the dialog, which gives 0 just as Rename does.
DuplicateExternalEditorDialog::DuplicateExternalEditorDialog(QWidget* parent, ExternalEditorModel* model, int row)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), row_(row), model_(model)
{
    setObjectName(QStringLiteral("DuplicateExternalEditorDialog"));
    setWindowTitle(tr("Duplicate External Editor"));
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setMinimumSize(450, 175);
    resize(450, 175);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    auto* description = new QLabel(tr("An external editor with this name already exists. Please choose a different "
                                       "name that is unique.\nOr click the Remove button to discard this duplicate "
                                       "entry."),
                                   this);
    description->setObjectName(QStringLiteral("descriptionLabel"));
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Name:"), this));
    nameField_ = new QLineEdit(this);
    nameField_->setObjectName(QStringLiteral("nameField"));
    nameRow->addWidget(nameField_, 1);
    layout->addLayout(nameRow);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    renameButton_ = new LvPushButton(tr("Rename"), this);
    renameButton_->setObjectName(QStringLiteral("renameButton"));
    renameButton_->setFlat(true);
    renameButton_->setToolTip(tr("Enter a unique external editor name in order to rename."));
    renameButton_->setDefault(true);
    removeButton_ = new LvPushButton(tr("Remove"), this);
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    removeButton_->setFlat(true);
    // With auto-default on, Remove would become the default button while it has the focus, and
    // Enter would press it instead of Rename.
    removeButton_->setAutoDefault(false);
    buttons->addWidget(renameButton_);
    buttons->addWidget(removeButton_);
    layout->addLayout(buttons);

    // Filled before textChanged is connected, so showing the current name neither writes to the
    // model nor enables Rename.
    nameField_->setText(model_ ? model_->name(row_) : QString());
    renameButton_->setEnabled(false);
    connect(nameField_, &QLineEdit::textChanged, this, &DuplicateExternalEditorDialog::on_nameField_textChanged);
    connect(renameButton_, &QPushButton::clicked, this, &DuplicateExternalEditorDialog::on_renameButton_clicked);
    connect(removeButton_, &QPushButton::clicked, this, &DuplicateExternalEditorDialog::on_removeButton_clicked);
}

void DuplicateExternalEditorDialog::on_nameField_textChanged(const QString& text)
{
    if (!model_)
        return;
    // The name is stored before the check, so isNameUnique() runs on a model where this row
    // already has the new text.
    model_->setName(row_, text);
    renameButton_->setEnabled(model_->isNameUnique(text));
}

void DuplicateExternalEditorDialog::on_renameButton_clicked()
{
    done(0);
}

void DuplicateExternalEditorDialog::on_removeButton_clicked()
{
    // After a No the dialog stays open with the name as typed. The row itself is removed by the
    // caller once exec() has returned 1.
    if (EditorDefinitionFields::confirmRemoval("ExternalAppsPreferences", this))
        done(1);
}
