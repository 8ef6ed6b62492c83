#pragma once

#include <QString>
#include <QVariant>

class CustomLineEdit;
class PicklistWidget;
class QHBoxLayout;
class QIcon;
class QLineEdit;
class QToolButton;
class QWidget;

// The rows that define an outside editor on a page: its name, its location
// with a button to choose it, and how a selection is handed over.
class EditorDefinitionFields
{
public:
    // context: the page whose translations the texts take; perImage and
    // singleBatch: what the two open choices stand for.
    EditorDefinitionFields(const char* context, QWidget* parent, const QVariant& perImage,
                           const QVariant& singleBatch);

    QWidget* widget() const { return widget_; }
    CustomLineEdit* nameField() const { return nameField_; }
    QLineEdit* pathField() const { return pathField_; }
    QToolButton* browseButton() const { return browseButton_; }
    PicklistWidget* openPicklist() const { return openPicklist_; }

    // A small flat button of the page's title rows.
    static QToolButton* toolButton(const QString& name, const QIcon& icon, const QString& toolTip, int side,
                                   QWidget* parent);
    // The section title over the editors, with its remove and add buttons.
    static QHBoxLayout* titleRow(const char* context, const QString& title, QWidget* parent, QToolButton** remove,
                                 QToolButton** add);
    // "Remove Item?": true only when the user said Yes.
    static bool confirmRemoval(const char* context, QWidget* parent);

private:
    QWidget* widget_;
    CustomLineEdit* nameField_;
    QLineEdit* pathField_;
    QToolButton* browseButton_;
    PicklistWidget* openPicklist_;
};
