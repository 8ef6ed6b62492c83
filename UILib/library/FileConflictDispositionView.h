#pragma once

#include "FileConflictDisposition.h"

#include <QDialog>
#include <QFileInfo>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The question asked when a file being copied, moved, renamed or exported
// would land on an existing file of the same name: Stop, Keep Both, Replace
// or Skip, optionally for every later conflict of the run. It has no close
// button and Escape does nothing, so only a button ends it. Built on the
// stack for one question.
class FileConflictDispositionView : public QDialog
{
    Q_OBJECT

public:
    // With sameFileForm, incoming and existing being one file offers only
    // Stop and Skip (a move of a file onto itself).
    FileConflictDispositionView(const QFileInfo& incoming, const QFileInfo& existing, bool sameFileForm);
    ~FileConflictDispositionView() override;

    // Builds the form, runs it modally and reports the pressed button.
    FileConflictDisposition askDisposition();

public slots:
    // Close requests and Escape leave the question open.
    void reject() override;

private:
    void buildForm();
    void answer(int disposition);

    struct Form
    {
        QLabel* infoLabel = nullptr;
        QLineEdit* incomingFile = nullptr;
        QLineEdit* existingFile = nullptr;
        QCheckBox* applyToAllCheckBox = nullptr;
        QPushButton* stopButton = nullptr;
        QPushButton* keepBothButton = nullptr;
        QPushButton* replaceButton = nullptr;
        QPushButton* skipButton = nullptr;
    };
    Form* ui = nullptr;
    QFileInfo incoming;
    QFileInfo existing;
    bool sameFileForm;
    int disposition = FileConflictDisposition::Stop;
};
