/*
 * Edits a LUT preset's name, category, description, color space and interpolation method. The
 * caller sets the preset manager and details, runs the dialog and reads the getters after
 * acceptance; nothing is written to a preset here. OK passes through onOk(), which keeps the
 * dialog open while a needed field is blank. The object name, made from the constructor's name, is
 * also the settings group in which the window geometry is kept.
 */
#include "EditLUTDialog.h"

#include "DialogForm.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "PicklistWidget.h"
#include "PresetWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Builds one row of label, picklist and filler, and returns its holder so that the caller can add
// or hide the row as a whole. The new picklist comes back through the last argument, which must
// not be null; parent owns it all.
QWidget* picklistRow(QWidget* parent, const char* holderName, const QString& label, const char* picklistName,
                     const char* spacerName, PicklistWidget** picklist)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(holderName));
    auto* row = new QHBoxLayout(holder);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, holder));
    *picklist = new PicklistWidget(holder);
    (*picklist)->setObjectName(QLatin1String(picklistName));
    (*picklist)->setProperty("autoDefault", false);
    (*picklist)->setProperty("flat", true);
    row->addWidget(*picklist);
    auto* spacer = new QWidget(holder);
    spacer->setObjectName(QLatin1String(spacerName));
    // The filler takes the spare width, keeping the label and picklist together at the left.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(spacer);
    return holder;
}

// Selects by stored code, not by position. An unknown code leaves the current choice alone, so a
// default set earlier survives.
void makeCurrent(PicklistWidget* picklist, int code)
{
    const int index = picklist->findData(code);
    if (index >= 0)
        picklist->setCurrentIndex(index);
}

} // namespace

