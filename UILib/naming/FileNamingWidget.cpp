/*
 * Ties a FileNamingSettings object to the controls for extension, conflict handling and template,
 * and shows an example name made from it. Data runs both ways: user edits go to the settings, and
 * the settings' change signals come back to set the controls and redraw the example. The control
 * signals used for writing do not fire when code sets a control, which keeps the two directions
 * from feeding each other. The settings object may be absent; the edit handlers then do nothing
 * and the example is the plain file name.
 */
#include "FileNamingWidget.h"

#include "ExportSectionParts.h"
#include "FileNamingConfigurator.h"
#include "FileNamingPresetManager.h"
#include "FileNamingSettings.h"
#include "GearButton.h"
#include "ImageMediaItem.h"
#include "PicklistWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

// example_ is set in the initializer list because the end of the constructor and updateExample
// dereference it.
FileNamingWidget::FileNamingWidget(QWidget* parent)
    : QWidget(parent)
    , example_(FileNamingSettings::exampleMediaItem())
{
    setObjectName(QStringLiteral("FileNamingWidget"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(12);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* topHolder = new QWidget(this);
    topHolder->setObjectName(QStringLiteral("topHolder"));
    auto* horizontalLayout_2 = new QHBoxLayout(topHolder);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* label_2 = new QLabel(tr("File Naming Template"), topHolder);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout_2->addWidget(label_2);
    horizontalLayout_2->addStretch();
    fileNamingPresetButton_ =
        makeGearButton(topHolder, QStringLiteral("fileNamingPresetButton"), tr("Manage file naming presets"));
    horizontalLayout_2->addWidget(fileNamingPresetButton_);
    verticalLayout->addWidget(topHolder);

    exampleLabel_ = new QLabel(this);
    exampleLabel_->setObjectName(QStringLiteral("exampleLabel"));
    exampleLabel_->setProperty("Information", true);
    verticalLayout->addWidget(exampleLabel_);

    fileNamingConfigurator_ = new FileNamingConfigurator(this);
    fileNamingConfigurator_->setObjectName(QStringLiteral("fileNamingConfigurator"));
    verticalLayout->addWidget(fileNamingConfigurator_);

    auto* extensionsLayout = new QHBoxLayout;
    extensionsLayout->setObjectName(QStringLiteral("extensionsLayout"));
    extensionsLayout->setSpacing(8);
    auto* label = new QLabel(tr("Extension:"), this);
    label->setObjectName(QStringLiteral("label"));
    extensionsLayout->addWidget(label);
    upperCaseCheckBox_ = new QCheckBox(tr("Upper Case"), this);
    upperCaseCheckBox_->setObjectName(QStringLiteral("upperCaseCheckBox"));
    extensionsLayout->addWidget(upperCaseCheckBox_);
    longExtensionsPicklist_ = ExportSectionParts::flatPicklist(this, "longExtensionsPicklist");
    // The item data is the long-extensions flag itself, which is how the handlers below map
    // between index and setting: false is index 0, true index 1.
    longExtensionsPicklist_->addItem(QStringLiteral(".jpg / .tif"), false);
    longExtensionsPicklist_->addItem(QStringLiteral(".jpeg / .tiff"), true);
    extensionsLayout->addWidget(longExtensionsPicklist_);
    extensionsLayout->addStretch();
    verticalLayout->addLayout(extensionsLayout);

    conflictOptionHolder_ = new QWidget(this);
    conflictOptionHolder_->setObjectName(QStringLiteral("conflictOptionHolder"));
    auto* conflictOptionLayout = new QHBoxLayout(conflictOptionHolder_);
    conflictOptionLayout->setSpacing(8);
    conflictOptionLayout->setContentsMargins(0, 0, 1, 0);
    auto* label_4 = new QLabel(tr("If File Exists:"), conflictOptionHolder_);
    label_4->setObjectName(QStringLiteral("label_4"));
    conflictOptionLayout->addWidget(label_4);
    conflictOptionsPicklist_ = ExportSectionParts::flatPicklist(conflictOptionHolder_, "conflictOptionsPicklist");
    for (const auto& option : FileNamingSettings::conflictOptions())
        conflictOptionsPicklist_->addItem(option.second, option.first);
    conflictOptionLayout->addWidget(conflictOptionsPicklist_);
    conflictOptionLayout->addStretch();
    verticalLayout->addWidget(conflictOptionHolder_);

    // Stays hidden until setPresetManager gets a manager.
    fileNamingPresetButton_->hide();
    presetMenu_ = new QMenu(this);
    presetMenu_->setObjectName(QStringLiteral("fileNamingPresetMenu"));
    presetMenu_->setToolTipsVisible(true);
    fileNamingPresetButton_->setMenu(presetMenu_);
    connect(presetMenu_, &QMenu::aboutToShow, this, &FileNamingWidget::onFileNamingMenuAboutToShow);
    connect(presetMenu_, &QMenu::aboutToHide, this, &FileNamingWidget::onFileNamingMenuAboutToHide);
    // clicked, unlike toggled, is not emitted by setChecked, so loading the settings does not
    // write them back.
    connect(upperCaseCheckBox_, &QCheckBox::clicked, this, &FileNamingWidget::onUpperCaseExtensionsCheckBoxClicked);
    // Only the user's choices write back, not those made from the settings.
    connect(longExtensionsPicklist_, &PicklistWidget::currentIndexEdited, this,
            &FileNamingWidget::onLongExtensionsPicklistEdited);
    connect(conflictOptionsPicklist_, &PicklistWidget::currentIndexEdited, this,
            &FileNamingWidget::onConflictOptionsPicklistEdited);
    fileNamingConfigurator_->setExampleMediaItem(*example_);
}

FileNamingWidget::~FileNamingWidget() = default;

// Detaches the former object before taking the new one, so setting the same object twice does not
// double its connections. Null just detaches.
void FileNamingWidget::setFileNamingSettings(FileNamingSettings* settings)
{
    if (settings_) {
        fileNamingConfigurator_->setFileNamingSettings(nullptr);
        // Drops all connections from these settings to this widget, the lambda included, because
        // the lambda was connected with this widget as its context.
        disconnect(settings_, nullptr, this, nullptr);
        updateExample();
    }
    settings_ = settings;
    if (settings_) {
        onReset();
        fileNamingConfigurator_->setFileNamingSettings(settings_);
        connectSettings();
    }
    if (presetManager_)
        presetManager_->setFileNamingSettings(settings_);
    // Needed for null settings, where onReset was not run: the label goes back to the plain name.
    updateExample();
}

// Needs a non-null settings_ and a preceding disconnect; a second call on the same object would
// run each handler twice per signal.
void FileNamingWidget::connectSettings()
{
    connect(settings_, &FileNamingSettings::dataChanged, this, &FileNamingWidget::updateExample);
    connect(settings_, &FileNamingSettings::upperCaseExtensionsChanged, this,
            &FileNamingWidget::onUpperCaseExtensionsChanged);
    connect(settings_, &FileNamingSettings::longExtensionsChanged, this, &FileNamingWidget::onLongExtensionsChanged);
    connect(settings_, &FileNamingSettings::fileNamingConflictOptionChanged, this,
            [this](FileNamingSettings::FileNamingConflictOption option) { onFileNamingConflictOptionChanged(option); });
    connect(settings_, &FileNamingSettings::aboutToBeReset, this, &FileNamingWidget::onAboutToBeReset);
    connect(settings_, &FileNamingSettings::reset, this, &FileNamingWidget::onReset);
}

// Stores the manager and shows the button; this class hands it the settings in
// setFileNamingSettings, so the manager has to be there before that call.
void FileNamingWidget::setPresetManager(FileNamingPresetManager* manager)
{
    presetManager_ = manager;
    fileNamingPresetButton_->setVisible(manager != nullptr);
}

void FileNamingWidget::setExampleMediaItem(const ImageMediaItem& item)
{
    // A copy, so the caller's item may go away after the call.
    example_ = std::make_shared<ImageMediaItem>(item);
    fileNamingConfigurator_->setExampleMediaItem(*example_);
    updateExample();
}

// Overrides the item's own name in the example; an empty name brings that one back.
void FileNamingWidget::setExampleFileName(const QString& name)
{
    if (name == exampleFileName_)
        return;
    exampleFileName_ = name;
    updateExample();
}

void FileNamingWidget::setConflictOptionsVisible(bool visible)
{
    conflictOptionHolder_->setVisible(visible);
}

bool FileNamingWidget::validate(const QString& prefix, QWidget* parent)
{
    return settings_ && settings_->validate(prefix, false, parent);
}

void FileNamingWidget::updateExample()
{
    QString name = exampleFileName_.isEmpty() ? example_->fileName() : exampleFileName_;
    if (settings_)
        name = settings_->createName(name, *example_, true);
    // Composes characters for display, so an e followed by a combining acute accent is drawn as
    // one é; the name itself is not changed.
    exampleLabel_->setText(tr("Example: %1").arg(QDir::toNativeSeparators(name).normalized(QString::NormalizationForm_C)));
}

void FileNamingWidget::onUpperCaseExtensionsChanged(bool upperCaseExtensions)
{
    upperCaseCheckBox_->setChecked(upperCaseExtensions);
    // The labels show the chosen case: .jpg / .tif turns into .JPG / .TIF and back. Only the text
    // is set here; findData goes by the flag in the item data.
    for (int i = 0; i < longExtensionsPicklist_->count(); ++i) {
        const QString text = longExtensionsPicklist_->itemText(i);
        longExtensionsPicklist_->setItemText(i, upperCaseExtensions ? text.toUpper() : text.toLower());
    }
}

void FileNamingWidget::onLongExtensionsChanged(bool longExtensions)
{
    longExtensionsPicklist_->setCurrentIndex(longExtensionsPicklist_->findData(longExtensions));
}

void FileNamingWidget::onFileNamingConflictOptionChanged(int fileNamingConflictOption)
{
    conflictOptionsPicklist_->setCurrentIndex(conflictOptionsPicklist_->findData(fileNamingConflictOption));
}

void FileNamingWidget::onAboutToBeReset()
{
    updateExample();
}

// Calls the change handlers directly with the current values, so a reset and a single change set
// the controls in the same way.
void FileNamingWidget::onReset()
{
    if (!settings_)
        return;
    onUpperCaseExtensionsChanged(settings_->upperCaseExtensions());
    onLongExtensionsChanged(settings_->longExtensions());
    onFileNamingConflictOptionChanged(settings_->fileNamingConflictOption());
    updateExample();
}

void FileNamingWidget::onFileNamingMenuAboutToShow()
{
    if (presetManager_)
        presetManager_->addActionsTo(*presetMenu_);
}

void FileNamingWidget::onFileNamingMenuAboutToHide()
{
    // The actions are added anew at each showing, so leftovers would appear twice.
    presetMenu_->clear();
}

void FileNamingWidget::onAddComponentTriggered(QAction* action)
{
    fileNamingConfigurator_->onAddComponentTriggered(action);
}

void FileNamingWidget::disablePrompt()
{
    fileNamingConfigurator_->disablePrompt();
}

// The picklist labels change case only when the settings report back through
// upperCaseExtensionsChanged.
void FileNamingWidget::onUpperCaseExtensionsCheckBoxClicked(bool checked)
{
    if (settings_)
        settings_->setUpperCaseExtensions(checked);
}

void FileNamingWidget::onLongExtensionsPicklistEdited(int index)
{
    // Index 1 carries true, so picking .jpeg / .tiff sets long extensions.
    if (settings_)
        settings_->setLongExtensions(longExtensionsPicklist_->itemData(index).toBool());
}

void FileNamingWidget::onConflictOptionsPicklistEdited(int index)
{
    // Reads the value from the item data, so the order of the list does not matter.
    if (settings_)
        settings_->setFileNamingConflictOption(
            FileNamingSettings::FileNamingConflictOption(conflictOptionsPicklist_->itemData(index).toInt()));
}
