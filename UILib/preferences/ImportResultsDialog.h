#pragma once

#include <QDialog>

class QTextEdit;

// What an import of an earlier version's presets brought in and what it
// could not: the report's HTML in a read-only text, and an OK button.
class ImportResultsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImportResultsDialog(const QString& results, QWidget* parent = nullptr);

    QTextEdit* resultsText() const { return resultsText_; }

private:
    QTextEdit* resultsText_ = nullptr;
};
