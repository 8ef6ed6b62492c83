#pragma once

#include "DialogAnswerer.h"

#include <QDialog>

#include <memory>

class LvPushButton;
class QLabel;
class QTextEdit;

// A warning with a short text above a scrollable, read-only detail, such as
// the list of files that could not be read. The detail is shown as plain
// text: file names are never read as markup.
class ExtendedMessageBox : public QDialog
{
    Q_OBJECT

public:
    // Answers a box in place of the user (see DialogAnswerer): it clicks
    // "OK" or closes the box.
    using Answerer = DialogAnswerer<ExtendedMessageBox>::Answer;

    ExtendedMessageBox(const QString& title, const QString& text, const QString& detail, QWidget* parent = nullptr);
    ~ExtendedMessageBox() override;

    // Shows a modal box and returns when it has been closed.
    static void warning(const QString& title, const QString& text, const QString& detail, QWidget* parent = nullptr);

    // Returns the previous answerer; an empty one lets the user answer.
    static Answerer setAnswerer(Answerer answerer)
    {
        return DialogAnswerer<ExtendedMessageBox>::set(std::move(answerer));
    }

private:
    struct Form;
    std::unique_ptr<Form> form_;
};