EditLUTDialog::EditLUTDialog(const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , name_(name)
{
    // Set before the geometry is read below, since it names the settings group. The name "Import"
    // gives "EditLUTDialog-Import", so dialogs with different names remember their sizes
    // separately.
    setObjectName(QStringLiteral("%1-%2").arg(QStringLiteral("EditLUTDialog"), name));
    setWindowTitle(tr("Edit LUT"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("EditPresetDialog", true);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(12);
    presetWidget_ = new PresetWidget(holder);
    presetWidget_->setObjectName(QStringLiteral("presetWidget"));
    holderLayout->addWidget(presetWidget_);

    auto* settingsHolder = new QWidget(holder);
    settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
    auto* verticalLayout_4 = new QVBoxLayout(settingsHolder);
    verticalLayout_4->setSpacing(4);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    verticalLayout_4->addWidget(picklistRow(settingsHolder, "colorSpaceHolder", tr("Color Space:"),
                                            "colorSpacePicklist", "colorSpaceSpacer", &colorSpacePicklist_));
    interpolationMethodHolder_ =
        picklistRow(settingsHolder, "interpolationMethodHolder", tr("Interpolation Method:"),
                    "interpolationMethodPicklist", "interpolationMethodSpacer", &interpolationMethodPicklist_);
    verticalLayout_4->addWidget(interpolationMethodHolder_);
    holderLayout->addWidget(settingsHolder);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* horizontalLayout_12 = new QHBoxLayout(buttonHolder);
    horizontalLayout_12->setSpacing(8);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_12->addStretch();
    cancelButton_ = makeFlatButton(tr("Cancel"), QStringLiteral("cancelButton"), buttonHolder, false);
    okButton_ = makeFlatButton(tr("OK"), QStringLiteral("okButton"), buttonHolder);
    horizontalLayout_12->addWidget(cancelButton_);
    horizontalLayout_12->addWidget(okButton_);
    // Return presses OK and so goes through the checks in onOk().
    okButton_->setDefault(true);
    holderLayout->addWidget(buttonHolder);
    verticalLayout->addWidget(holder);

    colorSpacePicklist_->addItem(tr("sRGB"), 1000);
    colorSpacePicklist_->addItem(tr("Adobe RGB (1998)"), 1002);
    colorSpacePicklist_->addItem(tr("ProPhoto RGB"), 1003);
    // ProPhoto RGB stays selected unless setPresetDetails() brings the code of another listed
    // space.
    makeCurrent(colorSpacePicklist_, 1003);
    interpolationMethodPicklist_->addItem(tr("Tetrahedral"), 1);
    interpolationMethodPicklist_->addItem(tr("Trilinear"), 0);
    // Position and code differ here: index 0 is Tetrahedral with code 1, and index 1 is Trilinear
    // with code 0. interpolationMethod() returns the code, so it gives 1 by default.
    interpolationMethodPicklist_->setCurrentIndex(0);
    // Hiding the row does not disable it: setPresetDetails() still sets the picklist and
    // interpolationMethod() still reads it.
    interpolationMethodHolder_->hide();

    connect(okButton_, &QPushButton::clicked, this, &EditLUTDialog::onOk);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    QSettings settings;
    settings.beginGroup(objectName());
    // With no stored geometry, or one that restoreGeometry() refuses, the dialog starts at 500 by
    // 300.
    if (!settings.contains(QStringLiteral("geometry"))
        || !restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(500, 300);
}

// Saves the geometry however the dialog ended, on Cancel as well as on OK.
EditLUTDialog::~EditLUTDialog()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// categoryRequired is passed to the widget and also kept, because onOk() decides by it whether a
// blank category may pass. Without a manager the category list is simply empty.
void EditLUTDialog::setPresetManager(PresetManager* manager, bool categoryRequired)
{
    categoryRequired_ = categoryRequired;
    if (manager)
        presetWidget_->setPresetManager(manager, categoryRequired);
    else
        presetWidget_->setCategories(QStringList(), categoryRequired);
}

void EditLUTDialog::setDefaultNewCategory(const QString& category)
{
    presetWidget_->setDefaultCategory(category);
}

// Call it after the constructor's defaults should give way to a preset's values; codes not in a
// picklist leave its choice as it was. The name gets the focus fully selected, so typing replaces
// it.
void EditLUTDialog::setPresetDetails(const QString& name, const QString& category, const QString& description,
                                     int colorSpace, int interpolationMethod)
{
    presetWidget_->setPresetDetails(name, category, description);
    presetWidget_->nameEdit()->setFocus();
    presetWidget_->nameEdit()->selectAll();
    makeCurrent(colorSpacePicklist_, colorSpace);
    makeCurrent(interpolationMethodPicklist_, interpolationMethod);
}

QString EditLUTDialog::presetName() const
{
    return presetWidget_->name().trimmed();
}

QString EditLUTDialog::presetCategory() const
{
    return presetWidget_->category().trimmed();
}

// Returned as typed, unlike the name and category, which are trimmed.
QString EditLUTDialog::presetDescription() const
{
    return presetWidget_->description();
}

int EditLUTDialog::colorSpace() const
{
    return colorSpacePicklist_->currentData().toInt();
}

int EditLUTDialog::interpolationMethod() const
{
    return interpolationMethodPicklist_->currentData().toInt();
}

void EditLUTDialog::warn(const QString& title, const QString& text)
{
    LvMessageBox::warning(this, title, text, QMessageBox::Ok);
}

// Checks the name first, then the category. A failed check warns, puts the focus on the field at
// fault and returns without accept(), so one problem is reported at a time. A name of three blanks
// is trimmed to nothing and fails.
void EditLUTDialog::onOk()
{
    if (presetName().isEmpty()) {
        warn(tr("Blank Name"), tr("Preset name cannot be blank"));
        presetWidget_->nameEdit()->setFocus();
        return;
    }
    const bool blankCategory = presetCategory().isEmpty();
    // A blank category passes only if none is required and the user is not entering a new one.
    // With categoryRequired_ false, a blank existing choice is accepted, but a new category left
    // blank is not.
    if (blankCategory && (categoryRequired_ || presetWidget_->isNewCategory())) {
        warn(tr("Blank Category"), tr("Preset category cannot be blank"));
        presetWidget_->categoryEdit()->setFocus();
        return;
    }
    accept();
}
