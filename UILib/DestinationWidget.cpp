/*
 * Edits a DestinationSettings object: where files go, plus backup copies and DNG conversion when
 * copying. Data runs in a loop: user actions call setters on the settings, and the settings'
 * change signals bring the controls up to date. Write-back hangs on signals that only a user
 * triggers, or is held off by the updating_ flag, so a refresh does not write to the settings
 * again. The settings belong to the caller and may be null, in which case the handlers do nothing.
 * Set the preset manager before the settings, and call validate before using the result.
 */
#include "DestinationWidget.h"

#include "DestinationPreset.h"
#include "DestinationPresetManager.h"
#include "DestinationSettings.h"
#include "FileNamingSettings.h"
#include "GearButton.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The row's layout comes back through the last argument, which must not be null. The layout
// belongs to the returned widget, so callers only add to it.
QWidget* row(QWidget* parent, const char* name, int spacing, QHBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    *layout = new QHBoxLayout(widget);
    (*layout)->setSpacing(spacing);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

// Takes the location as a plain number and casts it to the Qt enum. A platform may offer several
// folders for one location or none; the first is used, with the home folder as fallback.
QString firstStandardFolder(int location)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::StandardLocation(location));
    return folders.isEmpty() ? QDir::homePath() : folders.first();
}

} // namespace

