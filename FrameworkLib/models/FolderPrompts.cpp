/*
 * Supplies the callbacks that ask the user through message boxes or open the file manager. They
 * capture nothing, so the returned object can be copied and kept freely.
 */
#include "FolderPrompts.h"

#include "LvMessageBox.h"
#include "ShowInShell.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

FolderPrompts FolderPrompts::messageBoxes()
{
    FolderPrompts prompts;
    prompts.warn = [](const QString& title, const QString& text) {
        LvMessageBox::warning(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    };
    prompts.confirmDelete = [](const DeleteQuestion& question) {
        LvMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton,
                         QApplication::activeWindow());
        if (QDialogButtonBox* buttons = box.findChild<QDialogButtonBox*>())
            buttons->setMinimumWidth(350);
        // Stays null for anything but a folder, which is why the test after exec() checks it
        // first.
        QPushButton* reveal = nullptr;
        if (question.isFolder) {
            box.setIconPixmap(QPixmap(QStringLiteral("res:folder.png")));
            reveal = box.addButton(showInShellText(), QMessageBox::ActionRole);
        }
        box.addButton(QObject::tr("Cancel"), QMessageBox::NoRole);
        QPushButton* accept = box.addButton(question.acceptText, QMessageBox::YesRole);
        box.setDefaultButton(accept);
        box.exec();
        // With custom buttons the value of exec() does not say which was pressed, so the button
        // pointers are compared while the box still exists. Closing the box any other way counts
        // as Cancel.
        if (box.clickedButton() == accept)
            return Accept;
        if (reveal && box.clickedButton() == reveal)
            return Reveal;
        return Cancel;
    };
    prompts.reveal = [](const QString& folder) { showInShell({ folder }); };
    return prompts;
}
