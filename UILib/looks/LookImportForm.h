#pragma once

#include <QObject>
#include <QStringList>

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
    // A "Label:" picklist row like the category's.
    QWidget* addPicklistRow(const QString& label, PicklistWidget*& picklist);

    // The dialog's size from its settings group (its object name), or its
    // minimum; written back by saveGeometry.
    void restoreGeometry();
    void saveGeometry() const;

    // One row per file: valid ones propose the file's base name.
    void addRow(const QString& path, bool valid);
    void finishLoading(bool anyValid);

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