DestinationWidget::DestinationWidget(QWidget* parent)
    : QWidget(parent)
    , example_(FileNamingSettings::exampleMediaItem())
{
    setObjectName(QStringLiteral("DestinationWidget"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(8);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // Radio buttons exclude each other by themselves only among siblings. These four sit in
    // separate row widgets, so the group is what keeps just one of them checked.
    buttonGroup_ = new QButtonGroup(this);
    buttonGroup_->setExclusive(true);

    QHBoxLayout* sameFolderLayout = nullptr;
    sameFolderWidget_ = row(this, "sameFolderWidget", 8, &sameFolderLayout);
    sameFolderRadioButton_ = new QRadioButton(tr("Same folder as original image"), sameFolderWidget_);
    sameFolderRadioButton_->setObjectName(QStringLiteral("sameFolderRadioButton"));
    sameFolderLayout->addWidget(sameFolderRadioButton_);
    sameFolderLayout->addStretch();
    destinationPresetButton_ =
        makeGearButton(sameFolderWidget_, QStringLiteral("destinationPresetButton"), tr("Manage destination presets"));
    // Stays hidden until setPresetManager supplies a manager, since its menu would have nothing to
    // list.
    destinationPresetButton_->hide();
    sameFolderLayout->addWidget(destinationPresetButton_);
    verticalLayout->addWidget(sameFolderWidget_);

    QHBoxLayout* standardLocationLayout = nullptr;
    QWidget* standardLocationWidget = row(this, "standardLocationWidget", 8, &standardLocationLayout);
    standardLocationRadioButton_ = new QRadioButton(tr("Standard Location:"), standardLocationWidget);
    standardLocationRadioButton_->setObjectName(QStringLiteral("standardLocationRadioButton"));
    standardLocationLayout->addWidget(standardLocationRadioButton_);
    standardLocationPicklist_ = new QComboBox(standardLocationWidget);
    standardLocationPicklist_->setObjectName(QStringLiteral("standardLocationPicklist"));
    // The location number is stored as item data. Both directions depend on it: a pick reads it
    // back with itemData, and a settings change finds its entry with findData.
    for (const auto& location : DestinationSettings::standardLocations())
        standardLocationPicklist_->addItem(location.second, location.first);
    standardLocationLayout->addWidget(standardLocationPicklist_);
    standardLocationLayout->addStretch();
    verticalLayout->addWidget(standardLocationWidget);

    QHBoxLayout* otherFolderLayout = nullptr;
    QWidget* otherFolderWidget = row(this, "otherFolderWidget", 0, &otherFolderLayout);
    newFolderRadioButton_ = new QRadioButton(otherFolderWidget);
    newFolderRadioButton_->setObjectName(QStringLiteral("newFolderRadioButton"));
    otherFolderLayout->addWidget(newFolderRadioButton_);
    browseButton_ = new LvPushButton(tr("Other Folder"), otherFolderWidget);
    browseButton_->setObjectName(QStringLiteral("browseButton"));
    browseButton_->setFlat(true);
    browseButton_->setAutoDefault(false);
    otherFolderLayout->addWidget(browseButton_);
    otherFolderLayout->addSpacing(8);
    folderLineEdit_ = new QLineEdit(otherFolderWidget);
    folderLineEdit_->setObjectName(QStringLiteral("folderLineEdit"));
    // Shows a path that may be shortened to "~/...", so it is for display only; the folder is
    // chosen through the browse button.
    folderLineEdit_->setReadOnly(true);
    otherFolderLayout->addWidget(folderLineEdit_);
    verticalLayout->addWidget(otherFolderWidget);

    QHBoxLayout* askLaterLayout = nullptr;
    askLaterWidget_ = row(this, "askLaterWidget", 8, &askLaterLayout);
    askLaterRadioButton_ = new QRadioButton(tr("Prompt me when exporting"), askLaterWidget_);
    askLaterRadioButton_->setObjectName(QStringLiteral("askLaterRadioButton"));
    askLaterLayout->addWidget(askLaterRadioButton_);
    askLaterLayout->addStretch();
    verticalLayout->addWidget(askLaterWidget_);

    QHBoxLayout* backupLayout = nullptr;
    backupWidget_ = row(this, "backupWidget", 8, &backupLayout);
    backupCheckBox_ = new QCheckBox(tr("Make backup copies"), backupWidget_);
    backupCheckBox_->setObjectName(QStringLiteral("backupCheckBox"));
    backupLayout->addWidget(backupCheckBox_);
    QHBoxLayout* backupFolderLayout = nullptr;
    backupFolderWidget_ = row(backupWidget_, "backupFolderWidget", 8, &backupFolderLayout);
    backupLineEdit_ = new QLineEdit(backupFolderWidget_);
    backupLineEdit_->setObjectName(QStringLiteral("backupLineEdit"));
    backupLineEdit_->setReadOnly(true);
    backupLineEdit_->setPlaceholderText(tr("Select Location..."));
    backupFolderLayout->addWidget(backupLineEdit_);
    backupButton_ = new QToolButton(backupFolderWidget_);
    backupButton_->setObjectName(QStringLiteral("backupButton"));
    backupButton_->setFixedSize(22, 22);
    backupButton_->setIcon(QIcon(QStringLiteral(":/res/folder.png")));
    backupButton_->setIconSize(QSize(18, 18));
    backupButton_->setToolTip(tr("Change location for backup copies"));
    backupFolderLayout->addWidget(backupButton_);
    backupLayout->addWidget(backupFolderWidget_);
    // Matches the check box, which starts unchecked. From here on its toggled signal shows and
    // hides the folder field.
    backupFolderWidget_->hide();
    backupWidget_->hide();
    verticalLayout->addWidget(backupWidget_);

    QHBoxLayout* convertLayout = nullptr;
    convertToDngWidget_ = row(this, "convertToDngWidget", 8, &convertLayout);
    convertToDngCheckBox_ = new QCheckBox(tr("Convert RAW files to DNG"), convertToDngWidget_);
    convertToDngCheckBox_->setObjectName(QStringLiteral("convertToDngCheckBox"));
    convertLayout->addWidget(convertToDngCheckBox_);
    convertLayout->addStretch();
    dngConverterWarningWidget_ = new QToolButton(convertToDngWidget_);
    dngConverterWarningWidget_->setObjectName(QStringLiteral("dngConverterWarningWidget"));
    dngConverterWarningWidget_->setIcon(QIcon(QStringLiteral(":/res/warning.png")));
    dngConverterWarningWidget_->setText(tr("Configure DNG Converter"));
    dngConverterWarningWidget_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dngConverterWarningWidget_->setAutoRaise(true);
    dngConverterWarningWidget_->hide();
    convertLayout->addWidget(dngConverterWarningWidget_);
    convertToDngWidget_->hide();
    // Showing and enabling this row are separate: setCopyMode controls the first,
    // setConvertToDngEnabled the second.
    convertToDngWidget_->setEnabled(false);
    verticalLayout->addWidget(convertToDngWidget_);

    for (QRadioButton* button :
         {sameFolderRadioButton_, standardLocationRadioButton_, newFolderRadioButton_, askLaterRadioButton_})
        buttonGroup_->addButton(button);
    presetMenu_ = new QMenu(this);
    presetMenu_->setObjectName(QStringLiteral("destinationPresetMenu"));
    presetMenu_->setToolTipsVisible(true);
    destinationPresetButton_->setMenu(presetMenu_);
    // The menu is filled each time it opens, so it reflects the presets and the copy mode of that
    // moment.
    connect(presetMenu_, &QMenu::aboutToShow, this, [this] {
        if (!presetManager_)
            return;
        // A card copy cannot go into the card's own folders.
        const bool copying = copyMode_;
        // While copying, the predicate is true for presets that keep the original folder and for
        // presets that are not destination presets at all. Outside copy mode it is false for every
        // preset.
        presetManager_->addActionsTo(*presetMenu_, nullptr, [copying](Preset* preset) {
            if (!copying)
                return false;
            auto* destination = dynamic_cast<DestinationPreset*>(preset);
            return !destination
                   || destination->settings().baseLocation()
                          == DestinationSettings::DestinationOriginalLocation;
        });
    });
    connect(presetMenu_, &QMenu::aboutToHide, presetMenu_, &QMenu::clear);
    // The group reports the button switched off as well as the one switched on, so one choice can
    // call the handler twice. The handler therefore reads the buttons' state and ignores the
    // signal's arguments.
    connect(buttonGroup_, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            &DestinationWidget::onButtonGroupToggled);
    // activated fires only for a user's pick, so setCurrentIndex during a refresh does not write
    // to the settings.
    connect(standardLocationPicklist_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (settings_)
            settings_->setStandardLocation(
                QStandardPaths::StandardLocation(standardLocationPicklist_->itemData(index).toInt()));
    });
    connect(browseButton_, &QPushButton::clicked, this, &DestinationWidget::onBrowseClicked);
    // toggled also fires when the settings change the box, so the folder field follows in both
    // cases. The write-back below uses clicked, which setChecked does not emit.
    connect(backupCheckBox_, &QCheckBox::toggled, backupFolderWidget_, &QWidget::setVisible);
    connect(backupCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (settings_)
            settings_->setBackupCopies(checked);
    });
    connect(backupButton_, &QToolButton::clicked, this, &DestinationWidget::onBackupButtonClicked);
    connect(convertToDngCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (settings_)
            settings_->setConvertToDng(checked);
    });
    connect(dngConverterWarningWidget_, &QToolButton::clicked, this, &DestinationWidget::configureDNGConverter);
}

