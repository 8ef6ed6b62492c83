#pragma once

#include "DialogAnswerer.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

// The developer tools' choice of two folders: a row per folder with its
// label, its path and a "Select" button, and "OK" below. The paths start
// as last stored in the group "Debug" of the application's settings and
// are stored back after "OK". Main thread only.
class FolderPairDialog : public QDialog
{
    Q_OBJECT

public:
    struct Row
    {
        QString label;
        QString key;
        QString caption;
    };

    FolderPairDialog(const QString& title, const Row& first, const Row& second);

    // True after "OK", the two paths then stored; false when closed any
    // other way.
    bool choose();
    QString folder(int row) const;
    QLineEdit* folderEdit(int row) const { return m_edits[row]; }
    QPushButton* selectButton(int row) const { return m_selects[row]; }
    QPushButton* okButton() const { return m_ok; }

    int exec() override;

    // Answers the dialog in place of the user (see DialogAnswerer).
    using Answerer = DialogAnswerer<FolderPairDialog>::Answer;
    static Answerer setAnswerer(Answerer answerer)
    {
        return DialogAnswerer<FolderPairDialog>::set(std::move(answerer));
    }

    // The folder the user picks, cleaned; empty when the choice was
    // cancelled. A chooser set for tests picks instead of the file dialog;
    // the previous one is returned.
    using Chooser = std::function<QString(const QString& caption, const QString& start)>;
    static Chooser setFolderChooser(Chooser chooser);
    static QString chooseFolder(const QString& caption, const QString& start);

private:
    Row m_rows[2];
    QLineEdit* m_edits[2] = {};
    QPushButton* m_selects[2] = {};
    QPushButton* m_ok = nullptr;
};
