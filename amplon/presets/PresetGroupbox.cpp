#include "PresetGroupbox.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QToolTip>

#include "DisclosureLayout.h"
#include "EditSettingsDlg.h"
#include "FilterWindow.h"
#include "GeneralFilter.h"
#include "ParameterControl.h"
#include "ParameterKeys.h"
#include "PresetComboBox.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "ShellMessages.h"
#include "toolButtonStyle.h"

namespace amplon {

PresetGroupbox::PresetGroupbox(int key, int disclosureKey, FilterWindow* window, QString const& title,
                               QString const& toolTip, QString const& presetFolder, bool addDisclosureLayout,
                               bool autoRotate)
    : QGroupBox(title), groupKey(key), folder(presetFolder), owner(window), offerAutoRotate(autoRotate),
      comboToolTip(toolTip)
{
    runDialog = [](EditSettingsDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    askDelete = [this](QString const& text) {
        QMessageBox box(QMessageBox::NoIcon, ProductIdentity::productFamilyName(), text,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    };
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        factoryBase = general->factorySettingsFolder();
        userBase = general->userSettingsFolder();
    }
    if (!userBase.isEmpty())
        QDir().mkpath(userBase + QLatin1Char('/') + folder);
    presets = new QMenu(this);
    manage = new QMenu;
    connect(presets, &QMenu::hovered, this, &PresetGroupbox::menu_hover);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(layoutMargin, layoutMargin, 2, layoutMargin);
    disclosure = new DisclosureLayout(disclosureKey);
    connect(disclosure, &DisclosureLayout::disclosureClicked, this, &PresetGroupbox::OpenControlsButtonClicked);
    label = new QLabel(tr("Preset: "));
    label->setToolTip(tr("Preset for the controls below"));
    manageButton = new QToolButton;
    manageButton->setObjectName(QStringLiteral("managePresetsButton"));
    manageButton->setStyle(new toolButtonStyle);
    manageButton->setPopupMode(QToolButton::InstantPopup);
    QIcon icon(QStringLiteral(":/icons/manage_preset.png"));
    if (icon.availableSizes().isEmpty())
        icon = QIcon::fromTheme(QStringLiteral("preferences-other"), style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    manageButton->setIcon(icon);
    manageButton->setMenu(manage);
    manageButton->setToolTip(tr("Manage Presets"));
    manageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    manageButton->setAutoRaise(true);
    combo = new PresetComboBox;
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setToolTip(comboToolTip);
    combo->setFrame(true);
    combo->menu = presets;
    combo->insertItem(0, QIcon(), current.DisplayName());
    RebuildPresetMenus();
    auto* header = new QHBoxLayout;
    header->addWidget(label);
    header->addWidget(combo, 2);
    header->addWidget(manageButton);
    header->addStretch(0);
    disclosure->SetHeader(header);
    if (addDisclosureLayout)
        mainLayout->addLayout(disclosure);
}

PresetGroupbox::~PresetGroupbox()
{
    delete manage;
}

void PresetGroupbox::AddParameterControl(ParameterControl* control, bool alwaysVisible)
{
    disclosure->AddWidget(control, alwaysVisible);
    connect(control, &ParameterControl::ValueChanged, this, &PresetGroupbox::ParameterControlChanged);
    connect(this, &PresetGroupbox::ValueChanged, control, &ParameterControl::SetValueWithKey);
    controls.append(control);
}

void PresetGroupbox::SetLabel(QString const& text, QString const& toolTip)
{
    label->setText(text);
    label->setToolTip(toolTip);
}

bool PresetGroupbox::undoing() const
{
    return owner && owner->isUndoing();
}

QVector<int> PresetGroupbox::groupKeys() const
{
    QVector<int> keys;
    for (ParameterControl* control : controls)
        keys += control->GetParameterKeys();
    return keys;
}

void PresetGroupbox::addPresets(QString const& base, bool factory)
{
    if (base.isEmpty())
        return;
    QString const path = base + QLatin1Char('/') + folder;
    QDir dir(path);
    if (!dir.exists())
        QDir().mkpath(path);
    QStringList const files = dir.entryList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name);
    for (QString const& file : files)
    {
        int const readsBefore = headers.reads();
        PresetHeaderCache::Header const h = headers.header(dir.filePath(file), folder);
        if (!h.valid)
        {
            // Said once per version of the file: the menus are rebuilt at
            // every control change.
            if (headers.reads() != readsBefore)
                qWarning("The preset %s cannot be read; it is left out of the menu.",
                         qUtf8Printable(QDir::toNativeSeparators(dir.filePath(file))));
            continue;
        }
        QMenu* into = presets;
        if (factory && !h.category.isEmpty())
        {
            if (!categoryMenus.contains(h.category))
                categoryMenus.insert(h.category, presets->addMenu(h.category));
            into = categoryMenus.value(h.category);
        }
        QAction* action = into->addAction(h.name);
        connect(action, &QAction::triggered, this,
                factory ? &PresetGroupbox::FactoryPresetSelected : &PresetGroupbox::UserPresetSelected);
        if (!h.description.isEmpty())
            action->setToolTip(h.description);
        action->setCheckable(true);
        QString base = file;
        if (base.endsWith(QLatin1String(".r1o")))
            base.chop(4);
        action->setData(PresetEntry(factory ? PresetEntry::Factory : PresetEntry::User, folder, base).Descriptor());
        action->setChecked(current.DisplayName() == h.name &&
                           current.kind == (factory ? PresetEntry::Factory : PresetEntry::User));
    }
}

void PresetGroupbox::RebuildPresetMenus()
{
    presets->clear();
    categoryMenus.clear();
    if (current.IsCustom())
    {
        QAction* action = presets->addAction(current.MenuTitle());
        action->setCheckable(true);
        action->setChecked(true);
        presets->addSeparator();
    }
    int const before = presets->actions().size();
    addPresets(factoryBase, true);
    if (presets->actions().size() > before)
        presets->addSection(tr("User Settings"));
    addPresets(userBase, false);
    manage->clear();
    manage->addAction(tr("Save As Preset"), this, &PresetGroupbox::SavePresetSelected);
    manage->addAction(tr("Delete"), this, &PresetGroupbox::DeletePresetSelected)->setEnabled(current.kind == PresetEntry::User);
    manage->addAction(tr("Rename"), this, &PresetGroupbox::RenamePresetSelected)->setEnabled(current.kind == PresetEntry::User);
    combo->setItemText(0, current.ComboText());
}

void PresetGroupbox::FactoryPresetSelected()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        LoadPreset(0, action->data().toString());
    RebuildPresetMenus();
}

void PresetGroupbox::UserPresetSelected()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        LoadPreset(1, action->data().toString());
    RebuildPresetMenus();
}

