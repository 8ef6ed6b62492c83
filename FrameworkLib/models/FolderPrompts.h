#pragma once

#include <QString>

#include <functional>

// The questions and refusals of the folder tree's commands. The defaults show
// message boxes; tests and other front ends put their own answers in.
class FolderPrompts
{
public:
    enum DeleteAnswer { Cancel = 0, Accept = 1, Reveal = 2 };

    struct DeleteQuestion
    {
        QString title;
        QString text;
        QString acceptText;
        // A folder offers to show itself in the file manager.
        bool isFolder = false;
    };

    // A refusal: title and text, one Ok button.
    std::function<void(const QString& title, const QString& text)> warn;
    // The confirmation of a delete; runs modally.
    std::function<DeleteAnswer(const DeleteQuestion& question)> confirmDelete;
    // Shows the folder itself in the desktop's file manager.
    std::function<void(const QString& folder)> reveal;

    // Message boxes: the refusal without parent, the confirmation over the
    // active window with the folder icon for folders.
    static FolderPrompts messageBoxes();
};
