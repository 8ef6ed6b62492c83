#include "DestinationWidget.h"

#include "ChooseApplication.h"
#include "ClickableWidget.h"
#include "DestinationPreset.h"
#include "DestinationPresetManager.h"
#include "DestinationSettings.h"
#include "ExternalEditorModel.h"
#include "FileNamingSettings.h"
#include "GearButton.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MenuText.h"
#include "PicklistWidget.h"
#include "SharedFolderLinks.h"
#include "SubdirectoryWidget.h"
#include "WholeLocalPath.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* row(QWidget* parent, const char* name, int spacing, QHBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    *layout = new QHBoxLayout(widget);
    (*layout)->setSpacing(spacing);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

QString firstStandardFolder(int location)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::StandardLocation(location));
    return folders.isEmpty() ? QDir::homePath() : folders.first();
}

} // namespace

DestinationWidget::DestinationWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DestinationWidget"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(8);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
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
    destinationPresetButton_->hide();
    sameFolderLayout->addWidget(destinationPresetButton_);
    verticalLayout->addWidget(sameFolderWidget_);

    QHBoxLayout* standardLocationLayout = nullptr;
    QWidget* standardLocationWidget = row(this, "standardLocationWidget", 8, &standardLocationLayout);
    standardLocationRadioButton_ = new QRadioButton(tr("Standard Location:"), standardLocationWidget);
    standardLocationRadioButton_->setObjectName(QStringLiteral("standardLocationRadioButton"));
    standardLocationLayout->addWidget(standardLocationRadioButton_);
    standardLocationPicklist_ = new PicklistWidget(standardLocationWidget);
    standardLocationPicklist_->setObjectName(QStringLiteral("standardLocationPicklist"));
    standardLocationPicklist_->setAutoDefault(false);
    standardLocationPicklist_->setFlat(true);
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

    auto* subfolders = new QWidget(this);
    subfolders->setObjectName(QStringLiteral("widget_2"));
    auto* subfoldersLayout = new QVBoxLayout(subfolders);
    subfoldersLayout->setSpacing(0);
    subfoldersLayout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* subfoldersTitleLayout = nullptr;
    QWidget* subfoldersTitle = row(subfolders, "widget", 0, &subfoldersTitleLayout);
    auto* subfoldersLabel = new QLabel(tr("Generate Subfolders"), subfoldersTitle);
    subfoldersLabel->setObjectName(QStringLiteral("label"));
    subfoldersTitleLayout->addWidget(subfoldersLabel);
    subfoldersTitleLayout->addStretch();
    subfoldersLayout->addWidget(subfoldersTitle);
    QHBoxLayout* subdirectoryLayout = nullptr;
    QWidget* subdirectoryHolder = row(subfolders, "subdirectoryHolder", 0, &subdirectoryLayout);
    subdirectoryLayout->setContentsMargins(20, 0, 0, 0);
    subdirectoryWidget_ = new SubdirectoryWidget(subdirectoryHolder);
    subdirectoryWidget_->setObjectName(QStringLiteral("subdirectoryWidget"));
    subdirectoryLayout->addWidget(subdirectoryWidget_);
    subfoldersLayout->addWidget(subdirectoryHolder);
    verticalLayout->addWidget(subfolders);

    QHBoxLayout* completionLayout = nullptr;
    completionActionWidget_ = row(this, "completionActionWidget", 8, &completionLayout);
    auto* completionLabel = new QLabel(tr("After Completion:"), completionActionWidget_);
    completionLabel->setObjectName(QStringLiteral("label_2"));
    completionLayout->addWidget(completionLabel);
    completionActionPicklist_ = new Picklist(completionActionWidget_);
    completionActionPicklist_->setObjectName(QStringLiteral("completionActionPicklist"));
    completionActionPicklist_->setFlat(true);
    completionActionPicklist_->setAutoDefault(false);
    completionLayout->addWidget(completionActionPicklist_);
    completionActionStack_ = new QStackedWidget(completionActionWidget_);
    completionActionStack_->setObjectName(QStringLiteral("completionActionStack"));
    for (const char* name : {"noPage", "showPage"}) {
        auto* page = new QWidget(completionActionStack_);
        page->setObjectName(QLatin1String(name));
        completionActionStack_->addWidget(page);
    }
    auto* openWithPage = new ClickableWidget(completionActionStack_);
    openWithPage->setObjectName(QStringLiteral("openWithPage"));
    auto* openWithLayout = new QHBoxLayout(openWithPage);
    openWithLayout->setSpacing(8);
    openWithLayout->setContentsMargins(0, 0, 0, 0);
    completionAppLineEdit_ = new QLineEdit(openWithPage);
    completionAppLineEdit_->setObjectName(QStringLiteral("completionAppLineEdit"));
    completionAppLineEdit_->setReadOnly(true);
    completionAppLineEdit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    openWithLayout->addWidget(completionAppLineEdit_);
    completionAppButton_ = new QToolButton(openWithPage);
    completionAppButton_->setObjectName(QStringLiteral("completionAppButton"));
    completionAppButton_->setText(tr("Choose..."));
    completionAppButton_->setAutoRaise(true);
    completionAppButton_->setProperty("Link", true);
    openWithLayout->addWidget(completionAppButton_);
    completionActionStack_->addWidget(openWithPage);
    auto* openURLPage = new QWidget(completionActionStack_);
    openURLPage->setObjectName(QStringLiteral("openURLPage"));
    auto* openURLLayout = new QHBoxLayout(openURLPage);
    openURLLayout->setSpacing(8);
    openURLLayout->setContentsMargins(0, 0, 0, 0);
    completionURLLineEdit_ = new QLineEdit(openURLPage);
    completionURLLineEdit_->setObjectName(QStringLiteral("completionURLLineEdit"));
    openURLLayout->addWidget(completionURLLineEdit_);
    completionActionStack_->addWidget(openURLPage);
    completionLayout->addWidget(completionActionStack_);
    verticalLayout->addWidget(completionActionWidget_);
    completionActions_ = new QActionGroup(this);
    completionActions_->setExclusive(true);
    externalEditorActions_ = new QActionGroup(this);
    externalEditorActions_->setExclusive(false);

    QHBoxLayout* backupLayout = nullptr;
    backupWidget_ = row(this, "backupWidget", 8, &backupLayout);
    backupCheckBox_ = new QCheckBox(tr("Make backup copies"), backupWidget_);
    backupCheckBox_->setObjectName(QStringLiteral("backupCheckBox"));
    backupLayout->addWidget(backupCheckBox_);
    auto* backupFolder = new ClickableWidget(backupWidget_);
    backupFolder->setObjectName(QStringLiteral("backupFolderWidget"));
    auto* backupFolderLayout = new QHBoxLayout(backupFolder);
    backupFolderLayout->setSpacing(8);
    backupFolderLayout->setContentsMargins(0, 0, 0, 0);
    backupFolderWidget_ = backupFolder;
    backupLineEdit_ = new QLineEdit(backupFolderWidget_);
    backupLineEdit_->setObjectName(QStringLiteral("backupLineEdit"));
    backupLineEdit_->setReadOnly(true);
    backupLineEdit_->setPlaceholderText(tr("Select Location..."));
    backupLineEdit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    backupFolderLayout->addWidget(backupLineEdit_);
    backupButton_ = new QToolButton(backupFolderWidget_);
    backupButton_->setObjectName(QStringLiteral("backupButton"));
    backupButton_->setFixedSize(22, 22);
    backupButton_->setIcon(QIcon(QStringLiteral(":/res/folder.png")));
    backupButton_->setIconSize(QSize(18, 18));
    backupButton_->setToolTip(tr("Change location for backup copies"));
    backupFolderLayout->addWidget(backupButton_);
    backupLayout->addWidget(backupFolderWidget_);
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
    convertToDngWidget_->setEnabled(false);
    verticalLayout->addWidget(convertToDngWidget_);

    for (QRadioButton* button :
         {sameFolderRadioButton_, standardLocationRadioButton_, newFolderRadioButton_, askLaterRadioButton_})
        buttonGroup_->addButton(button);
    presetMenu_ = new QMenu(this);
    presetMenu_->setObjectName(QStringLiteral("destinationPresetMenu"));
    presetMenu_->setToolTipsVisible(true);
    destinationPresetButton_->setMenu(presetMenu_);
    connect(presetMenu_, &QMenu::aboutToShow, this, [this] {
        if (!presetManager_)
            return;
        // A card copy cannot go into the card's own folders.
        const bool copying = copyMode_;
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
    connect(buttonGroup_, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            &DestinationWidget::onButtonGroupToggled);
    connect(standardLocationPicklist_, &PicklistWidget::currentIndexEdited, this, [this](int index) {
        if (settings_)
            settings_->setStandardLocation(
                QStandardPaths::StandardLocation(standardLocationPicklist_->itemData(index).toInt()));
    });
    connect(browseButton_, &QPushButton::clicked, this, &DestinationWidget::onBrowseClicked);
    connect(backupCheckBox_, &QCheckBox::toggled, backupFolderWidget_, &QWidget::setVisible);
    connect(backupCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (settings_)
            settings_->setBackupCopies(checked);
    });
    connect(backupButton_, &QToolButton::clicked, this, &DestinationWidget::onBackupButtonClicked);
    connect(backupFolder, &ClickableWidget::clicked, backupButton_, &QToolButton::click);
    connect(completionAppButton_, &QToolButton::clicked, this, &DestinationWidget::onCompletionAppButtonClicked);
    connect(openWithPage, &ClickableWidget::clicked, completionAppButton_, &QToolButton::click);
    connect(completionURLLineEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (settings_)
            settings_->setCompletionURL(text);
    });
    connect(completionActions_, &QActionGroup::triggered, this, &DestinationWidget::onCompletionActionTriggered);
    connect(externalEditorActions_, &QActionGroup::triggered, this,
            &DestinationWidget::onExternalEditorsActionTriggered);
    connect(convertToDngCheckBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (settings_)
            settings_->setConvertToDng(checked);
    });
    connect(dngConverterWarningWidget_, &QToolButton::clicked, this, &DestinationWidget::configureDNGConverter);
}

