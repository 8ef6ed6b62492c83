/*
 * Runs a dialog for a preset's name, category and description and, on request, for the settings it
 * holds. Callers fill it through setters that mostly forward to the PresetWidget; the settings
 * part stays hidden until setMediaParams is called. OK leads to onOk, which accepts only after its
 * checks pass, and the caller then reads the result through presetName, presetCategory,
 * presetDescription and selectedMediaParams. Window geometry and the expanded state of the
 * settings are kept per owner name, loaded in the constructor and saved in the destructor. Two
 * helpers deal with files: one asks before replacing, one moves to the trash.
 */
#include "EditPresetDialog.h"

#include "DialogForm.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "PlatformHelpers.h"
#include "PresetWidget.h"
#include "SelectSettingsWidget.h"
#include "SharedSettings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QString kGeometry = QStringLiteral("geometry");
const QString kSettingsChecked = QStringLiteral("initialSettingsChecked");

} // namespace

// Plain pointers to the dialog's widgets and layouts. Qt's parent-child tree under the dialog owns
// them, so Form deletes nothing.
struct EditPresetDialog::Form {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* holder = nullptr;
    QVBoxLayout* holderLayout = nullptr;
    PresetWidget* presetWidget = nullptr;
    QWidget* settingsHolder = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    LvPushButton* settingsButton = nullptr;
    QScrollArea* settingsScrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QVBoxLayout* scrollAreaContentsLayout = nullptr;
    SelectSettingsWidget* selectSettingsWidget = nullptr;
    QWidget* spacerWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* buttonHolder = nullptr;
    QHBoxLayout* horizontalLayout_12 = nullptr;
    LvPushButton* selectAllButton = nullptr;
    LvPushButton* selectNoneButton = nullptr;
    LvPushButton* cancelButton = nullptr;
    LvPushButton* okButton = nullptr;