DestinationWidget::~DestinationWidget() = default;

// Null hides the gear button. The current settings are not passed on here; that happens in
// setDestinationSettings, which is why the manager should be set first.
void DestinationWidget::setPresetManager(DestinationPresetManager* manager)
{
    presetManager_ = manager;
    destinationPresetButton_->setVisible(manager != nullptr);
}

// Switches to another settings object, or to none with null. The old object is not deleted, and
// the preset manager is told of the change in either case.
void DestinationWidget::setDestinationSettings(DestinationSettings* settings)
{
    if (settings_)
        disconnect(settings_, nullptr, this, nullptr);
    settings_ = settings;
    if (settings_) {
        // Loads the controls before connecting, so they show the new object's values at once
        // without waiting for a first change signal.
        onReset();
        connectSettings();
    }
    if (presetManager_)
        presetManager_->setDestinationSettings(settings_);
}

void DestinationWidget::connectSettings()
{
    connect(settings_, &DestinationSettings::baseLocationChanged, this, &DestinationWidget::onBaseLocationChanged);
    connect(settings_, &DestinationSettings::standardLocationChanged, this, [this](QStandardPaths::StandardLocation l) {
        standardLocationPicklist_->setCurrentIndex(standardLocationPicklist_->findData(int(l)));
    });
    // A new path reruns the full refresh because the text shown is derived from it, not copied.
    connect(settings_, &DestinationSettings::destinationPathChanged, this, &DestinationWidget::onReset);
    connect(settings_, &DestinationSettings::backupCopiesChanged, backupCheckBox_, &QCheckBox::setChecked);
    // The comparison avoids a needless setText, which would move the cursor and drop a selection.
    connect(settings_, &DestinationSettings::backupDirectoryChanged, this, [this](const QString& directory) {
        if (backupLineEdit_->text() != directory)
            backupLineEdit_->setText(directory);
    });
    connect(settings_, &DestinationSettings::convertToDngChanged, this, [this](bool convert) {
        convertToDngCheckBox_->setChecked(convert);
        updateDNGConverterMessage();
    });
    connect(settings_, &DestinationSettings::reset, this, &DestinationWidget::onReset);
}