DestinationWidget::~DestinationWidget() = default;

void DestinationWidget::setPresetManager(DestinationPresetManager* manager)
{
    presetManager_ = manager;
    destinationPresetButton_->setVisible(manager != nullptr);
    if (manager)
        buildCompletionMenu();
}

void DestinationWidget::buildCompletionMenu()
{
    if (ExternalEditorModel* editors = presetManager_->externalEditorModel()) {
        for (int row = 0; row < editors->rowCount(); ++row) {
            QAction* editor = externalEditorActions_->addAction(MenuText::literal(editors->name(row)));
            editor->setData(editors->path(row));
        }
    }
    auto* menu = new QMenu(completionActionPicklist_);
    menu->setObjectName(QStringLiteral("completionActionMenu"));
    completionActionPicklist_->setMenu(menu);
    bool first = true;
    for (const auto& entry : DestinationSettings::completionActions()) {
        QAction* action = completionActions_->addAction(entry.second);
        action->setData(entry.first);
        action->setCheckable(true);
        action->setChecked(first);
        first = false;
        menu->addAction(action);
        if (entry.first == DestinationSettings::DestinationOpenWithAction
            && !externalEditorActions_->actions().isEmpty()) {
            QMenu* editors = menu->addMenu(tr("Open With External Editor"));
            editors->addActions(externalEditorActions_->actions());
        }
    }
    completionActionPicklist_->updateText();
}