void PresetGroupbox::LoadPreset(int userSetting, QString const& descriptor)
{
    current.SetFromDescriptor(folder, descriptor);
    if (current.IsCustom())
        return;
    QVector<int> const keys = groupKeys();
    FilterParameters parameters;
    if (SettingsFile::readSettingsFileParameters(current.FilePath(), parameters))
    {
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            for (int key : keys)
                if (key == it.key())
                    emit ValueChanged(key, it.value());
    }
    current.SetFromDescriptor(folder, descriptor);
    emit ValueChanged(groupKey, current.Descriptor());
    emit AddUndoStep();
    emit PresetFinishedLoading(groupKey, userSetting == 1);
}

void PresetGroupbox::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != groupKey)
        return;
    current.SetFromDescriptor(folder, val.toString());
    combo->setItemText(0, current.DisplayName());
    RebuildPresetMenus();
}

void PresetGroupbox::ParameterControlChanged(int, QVariant)
{
    if (current.IsCustom())
        return;
    if (!undoing())
    {
        if (current.kind == PresetEntry::Factory)
        {
            QString const name = current.DisplayName();
            current.MakeCustom(name);
        }
        RebuildPresetMenus();
    }
    emit ValueChanged(groupKey, current.Descriptor());
}

bool PresetGroupbox::CurrentValuesMatchPreset()
{
    if (current.IsCustom())
        return true;
    GeneralFilter* general = GeneralFilter::instance();
    QString const path = current.FilePath();
    if (!general || path.isEmpty())
        return false;
    FilterParameters const now = general->parametersToSave();
    QVector<int> const keys = groupKeys();
    FilterParameters stored;
    if (!SettingsFile::readSettingsFileParameters(path, stored))
        return false;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        for (int key : keys)
            if (key == it.key() && it.value() != now.value(key))
                return false;
    return true;
}

void PresetGroupbox::VerifyPreset()
{
    if (undoing() || CurrentValuesMatchPreset() || !isVisible())
        return;
    current.MakeCustom(PresetEntry::customWord());
    RebuildPresetMenus();
    // The parameters name what the box shows: a setting that no longer
    // matches the preset is not stored (or undone to) as that preset.
    emit ValueChanged(groupKey, current.Descriptor());
}

void PresetGroupbox::menu_hover(QAction* action)
{
    QString const tip = action->toolTip().isEmpty() ? action->text() : action->toolTip();
    QToolTip::showText(QCursor::pos(), tip, categoryMenus.value(action->text()));
}

void PresetGroupbox::MakeModeCustom()
{
    current.MakeCustom(PresetEntry::customWord());
    RebuildPresetMenus();
}

