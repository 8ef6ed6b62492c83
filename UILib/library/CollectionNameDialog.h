#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QWidget;

// The name of a new collection, and whether the selected images go in: a
// small frameless box that opens just above the pointer.
class CollectionNameDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CollectionNameDialog(QWidget* parent = nullptr);

    // Shown fully selected, so typing replaces it.
    void setName(const QString& name);
    // Without leading and trailing blanks.
    QString name() const;
    void setIncludeSelected(bool include);
    bool includeSelected() const;
    // The check-box row; the box is 150 pixels high with it, 125 without.
    void setIncludeSelectedVisible(bool visible);

    QLineEdit* nameLineEdit() const { return name_; }
    QCheckBox* includeSelectedCheckBox() const { return includeSelected_; }
    QWidget* checkBoxHolder() const { return checkBoxHolder_; }

    // Runs the dialog just above the pointer, kept on its screen. name and
    // includeSelected (may be null: no check box) go in as proposals and come
    // back as entered, trimmed; true when accepted.
    static bool getCollectionName(QWidget* parent, QString& name, bool* includeSelected);
    // Where the dialog of that size goes: centred over the pointer, its
    // bottom edge just above it, inside the available area.
    static QPoint placement(const QPoint& pointer, const QSize& size, const QRect& available);
    // A name a collection can take: not blank, not "." or "..", and without
    // the separators of a collection path ("/", "|", ";", ">").
    static bool isAcceptableName(const QString& name);

private:
    void updateOkButton();

    QLineEdit* name_;
    QWidget* ok_ = nullptr;
    QCheckBox* includeSelected_;
    QWidget* checkBoxHolder_;
};