void DestinationWidget::setDestinationSettings(DestinationSettings* settings)
{
    if (settings_) {
        subdirectoryWidget_->setDestinationSettings(nullptr);
        disconnect(settings_, nullptr, this, nullptr);
    }
    settings_ = settings;
    if (settings_) {
        onReset();
        subdirectoryWidget_->setDestinationSettings(settings_);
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
    connect(settings_, &DestinationSettings::destinationPathChanged, this,
            &DestinationWidget::onDestinationPathChanged);
    connect(settings_, &DestinationSettings::completionActionChanged, this,
            &DestinationWidget::onCompletionActionChanged);
    connect(settings_, &DestinationSettings::completionAppChanged, this, &DestinationWidget::onCompletionAppChanged);
    connect(settings_, &DestinationSettings::completionURLChanged, this, &DestinationWidget::onCompletionURLChanged);
    connect(settings_, &DestinationSettings::backupCopiesChanged, backupCheckBox_, &QCheckBox::setChecked);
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

void DestinationWidget::onBaseLocationChanged()
{
    if (!settings_)
        return;
    const int location = settings_->baseLocation();
    updating_ = true;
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
    standardLocationPicklist_->setCurrentIndex(standardLocationPicklist_->findData(int(settings_->standardLocation())));
    onDestinationPathChanged();
    onCompletionActionChanged();
    onCompletionAppChanged();
    onCompletionURLChanged();
    backupCheckBox_->setChecked(settings_->backupCopies());
    if (backupLineEdit_->text() != settings_->backupDirectory())
        backupLineEdit_->setText(settings_->backupDirectory());
    convertToDngCheckBox_->setChecked(settings_->convertToDng());
    updateDNGConverterMessage();
}

void DestinationWidget::onDestinationPathChanged()
{
    QString folder;
    if (settings_) {
        // A folder inside the home folder reads relative to it. Only the
        // leading home folder goes: a later part that spells it again is a
        // real folder name, and cutting it would show a folder that is not.
        folder = QDir::cleanPath(QDir::fromNativeSeparators(settings_->destinationPath()));
        const QString home = QDir::homePath() + QLatin1Char('/');
        if (folder.startsWith(home, Qt::CaseSensitive))
            folder = folder.mid(home.size());
    }
    folderLineEdit_->setText(QDir::toNativeSeparators(folder));
}

void DestinationWidget::onCompletionActionChanged()
{
    if (!settings_)
        return;
    const QList<QAction*> actions = completionActions_->actions();
    for (int position = 0; position < actions.size(); ++position) {
        if (actions.at(position)->data().toInt() != int(settings_->completionAction()))
            continue;
        actions.at(position)->setChecked(true);
        completionActionPicklist_->updateText();
        completionActionStack_->setCurrentIndex(position);
        return;
    }
}

void DestinationWidget::onCompletionAppChanged()
{
    if (settings_)
        completionAppLineEdit_->setText(QFileInfo(settings_->completionApp()).fileName());
}

void DestinationWidget::onCompletionURLChanged()
{
    // Only a change from elsewhere: the user's own typing keeps its cursor.
    if (settings_ && completionURLLineEdit_->text() != settings_->completionURL())
        completionURLLineEdit_->setText(settings_->completionURL());
}

void DestinationWidget::onCompletionActionTriggered(QAction* action)
{
    if (!settings_ || !action)
        return;
    const int value = action->data().toInt();
    settings_->setCompletionAction(DestinationSettings::DestinationCompletionAction(value));
    if (value == DestinationSettings::DestinationOpenURLAction)
        completionURLLineEdit_->setFocus();
}

void DestinationWidget::onExternalEditorsActionTriggered(QAction* action)
{
    if (!settings_ || !action)
        return;
    settings_->setCompletionAction(DestinationSettings::DestinationOpenWithAction);
    settings_->setCompletionApp(action->data().toString());
}

void DestinationWidget::onCompletionAppButtonClicked()
{
    if (!settings_)
        return;
    const QString app = chooseApplication();
    if (isWholeLocalPath(app.toUtf8().toStdString()))
        settings_->setCompletionApp(app);
}

void DestinationWidget::setCompletionActionVisible(bool visible)
{
    if (visible == completionActionVisible_)
        return;
    completionActionVisible_ = visible;
    completionActionWidget_->setVisible(visible);
}

void DestinationWidget::onButtonGroupToggled()
{
    if (!settings_ || updating_)
        return;
    DestinationSettings::DestinationBaseLocation location = DestinationSettings::DestinationStandardLocation;
    if (sameFolderRadioButton_->isChecked()) {
        settings_->setDestinationPath(QString());
        location = DestinationSettings::DestinationOriginalLocation;
    } else if (newFolderRadioButton_->isChecked()) {
        if (settings_->destinationPath().isEmpty())
            settings_->setDestinationPath(firstStandardFolder(settings_->standardLocation()));
        location = DestinationSettings::DestinationOtherLocation;
    } else if (askLaterRadioButton_->isChecked()) {
        location = DestinationSettings::DestinationPromptedLocation;
    }
    settings_->setBaseLocation(location);
}

QString DestinationWidget::startFolder(const QString& preferred) const
{
    return preferred.isEmpty() ? firstStandardFolder(settings_->standardLocation()) : preferred;
}

void DestinationWidget::onBrowseClicked()
{
    if (!settings_)
        return;
    // The other-folder choice holds even when the folder dialog is cancelled.
    if (settings_->baseLocation() != DestinationSettings::DestinationOtherLocation)
        settings_->setBaseLocation(DestinationSettings::DestinationOtherLocation);
    const QString start = startFolder(settings_->destinationPath());
    QString folder = QFileDialog::getExistingDirectory(this, tr("Browse For Folder"), start,
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        if (!settings_->destinationPath().isEmpty())
            return;
        folder = start;
    }
    // The disk's root already ends in "/": doubled it would name a host.
    folder = QDir::fromNativeSeparators(folder);
    settings_->setDestinationPath(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void DestinationWidget::onBackupButtonClicked()
{
    if (!settings_)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Browse For Folder"),
                                                             startFolder(settings_->backupDirectory()),
                                                             QFileDialog::ShowDirsOnly);
    if (isWholeLocalPath(folder.toUtf8().toStdString()))
        settings_->setBackupDirectory(folder);
}

void DestinationWidget::setExampleMediaItem(const ImageMediaItem& item)
{
    subdirectoryWidget_->setSampleItem(item);
}

const ImageMediaItem& DestinationWidget::exampleMediaItem() const
{
    return subdirectoryWidget_->sampleItem();
}

QString DestinationWidget::exampleSubdirectoryPath() const
{
    if (!settings_)
        return QString();
    const ImageMediaItem& example = exampleMediaItem();
    const QString name = example.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return settings_->subdirectoryPath(dot < 0 ? name : name.left(dot), example);
}

void DestinationWidget::setCopyMode(bool copyMode)
{
    if (copyMode == copyMode_)
        return;
    copyMode_ = copyMode;
    if (copyMode_ && sameFolderRadioButton_->isChecked())
        standardLocationRadioButton_->setChecked(true);
    sameFolderWidget_->setVisible(!copyMode_);
    backupWidget_->setVisible(copyMode_);
    convertToDngWidget_->setVisible(copyMode_);
    // The gear button goes with the first row shown.
    auto* sameFolderLayout = static_cast<QHBoxLayout*>(sameFolderWidget_->layout());
    auto* standardLocationLayout = static_cast<QHBoxLayout*>(standardLocationPicklist_->parentWidget()->layout());
    QWidget* target = copyMode_ ? standardLocationPicklist_->parentWidget() : sameFolderWidget_;
    destinationPresetButton_->setParent(target);
    (copyMode_ ? standardLocationLayout : sameFolderLayout)->addWidget(destinationPresetButton_);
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

void DestinationWidget::updateDNGConverterMessage()
{
    dngConverterWarningWidget_->setVisible(settings_ && settings_->convertToDng() && !dngConverterFound_);
}

bool DestinationWidget::validate(const QString& prefix, QWidget* parent)
{
    if (!settings_)
        return false;
    if (copyMode_) {
        const QString backup = settings_->backupDirectory();
        // The folder comes from saved settings: a relative name would be made
        // in the working folder, a ":" name is one of Qt's resources.
        const bool wholePath = isWholeLocalPath(backup.toUtf8().toStdString());
        if (settings_->backupCopies() && (!wholePath || !QFileInfo(backup).isDir())) {
            if (LvMessageBox::question(parent, tr("Create Directory"),
                                       tr("The backup directory does not exist. Would you like to create it?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return false;
            // Never made through another user's link on the way.
            QString refused;
            if (!wholePath || !SharedFolderLinks::makeFolder(backup, &refused)) {
                LvMessageBox::warning(parent, tr("Backup Directory"),
                                      refused.isEmpty() ? tr("The backup directory could not be created.")
                                                        : tr("The backup directory could not be created: %1")
                                                              .arg(SharedFolderLinks::refusal(refused)),
                                      QMessageBox::Ok);
                return false;
            }
        }
        if (settings_->convertToDng() && !dngConverterFound_) {
            LvMessageBox::warning(parent, tr("Convert to DNG"),
                                  tr("DNG Converter not found. Configure it or turn off conversion."), QMessageBox::Ok);
            return false;
        }
    }
    return settings_->validate(prefix, completionActionVisible_, parent);
}
