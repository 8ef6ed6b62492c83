/*
 * Lets the user edit a setting's name, category and description and, when asked for, its
 * auto-rotate flag. The constructor fills the widgets, and the caller reads the result back
 * through the accessors once the dialog is accepted; nothing is stored from here. The category is
 * held as one of three radio buttons plus the field belonging to it, and category() turns that
 * back into one string. Auto-rotate travels separately through the parameters, with one method to
 * set the box and one to store it.
 */
#include "EditSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "ParameterKeys.h"
#include "ShellMessages.h"

namespace amplon {

// showCategory and showAutoRotate work differently: the category controls are always built and at
// most hidden, while the auto-rotate box is created only on request.
EditSettingsDlg::EditSettingsDlg(QWidget* parent, QString const& name, QString const& category,
                                 QStringList const& categories, QString const& description, bool showCategory,
                                 bool showAutoRotate)
    : QDialog(parent, (Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint)
{
    setWindowTitle(tr("Settings Properties"));
    auto* grid = new QGridLayout(this);
    // Keeps the dialog at its layout's size, so it closes up around a hidden category group.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    nameEdit = new QLineEdit(name, this);
    nameEdit->setToolTip(tr("You can edit the setting name here.\nThe setting name is displayed on the Settings tab."));
    grid->addWidget(new QLabel(tr("Setting Name:    "), this), 0, 0);
    grid->addWidget(nameEdit, 0, 2, 1, 3);

    categoryBox = new QGroupBox(tr("Category"), this);
    categoryBox->setToolTip(tr("You can change the category using these controls. You can select\nNone, use one of the "
                               "existing categories or create a new one."));
    auto* boxGrid = new QGridLayout(categoryBox);
    noneButton = new QRadioButton(tr("None"), categoryBox);
    existingButton = new QRadioButton(tr("Existing"), categoryBox);
    newButton = new QRadioButton(tr("New"), categoryBox);
    existingCombo = new QComboBox(categoryBox);
    existingCombo->addItems(categories);
    newCategoryEdit = new QLineEdit(categoryBox);
    boxGrid->addWidget(noneButton, 0, 0);
    boxGrid->addWidget(existingButton, 1, 0);
    boxGrid->addWidget(existingCombo, 1, 1, 1, 3);
    boxGrid->addWidget(newButton, 2, 0);
    boxGrid->addWidget(newCategoryEdit, 2, 1, 1, 3);
    grid->addWidget(categoryBox, 1, 0, 1, 5);

    descriptionEdit = new QTextEdit(this);
    // Pasted text loses its formatting, in keeping with description(), which returns plain text
    // only.
    descriptionEdit->setAcceptRichText(false);
    descriptionEdit->setPlainText(description);
    descriptionEdit->setMaximumHeight(70);
    descriptionEdit->setToolTip(tr("Enter the description of your setting here. It will be displayed as a tooltip\nwhen "
                                   "you hover your mouse over the setting on the Settings tab."));
    grid->addWidget(new QLabel(tr("Description:     "), this), 5, 0);
    grid->addWidget(descriptionEdit, 5, 2, 1, 3);

    // The buttons take row 7, or row 8 when the auto-rotate line occupies row 7.
    int buttonRow = 7;
    if (showAutoRotate)
    {
        QString const tip =
            tr("Automatically rotate the paper size so that it best matches the orientation of the original document");
        auto* label = new QLabel(tr("Auto-rotate size"), this);
        label->setToolTip(tip);
        autoRotateBox = new QCheckBox(this);
        autoRotateBox->setToolTip(tip);
        // Only a starting state; setAutoRotateFromParameters replaces it with the stored flag.
        autoRotateBox->setChecked(true);
        grid->addWidget(label, 7, 0);
        grid->addWidget(autoRotateBox, 7, 2);
        buttonRow = 8;
    }
    okButton = new QPushButton(tr("OK"), this);
    okButton->setToolTip(tr("Close the dialog and apply changes"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setToolTip(tr("Close the dialog and discard changes"));
    grid->addWidget(okButton, buttonRow, 3);
    grid->addWidget(cancelButton, buttonRow, 4);

    // The three radio buttons exclude one another, so a switch emits toggled twice, once for the
    // button going off and once for the one going on. Only the latter sets the fields, which makes
    // the result independent of the order of the two signals.
    connect(noneButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
        {
            existingCombo->setEnabled(false);
            newCategoryEdit->setEnabled(false);
        }
    });
    connect(existingButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
        {
            existingCombo->setEnabled(true);
            newCategoryEdit->setEnabled(false);
        }
    });
    connect(newButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
        {
            existingCombo->setEnabled(false);
            newCategoryEdit->setEnabled(true);
        }
    });

    // Comes after the connections, so that checking a button here also enables and disables the
    // fields as a click would.
    if (!category.isEmpty())
    {
        // Upper and lower case count: with "Paper" in the list, a category "paper" is not found
        // and is offered as a new one, keeping its spelling.
        int const found = existingCombo->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
        {
            existingButton->setChecked(true);
            existingCombo->setCurrentIndex(found);
        }
        else
        {
            newButton->setChecked(true);
            newCategoryEdit->setText(category);
        }
    }
    else
    {
        noneButton->setChecked(true);
        // With an empty list there is no entry 0 and the combo box stays without a selection.
        existingCombo->setCurrentIndex(0);
    }
    // With no categories there is nothing to pick, so Existing cannot be chosen. A category passed
    // in anyway was not found above and already stands under New.
    if (categories.isEmpty())
    {
        existingCombo->setEnabled(false);
        existingButton->setEnabled(false);
    }
    // Hiding the group leaves the buttons and fields as set, so category() still returns the
    // category passed in.
    categoryBox->setVisible(showCategory);

    connect(okButton, &QPushButton::clicked, this, &EditSettingsDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &EditSettingsDlg::reject);
    nameEdit->setFocus();
    // Selected whole, so typing replaces the name at once.
    nameEdit->selectAll();
}

QString EditSettingsDlg::name() const
{
    return nameEdit->text();
}

// An empty string stands for no category, which is also the result when New is chosen and its
// field left blank.
QString EditSettingsDlg::category() const
{
    if (existingButton->isChecked())
        return existingCombo->currentText();
    if (newButton->isChecked())
        return newCategoryEdit->text();
    return QString();
}

QString EditSettingsDlg::description() const
{
    // Blank lines and spaces at both ends are dropped; a description of nothing but spaces comes
    // back empty.
    return descriptionEdit->toPlainText().trimmed();
}

// With force the box is ticked whatever the parameters say. Otherwise the stored flag decides, and
// a missing one counts as off, unlike the ticked state the constructor gives. Without the box the
// call does nothing.
void EditSettingsDlg::setAutoRotateFromParameters(FilterParameters const& parameters, bool force)
{
    if (autoRotateBox)
        autoRotateBox->setChecked(force || parameters.value(keys::AutoRotate, false).toBool());
}

// Without the box the parameters are left as they are, so a flag already in them is not
// overwritten by a choice the user never saw.
void EditSettingsDlg::storeAutoRotateInParameters(FilterParameters& parameters) const
{
    if (autoRotateBox)
        parameters.insert(keys::AutoRotate, autoRotateBox->isChecked());
}

// Overrides the dialog's own accept, so Enter on the default button passes the same check as a
// click on OK.
void EditSettingsDlg::accept()
{
    if (nameEdit->text().isEmpty())
    {
        ShellMessages::critical(this, tr("The Name cannot be empty"));
        // Returning without calling the base class keeps the dialog open with everything entered
        // so far.
        return;
    }
    QDialog::accept();
}

} // namespace amplon
