#pragma once

#include <QDialog>

class ExternalEditorModel;
class LvPushButton;
class QLineEdit;

// Settles a name two external editor definitions share: the user renames
// the definition (Rename waits for a name no other one has) or removes it.
// The model holds every keystroke at once. exec() gives 1 when the user
// confirmed removing it, 0 otherwise.
class DuplicateExternalEditorDialog : public QDialog
{
    Q_OBJECT

public:
    DuplicateExternalEditorDialog(QWidget* parent, ExternalEditorModel* model, int row);

    QLineEdit* nameField() const { return nameField_; }
    LvPushButton* renameButton() const { return renameButton_; }
    LvPushButton* removeButton() const { return removeButton_; }

public slots:
    void on_nameField_textChanged(const QString& text);
    void on_renameButton_clicked();
    void on_removeButton_clicked();

private:
    int row_;
    ExternalEditorModel* model_;
    QLineEdit* nameField_;
    LvPushButton* renameButton_;
    LvPushButton* removeButton_;
};