    // Builds the tree from the outside in. The order of the widgets in holderLayout is relied on
    // elsewhere: presetWidget is 0, settingsHolder 1, spacerWidget 2 and buttonHolder 3, and
    // setMediaParams and onSettingsButtonClicked set stretches by these indexes. A widget inserted
    // before them would shift the stretches to the wrong rows.
    void setupUi(QDialog* dialog)
    {
        dialog->resize(768, 334);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        holder = new QWidget(dialog);
        holder->setObjectName(QStringLiteral("holder"));
        holder->setProperty("EditPresetDialog", true);
        holderLayout = new QVBoxLayout(holder);
        holderLayout->setObjectName(QStringLiteral("holderLayout"));
        holderLayout->setSpacing(12);

        presetWidget = new PresetWidget(holder);
        presetWidget->setObjectName(QStringLiteral("presetWidget"));
        holderLayout->addWidget(presetWidget);

        settingsHolder = new QWidget(holder);
        settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
        verticalLayout_4 = new QVBoxLayout(settingsHolder);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(4);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(settingsHolder);
        widget->setObjectName(QStringLiteral("widget"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        // Form is not a QObject, so its texts are translated through EditPresetDialog::tr and
        // belong to the dialog's context.
        settingsButton = makeFlatButton(EditPresetDialog::tr("Settings"), QStringLiteral("settingsButton"), widget);
        settingsButton->setFocusPolicy(Qt::NoFocus);
        settingsButton->setCheckable(true);
        settingsButton->setProperty("LeftExpander", true);
        settingsButton->setProperty("Header", true);
        horizontalLayout->addWidget(settingsButton);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_4->addWidget(widget);
        settingsScrollArea = new QScrollArea(settingsHolder);
        settingsScrollArea->setObjectName(QStringLiteral("settingsScrollArea"));
        settingsScrollArea->setMinimumSize(750, 220);
        settingsScrollArea->setWidgetResizable(true);
        // Made without a parent, because setWidget below hands it to the scroll area, which then
        // owns it.
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        scrollAreaContentsLayout = new QVBoxLayout(scrollAreaWidgetContents);
        scrollAreaContentsLayout->setObjectName(QStringLiteral("scrollAreaContentsLayout"));
        scrollAreaContentsLayout->setSpacing(8);
        // Only the left and right margins are chosen here; top and bottom keep the values the
        // layout already has.
        const QMargins margins = scrollAreaContentsLayout->contentsMargins();
        scrollAreaContentsLayout->setContentsMargins(20, margins.top(), 40, margins.bottom());
        selectSettingsWidget = new SelectSettingsWidget(scrollAreaWidgetContents);
        selectSettingsWidget->setObjectName(QStringLiteral("selectSettingsWidget"));
        scrollAreaContentsLayout->addWidget(selectSettingsWidget);
        settingsScrollArea->setWidget(scrollAreaWidgetContents);
        verticalLayout_4->addWidget(settingsScrollArea);
        holderLayout->addWidget(settingsHolder);

        spacerWidget = new QWidget(holder);
        spacerWidget->setObjectName(QStringLiteral("spacerWidget"));
        verticalLayout_2 = new QVBoxLayout(spacerWidget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        holderLayout->addWidget(spacerWidget);

        buttonHolder = new QWidget(holder);
        buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
        horizontalLayout_12 = new QHBoxLayout(buttonHolder);
        horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
        horizontalLayout_12->setSpacing(8);
        horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
        selectAllButton =
            makeFlatButton(EditPresetDialog::tr("Select All"), QStringLiteral("selectAllButton"), buttonHolder);
        selectNoneButton =
            makeFlatButton(EditPresetDialog::tr("Select None"), QStringLiteral("selectNoneButton"), buttonHolder);
        cancelButton = makeFlatButton(EditPresetDialog::tr("Cancel"), QStringLiteral("cancelButton"), buttonHolder);
        okButton = makeFlatButton(EditPresetDialog::tr("OK"), QStringLiteral("okButton"), buttonHolder);
        // Enter in the dialog can thus press OK, which still goes through the checks in onOk.
        okButton->setDefault(true);
        horizontalLayout_12->addWidget(selectAllButton);
        horizontalLayout_12->addWidget(selectNoneButton);
        horizontalLayout_12->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout_12->addWidget(cancelButton);
        horizontalLayout_12->addWidget(okButton);
        holderLayout->addWidget(buttonHolder);
        verticalLayout->addWidget(holder);
        QWidget::setTabOrder(cancelButton, okButton);
    }
};

// Starts in the short form, with the settings part, the filler below it and both select buttons
// hidden; setMediaParams brings them in.
EditPresetDialog::EditPresetDialog(const QString& ownerName, QWidget* parent)
    : QDialog(parent,
              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_form(std::make_unique<Form>()), m_ownerName(ownerName)
{
    // Set before anything is loaded, because the object name is also the settings group: the owner
    // "Export" gives "EditPresetDialog-Export". The destructor uses the name again, so renaming
    // the dialog later would save under another group.
    setObjectName(QStringLiteral("EditPresetDialog-%1").arg(ownerName));
    m_form->setupUi(this);
    setWindowTitle(tr("Edit Preset"));
    m_form->settingsHolder->hide();
    m_form->spacerWidget->hide();
    m_form->selectAllButton->hide();
    m_form->selectNoneButton->hide();
    connect(m_form->selectAllButton, &QPushButton::clicked, m_form->selectSettingsWidget,
            &SelectSettingsWidget::selectAll);
    connect(m_form->selectNoneButton, &QPushButton::clicked, m_form->selectSettingsWidget,
            &SelectSettingsWidget::selectNone);
    // OK is not connected to accept directly: onOk decides whether the dialog may close.
    connect(m_form->okButton, &QPushButton::clicked, this, &EditPresetDialog::onOk);
    connect(m_form->cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    QSettings settings;
    settings.beginGroup(objectName());
    // On the first use for an owner there is no saved geometry, and 500 by 300 replaces the 768 by
    // 334 from setupUi.
    if (settings.contains(kGeometry))
        restoreGeometry(settings.value(kGeometry).toByteArray());
    else
        resize(500, 300);
    SharedSettings shared;
    shared.beginGroup(objectName());
    // Only remembered here; it takes effect when setMediaParams shows the settings part.
    m_settingsExpanded = shared.value(kSettingsChecked, false).toBool();
}

// Saves whether the dialog was accepted or cancelled. If the settings part was not used, the
// expanded state goes back as it was loaded.
EditPresetDialog::~EditPresetDialog()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(kGeometry, saveGeometry());
    SharedSettings shared;
    shared.beginGroup(objectName());
    shared.setValue(kSettingsChecked, m_settingsExpanded);
}

PresetWidget* EditPresetDialog::presetWidget() const
{
    return m_form->presetWidget;
}

void EditPresetDialog::setPresetManager(PresetManager* manager, bool categoryRequired)
{
    m_form->presetWidget->setPresetManager(manager, categoryRequired);
}

void EditPresetDialog::setPreset(Preset* preset)
{
    m_form->presetWidget->setPreset(preset);
}

void EditPresetDialog::showSelectedPreset()
{
    m_form->presetWidget->showSelectedPreset();
}

// The protected categories stay with the dialog, since onOk checks them; the widget gets only the
// choices and whether one is required.
void EditPresetDialog::setCategories(const QStringList& categories, bool categoryRequired,
                                     const QStringList& protectedCategories)
{
    m_form->presetWidget->setCategories(categories, categoryRequired);
    m_protectedCategories = protectedCategories;
}

void EditPresetDialog::setPresetDetails(const QString& name, const QString& category, const QString& description)
{
    m_form->presetWidget->setPresetDetails(name, category, description);
}

void EditPresetDialog::setDefaultCategory(const QString& text)
{
    m_form->presetWidget->setDefaultCategory(text);
}

// Turns the dialog into its long form and loads the settings to choose from. It may be called
// again with other parameters: the widgets are simply refreshed, and m_settingsUsed keeps the
// button from being connected twice.
void EditPresetDialog::setMediaParams(const MediaParams& params, int fileType)
{
    Form& f = *m_form;
    f.presetWidget->fixDescriptionHeight();
    f.selectSettingsWidget->setMediaParams(params, fileType);
    f.holderLayout->setStretch(1, 1);
    f.settingsHolder->show();
    f.spacerWidget->show();
    f.selectAllButton->setVisible(m_settingsExpanded);
    f.selectNoneButton->setVisible(m_settingsExpanded);
    // The button has to carry the remembered state before the slot is called, because the slot
    // reads the button and overwrites m_settingsExpanded with what it finds.
    f.settingsButton->setChecked(m_settingsExpanded);
    onSettingsButtonClicked();
    // A second connection would run the slot twice for each click.
    if (!m_settingsUsed)
        connect(f.settingsButton, &QPushButton::clicked, this, &EditPresetDialog::onSettingsButtonClicked);
    // From now on onOk also validates the selected settings.
    m_settingsUsed = true;
}

MediaParams EditPresetDialog::selectedMediaParams() const
{
    return m_form->selectSettingsWidget->selectedMediaParams();
}

// Spaces at both ends are dropped, so a name of blanks comes out empty and fails the check in
// onOk.
QString EditPresetDialog::presetName() const
{
    return m_form->presetWidget->name().trimmed();
}

QString EditPresetDialog::presetCategory() const
{
    return m_form->presetWidget->category().trimmed();
}

// Returned as typed, unlike the name and the category, which are trimmed.
QString EditPresetDialog::presetDescription() const
{
    return m_form->presetWidget->description();
}

void EditPresetDialog::warn(const QString& title, const QString& text)
{
    LvMessageBox::warning(this, title, text, QMessageBox::Ok);
}

// Checks name, category, protected categories and settings in that order. The first failure
// returns with the dialog still open, so the user meets one problem at a time and keeps what was
// entered.
void EditPresetDialog::onOk()
{
    PresetWidget* widget = m_form->presetWidget;
    if (presetName().isEmpty()) {
        warn(tr("Blank Name"), tr("Preset name cannot be blank"));
        widget->nameEdit()->setFocus();
        return;
    }
    const QString category = presetCategory();
    // A required category must not be empty. When it is optional, leaving it empty is fine unless
    // the user chose to enter a new category and typed nothing.
    const bool blankCategory =
        widget->isCategoryRequired() ? category.isEmpty() : widget->isNewCategory() && category.isEmpty();
    if (blankCategory) {
        warn(tr("Blank Category"), tr("Preset category cannot be blank"));
        widget->categoryEdit()->setFocus();
        return;
    }
    for (const QString& taken : m_protectedCategories) {
        // The category is trimmed and case is ignored: with "Default" protected, typing " default
        // " is refused too. The message quotes the protected spelling.
        if (taken.compare(category, Qt::CaseInsensitive) == 0) {
            warn(tr("Protected Category"), tr("\"%1\" is a protected category and cannot be used").arg(taken));
            return;
        }
    }
    // Skipped for a dialog without the settings part, where the user had nothing to select.
    if (m_settingsUsed && !m_form->selectSettingsWidget->validateSelection())
        return;
    // Comes after the checks, so that a refused category is not remembered.
    widget->rememberCategory();
    accept();
}

// Matches the view to the button's checked state. Expanded, the settings row takes the spare
// height; collapsed, the stretch moves to the spacer row, so the header stays up under the preset
// fields instead of spreading out. The state is also kept for the destructor to save.
void EditPresetDialog::onSettingsButtonClicked()
{
    const bool expanded = m_form->settingsButton->isChecked();
    m_form->settingsScrollArea->setVisible(expanded);
    m_form->selectAllButton->setVisible(expanded);
    m_form->selectNoneButton->setVisible(expanded);
    m_form->holderLayout->setStretch(1, expanded ? 1 : 0);
    m_form->holderLayout->setStretch(2, expanded ? 0 : 1);
    m_settingsExpanded = expanded;
}

// Returns true when the caller may write to path. Nothing is asked when no file is there, and a
// link whose target is missing counts as no file.
bool EditPresetDialog::confirmReplace(QWidget* parent, const QString& path, const QString& displayName)
{
    // Only a Yes replaces: a box closed without an answer keeps the file.
    if (!QFileInfo::exists(path))
        return true;
    // Yes is the default button, so pressing Enter replaces the file.
    return LvMessageBox::question(parent, tr("Lumivane"),
                                  tr(" '%1' already exists. Would you like to replace it? This operation cannot be "
                                     "undone")
                                      .arg(displayName),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

// Returns true when path is gone afterwards, including when there was nothing to delete. On
// failure it tells the user before it returns false, so callers need no message of their own.
bool EditPresetDialog::deleteFile(QWidget* parent, const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is missing; the isSymLink test lets
    // such a link be moved to the trash as well.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (moveToTrash(info))
        return true;
    LvMessageBox::critical(parent, tr("Lumivane"),
                           tr("The file '%1' could not be deleted.\n Please make sure it is writable and that is not "
                              "opened by another process.")
                               .arg(path),
                           QMessageBox::Ok);
    return false;
}