void PresetGroupbox::MakeModeCustomWithName(QString name)
{
    current.MakeCustom(name);
    RebuildPresetMenus();
}

void PresetGroupbox::MakeModeNotCustom()
{
    current.kind = current.previousKind;
    if (!current.previousDisplayName.isEmpty())
        current.displayName = current.previousDisplayName;
    if (current.kind == PresetEntry::Custom)
        current.kind = PresetEntry::User;
    RebuildPresetMenus();
}

void PresetGroupbox::MakeModeNotCustomWithName(QString name)
{
    current.kind = current.previousKind;
    if (!current.previousDisplayName.isEmpty())
        current.displayName = current.previousDisplayName;
    if (current.kind == PresetEntry::Custom)
        current.kind = PresetEntry::User;
    current.displayName = name;
    RebuildPresetMenus();
}

QString PresetGroupbox::userPresetPath(QString const& name) const
{
    return SettingFiles::settingFilePath(QString(), name, userBase, folder);
}

FilterParameters PresetGroupbox::localeTexts(QString const& name, QString const& description, FilterParameters parameters) const
{
    QString const locale = QLocale::system().name();
    parameters.insert(keys::SettingNames, QVariantMap{{locale, name}});
    parameters.insert(keys::SettingDescriptions, QVariantMap{{locale, description}});
    return parameters;
}

void PresetGroupbox::SavePresetSelected()
{
    GeneralFilter* general = GeneralFilter::instance();
    FilterParameters copy = general ? general->currentParameters : FilterParameters();
    QString proposed = current.DisplayName();
    if (proposed == PresetEntry::customWord())
        proposed = tr("New Setting");
    EditSettingsDlg dialog(this, proposed, QString(), QStringList(), QString(), false, offerAutoRotate);
    if (!runDialog(dialog))
        return;
    QString const name = dialog.nameEdit->text();
    QString const description = dialog.description();
    dialog.storeAutoRotateInParameters(copy);
    QString const path = userPresetPath(name);
    if (!SettingFiles::confirmReplace(this, path, name))
        return;
    FilterParameters file = localeTexts(name, description, FilterParameters());
    file.insert(keys::SettingCategories, QVariantMap{{QLocale::system().name(), QString()}});
    for (ParameterControl* control : controls)
        for (int key : control->GetParameterKeys())
            file.insert(key, copy.value(key));
    // The new file is complete before anything is replaced; a failed
    // write leaves the files and the choice as they were.
    if (!SettingFiles::writeReplacing(this, path, file, folder))
        return;
    // The descriptor names the new file: its base name is the preset name.
    current = PresetEntry(PresetEntry::User, folder, QFileInfo(path).completeBaseName());
    current.displayName = name;
    RebuildPresetMenus();
    emit ValueChanged(groupKey, current.Descriptor());
}

void PresetGroupbox::DeletePresetSelected()
{
    QString const name = current.DisplayName();
    if (!askDelete(tr("Are you sure you want to delete '") + name + tr("'? This operation cannot be undone")))
        return;
    if (!SettingFiles::deleteSettingFile(this, userPresetPath(name)))
        return;
    current.MakeCustom(PresetEntry::customWord());
    current.presetName = QStringLiteral("Custom");
    RebuildPresetMenus();
}

void PresetGroupbox::RenamePresetSelected()
{
    QString const oldName = current.DisplayName();
    QString const oldPath = userPresetPath(oldName);
    FilterParameters parameters;
    SettingsFile::readSettingsFileParameters(oldPath, parameters);
    QString const locale = QLocale::system().name();
    QString const proposed = parameters.value(keys::SettingDescriptions).toMap().value(locale).toString();
    EditSettingsDlg dialog(this, oldName, QString(), QStringList(), proposed, false, false);
    if (!runDialog(dialog))
        return;
    QString const name = dialog.nameEdit->text();
    QString const description = dialog.description();
    QString const path = userPresetPath(name);
    if (!SettingFiles::confirmReplace(this, path, name))
        return;
    // The renamed file is written whole first; the old one goes only then.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!SettingsFile::writeSettingsFile(path, localeTexts(name, description, parameters), folder))
    {
        ShellMessages::critical(this, tr("The file could not be written."));
        return;
    }
    // An old file that cannot go is reported; the rename stands.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(oldPath).absoluteFilePath())
        SettingFiles::deleteSettingFile(this, oldPath);
    current = PresetEntry(PresetEntry::User, folder, QFileInfo(path).completeBaseName());
    current.displayName = name;
    RebuildPresetMenus();
    emit ValueChanged(groupKey, current.Descriptor());
}

} // namespace amplon