// Brings the radio buttons in line with the stored location. updating_ stops onButtonGroupToggled
// from taking these changes for the user's; otherwise checking the same-folder button here would
// clear the destination path.
void DestinationWidget::onBaseLocationChanged()
{
    if (!settings_)
        return;
    const int location = settings_->baseLocation();
    updating_ = true;
    // An exclusive group ignores setChecked(false) on its checked button. Going from the original
    // folder to another one, this first call has no effect, and the same-folder button is cleared
    // only when the new-folder button is checked two calls later.
    sameFolderRadioButton_->setChecked(location == DestinationSettings::DestinationOriginalLocation);
    standardLocationRadioButton_->setChecked(location == DestinationSettings::DestinationStandardLocation);
    newFolderRadioButton_->setChecked(location == DestinationSettings::DestinationOtherLocation);
    askLaterRadioButton_->setChecked(location == DestinationSettings::DestinationPromptedLocation);
    updating_ = false;
    standardLocationPicklist_->setEnabled(location == DestinationSettings::DestinationStandardLocation);
    folderLineEdit_->setEnabled(location == DestinationSettings::DestinationOtherLocation);
}

void DestinationWidget::onReset()
{
    if (!settings_)
        return;
    onBaseLocationChanged();
    // findData returns -1 for a location that is not in the list, which leaves the picklist
    // without a selection.
    standardLocationPicklist_->setCurrentIndex(standardLocationPicklist_->findData(int(settings_->standardLocation())));
    // A folder inside the home folder reads "~/..."; only the leading home
    // folder is shortened, never a later part that looks like it.
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(settings_->destinationPath()));
    // The closing slash keeps the match to whole folder names. With the home folder /home/sam,
    // "/home/sam/Pictures/" is cleaned and shown as "~/Pictures", while "/home/samples" stays as
    // it is, and so does the home folder itself.
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (folder.startsWith(home))
        folder = QStringLiteral("~/") + folder.mid(home.size());
    // Only the text is shortened; the settings keep the full path.
    folderLineEdit_->setText(settings_->destinationPath().isEmpty() ? QString() : QDir::toNativeSeparators(folder));
    backupCheckBox_->setChecked(settings_->backupCopies());
    if (backupLineEdit_->text() != settings_->backupDirectory())
        backupLineEdit_->setText(settings_->backupDirectory());
    convertToDngCheckBox_->setChecked(settings_->convertToDng());
    updateDNGConverterMessage();
}

// Turns the user's choice into settings. The standard location is the starting value and stands
// when none of the other three buttons is checked.
void DestinationWidget::onButtonGroupToggled()
{
    if (!settings_ || updating_)
        return;
    DestinationSettings::DestinationBaseLocation location = DestinationSettings::DestinationStandardLocation;
    if (sameFolderRadioButton_->isChecked()) {
        // The stored path is dropped along with this choice, so returning to the other folder
        // later begins again from a standard folder.
        settings_->setDestinationPath(QString());
        location = DestinationSettings::DestinationOriginalLocation;
    } else if (newFolderRadioButton_->isChecked()) {
        // A path that is still there is kept: going from the other folder to the standard location
        // and back brings the same folder again.
        if (settings_->destinationPath().isEmpty())
            settings_->setDestinationPath(firstStandardFolder(settings_->standardLocation()));
        location = DestinationSettings::DestinationOtherLocation;
    } else if (askLaterRadioButton_->isChecked()) {
        location = DestinationSettings::DestinationPromptedLocation;
    }
    // Comes last because a path change can run onReset, which sets the buttons back to the
    // location still stored. The choice is safe in the local variable, and this call moves the
    // buttons to it.
    settings_->setBaseLocation(location);
}

// Reads settings_ without a check, so callers must have made sure it is set.
QString DestinationWidget::startFolder(const QString& preferred) const
{
    return preferred.isEmpty() ? firstStandardFolder(settings_->standardLocation()) : preferred;
}

void DestinationWidget::onBrowseClicked()
{
    if (!settings_)
        return;
    const QString start = startFolder(settings_->destinationPath());
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Browse For Folder"), start,
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog leaves the destination as it was.
    if (folder.isEmpty())
        return;
    // Browsing works whichever radio button is checked; picking a folder also selects the
    // other-folder choice.
    if (settings_->baseLocation() != DestinationSettings::DestinationOtherLocation)
        settings_->setBaseLocation(DestinationSettings::DestinationOtherLocation);
    // The path is stored with forward slashes and a closing one, so a pick of /data/out becomes
    // "/data/out/". onReset strips the closing slash again for display.
    settings_->setDestinationPath(QDir::fromNativeSeparators(folder) + QLatin1Char('/'));
}

void DestinationWidget::onBackupButtonClicked()
{
    if (!settings_)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Browse For Folder"),
                                                             startFolder(settings_->backupDirectory()),
                                                             QFileDialog::ShowDirsOnly);
    // Only an absolute path is stored, and unlike the destination it gets no closing slash. A
    // cancelled dialog returns an empty string and changes nothing.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        settings_->setBackupDirectory(folder);
}

