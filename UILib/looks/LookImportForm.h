#pragma once

#include "BackgroundComputation.h"
#include "BusyWidget.h"

#include <QList>
#include <QObject>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>

class BusyWidget;
class PicklistWidget;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The widgets both look import dialogs share: the File / Name table, the
// category row with its "New Category..." entry, the busy sign and the
// Cancel and Import buttons, with the category and name checks.
class LookImportForm : public QObject
{
    Q_OBJECT

public:
    // `kind` names the dialog's style selectors ("ImportDCPs", "DCPTable").
    LookImportForm(QDialog* dialog, const QString& kind, const QString& tableKind, const QStringList& categories,
                   const QString& newCategoryText);

    // Rows further settings go into, below the category row.
    QVBoxLayout* settingsLayout() const { return settingsLayout_; }
    // A "Label:" picklist row like the category's; name gives the row, its
    // picklist and spacer their object names ("<name>Holder", ...).
    QWidget* addPicklistRow(const QString& label, PicklistWidget*& picklist, const char* name);

    // The dialog's size from its settings group (its object name), or its
    // minimum; written back by saveGeometry.
    void restoreGeometry();
    void saveGeometry() const;

    // One row per file: valid ones propose the file's base name.
    void addRow(const QString& path, bool valid);
    void finishLoading(bool anyValid);

    // Loads every file on the shared pool with `load`; then, on the GUI
    // thread, hands each result in file order to `take` (which keeps it and
    // answers whether it is valid), adds the file's row, runs `finished` and
    // ends the busy state. The computation's id, for cancelling.
    template <class Result>
    int loadFiles(const QString& name, const QStringList& files, Result (*load)(const QString&),
                  std::function<bool(const Result&)> take, std::function<void()> finished)
    {
        busyWidget->start();
        importButton->setEnabled(false);
        auto results = std::make_shared<QList<Result>>();
        return BackgroundComputation::start(
            name,
            [files, results, load](int) {
                for (const QString& path : files)
                    results->append(load(path));
            },
            [this, files, results, take, finished](int) {
                bool anyValid = false;
                if (!files.isEmpty() && results->size() == files.size()) {
                    for (int i = 0; i < files.size(); ++i) {
                        const bool valid = take(results->at(i));
                        addRow(files[i], valid);
                        anyValid = anyValid || valid;
                    }
                }
                if (finished)
                    finished();
                finishLoading(anyValid);
            },
            nullptr, 0);
    }

    QString chosenCategory() const;
    QStringList names() const;
    // Blank names, then a blank category, are refused with a warning.
    bool validateInput();

    QTableWidget* table;
    PicklistWidget* categoryPicklist;
    QLineEdit* categoryLineEdit;
    QWidget* categorySpacer;
    BusyWidget* busyWidget;
    QPushButton* cancelButton;
    QPushButton* importButton;

private:
    void onCategoryPicked(int index);

    QDialog* dialog_;
    QStringList categories_;
    QVBoxLayout* settingsLayout_;
};