// Keeps its own copy, so the caller's item need not outlive the call.
void DestinationWidget::setExampleMediaItem(const ImageMediaItem& item)
{
    example_ = std::make_shared<ImageMediaItem>(item);
}

// Works out the subfolder the current settings would give the example item; without settings the
// result is empty.
QString DestinationWidget::exampleSubdirectoryPath() const
{
    if (!settings_)
        return QString();
    const QString name = example_->fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "IMG_0012.CR2" gives "IMG_0012" and "a.b.jpg" gives "a.b". A
    // name without a dot is used whole.
    return settings_->subdirectoryPath(dot < 0 ? name : name.left(dot), *example_);
}

void DestinationWidget::setCopyMode(bool copyMode)
{
    if (copyMode == copyMode_)
        return;
    copyMode_ = copyMode;
    // The same-folder choice is about to be hidden, so it cannot stay selected. Checking the other
    // button goes through onButtonGroupToggled and so changes the settings too. Leaving copy mode
    // does not bring the old choice back.
    if (copyMode_ && sameFolderRadioButton_->isChecked())
        standardLocationRadioButton_->setChecked(true);
    sameFolderWidget_->setVisible(!copyMode_);
    backupWidget_->setVisible(copyMode_);
    convertToDngWidget_->setVisible(copyMode_);
    // The gear button goes with the first row shown.
    auto* sameFolderLayout = static_cast<QHBoxLayout*>(sameFolderWidget_->layout());
    // The standard location row is not kept as a member, so it is reached through the picklist's
    // parent.
    auto* standardLocationLayout = static_cast<QHBoxLayout*>(standardLocationPicklist_->parentWidget()->layout());
    QWidget* target = copyMode_ ? standardLocationPicklist_->parentWidget() : sameFolderWidget_;
    // Taking a new parent also removes the button from its old row's layout.
    destinationPresetButton_->setParent(target);
    (copyMode_ ? standardLocationLayout : sameFolderLayout)->addWidget(destinationPresetButton_);
    // setParent hides a widget, so the button has to be shown again, and only if there are presets
    // to manage.
    destinationPresetButton_->setVisible(presetManager_ != nullptr);
}

void DestinationWidget::setConvertToDngEnabled(bool enabled)
{
    convertToDngWidget_->setEnabled(enabled);
}

void DestinationWidget::setDNGConverterFound(bool found)
{
    if (found == dngConverterFound_)
        return;
    dngConverterFound_ = found;
    updateDNGConverterMessage();
}

void DestinationWidget::setPromptVisible(bool visible)
{
    if (visible == promptVisible_)
        return;
    promptVisible_ = visible;
    askLaterWidget_->setVisible(visible);
}

// Warns only when conversion is asked for and no converter is known. The button sits in the
// conversion row, so it can be seen only in copy mode.
void DestinationWidget::updateDNGConverterMessage()
{
    dngConverterWarningWidget_->setVisible(settings_ && settings_->convertToDng() && !dngConverterFound_);
}

// Returns true only if the settings can be used as they are. Message boxes appear over the given
// parent, and the prefix is passed through to the settings' own check. Without settings the answer
// is false.
bool DestinationWidget::validate(const QString& prefix, QWidget* parent)
{
    if (!settings_)
        return false;
    if (copyMode_) {
        // isDir is also false when the path names a file, so that case gets the question too and
        // then fails at mkpath.
        if (settings_->backupCopies() && !QFileInfo(settings_->backupDirectory()).isDir()) {
            if (LvMessageBox::question(parent, tr("Create Directory"),
                                       tr("The backup directory does not exist. Would you like to create it?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return false;
            // The absolute test comes first because mkpath would create a relative path under the
            // current working directory. mkpath makes missing parent folders as well, and what it
            // creates stays even if a later check fails.
            if (!QDir::isAbsolutePath(settings_->backupDirectory()) || !QDir().mkpath(settings_->backupDirectory())) {
                LvMessageBox::warning(parent, tr("Backup Directory"), tr("The backup directory could not be created."),
                                      QMessageBox::Ok);
                return false;
            }
        }
        // Uses the same condition as the warning button, so the button shows beforehand what would
        // stop the copy here.
        if (settings_->convertToDng() && !dngConverterFound_) {
            LvMessageBox::warning(parent, tr("Convert to DNG"),
                                  tr("DNG Converter not found. Configure it or turn off conversion."), QMessageBox::Ok);
            return false;
        }
    }
    // The settings have the last word in both modes. They are told whether the completion action
    // is on show, which a dialog such as the bulk rename turns off.
    return settings_->validate(prefix, completionActionVisible_, parent);
}
