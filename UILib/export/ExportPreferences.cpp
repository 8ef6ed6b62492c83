/*
 * Builds a preferences page in two parts: an editor for one kind of export preset at a time, and a
 * list of rows, one for each export profile. The picklist drives the page stack and the preset
 * controls below it, with the type's number plus one as the page index. The rows follow the
 * manager's presetOrderChanged signal. Showing the page hands the sections their settings and
 * triggers the default presets; hiding it takes back the rows, the settings and the file type
 * manager. The slots that need a manager return early without one.
 */
#include "ExportPreferences.h"

#include "DestinationPresetManager.h"
#include "DestinationSettings.h"
#include "DestinationWidget.h"
#include "EditWatermarks.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "ExportSpec.h"
#include "FileNamingPresetManager.h"
#include "FileNamingSettings.h"
#include "FileNamingWidget.h"
#include "FileTypePresetManager.h"
#include "FileTypeWidget.h"
#include "ImageMediaItem.h"
#include "ImageSizingPresetManager.h"
#include "ImageSizingWidget.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MetadataExportPresetManager.h"
#include "MetadataExportWidget.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetControls.h"
#include "WatermarkPresetManager.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const char* name, const char* property, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setProperty(property, true);
    l->setWordWrap(true);
    return l;
}

// Adds a page to the stack and returns it. A null section gives an empty page; any other becomes
// the page's child and is deleted with it.
QWidget* sectionPage(QStackedWidget* stack, const char* name, const char* layoutName, QWidget* section)
{
    auto* page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    if (section) {
        section->setParent(page);
        layout->addWidget(section);
    }
    // QStackedWidget sizes itself for its largest page but counts an Ignored page as zero. Pages
    // start that way and the one on show is given Preferred, so the stack is only as tall as that
    // section needs.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    stack->addWidget(page);
    return page;
}

} // namespace

ExportPreferences::ExportPreferences(const QList<MediaItemPtr>& items, ExportPresetManager* manager,
                                     QAction* quickExportAction, QWidget* parent)
    : PreferencesPane(parent)
    , m_items(items)
    , m_manager(manager)
    , m_destination(std::make_unique<DestinationSettings>())
    , m_naming(std::make_unique<FileNamingSettings>())
{
    setObjectName(QStringLiteral("ExportPreferences"));
    setWindowTitle(tr("Export"));
    auto* verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("ExportPreferences", true);
    verticalLayout_2->addWidget(holder);
    auto* verticalLayout = new QVBoxLayout(holder);
    verticalLayout->setSpacing(8);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    verticalLayout->addWidget(label(holder, "label_2", "Section", tr("Edit Export Presets")));
    verticalLayout->addWidget(label(holder, "infoLabel_3", "Information",
                                    tr("Create or modify the different kinds of export presets that can be used in "
                                       "Export Profiles.")));
    auto* typeRow = new QHBoxLayout;
    typeRow->setObjectName(QStringLiteral("horizontalLayout_18"));
    typeRow->setSpacing(8);
    m_presetTypePicklist = new PicklistWidget(holder);
    m_presetTypePicklist->setObjectName(QStringLiteral("presetTypePicklist"));
    m_presetTypePicklist->setProperty("autoDefault", false);
    m_presetTypePicklist->setProperty("flat", true);
    typeRow->addWidget(m_presetTypePicklist);
    typeRow->addStretch();
    verticalLayout->addLayout(typeRow);

    m_stackHolder = new QWidget(holder);
    m_stackHolder->setObjectName(QStringLiteral("stackHolder"));
    m_stackHolder->setProperty("CollapsableSectionHolder", true);
    auto* verticalLayout_9 = new QVBoxLayout(m_stackHolder);
    verticalLayout_9->setSpacing(8);
    verticalLayout_9->setContentsMargins(12, 12, 12, 12);
    m_presetStack = new QStackedWidget(m_stackHolder);
    m_presetStack->setObjectName(QStringLiteral("presetStack"));
    m_destinationWidget = new DestinationWidget;
    m_destinationWidget->setObjectName(QStringLiteral("destinationWidget"));
    m_fileNamingWidget = new FileNamingWidget;
    m_fileNamingWidget->setObjectName(QStringLiteral("fileNamingWidget"));
    m_fileTypeWidget = new FileTypeWidget;
    m_fileTypeWidget->setObjectName(QStringLiteral("fileTypeWidget"));
    m_metadataExportWidget = new MetadataExportWidget;
    m_metadataExportWidget->setObjectName(QStringLiteral("metadataExportWidget"));
    m_imageSizingWidget = new ImageSizingWidget;
    m_imageSizingWidget->setObjectName(QStringLiteral("imageSizingWidget"));
    // The first page added becomes the current one, so it takes the policy of a visible page at
    // once.
    sectionPage(m_presetStack, "blankPage", "verticalLayout_3", nullptr)
        ->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The order must match ExportPresetType, as the picklist's value is used as the page index:
    // type 2 is stored as 3 and opens page 3, fileTypePage.
    sectionPage(m_presetStack, "destinationPage", "verticalLayout_4", m_destinationWidget);
    sectionPage(m_presetStack, "fileNamingPage", "verticalLayout_5", m_fileNamingWidget);
    sectionPage(m_presetStack, "fileTypePage", "verticalLayout_6", m_fileTypeWidget);
    sectionPage(m_presetStack, "metadataExportPage", "verticalLayout_7", m_metadataExportWidget);
    sectionPage(m_presetStack, "imageSizingPage", "verticalLayout_8", m_imageSizingWidget);
    verticalLayout_9->addWidget(m_presetStack);
    auto* line_2 = new QFrame(m_stackHolder);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    line_2->setProperty("HorizontalDivider", true);
    verticalLayout_9->addWidget(line_2);
    // The presets of the part type shown: which is selected, save as new,
    // save changes and rename; the gear stays hidden on this page.
    m_presetControls = new PresetControls(m_stackHolder);
    m_presetControls->setObjectName(QStringLiteral("presetControls"));
    m_presetControls->setPresetButtonVisible(false);
    verticalLayout_9->addWidget(m_presetControls);
    verticalLayout->addWidget(m_stackHolder);
    verticalLayout->addSpacing(20);

    verticalLayout->addWidget(label(holder, "label", "Section", tr("Export Profiles")));
    // The shortcut is read once, here, so a later change of the action's key does not reach this
    // text. Without an action the brackets stay empty.
    const QString shortcut = quickExportAction ? quickExportAction->shortcut().toString(QKeySequence::NativeText)
                                               : QString();
    verticalLayout->addWidget(label(holder, "infoLabel", "Information",
                                    tr("Select a set of presets to define an Export Profile. Then choose File  > "
                                       "Quick Export... (%1) to use it.")
                                        .arg(shortcut)));
    auto* controls = new QHBoxLayout;
    controls->setObjectName(QStringLiteral("horizontalLayout_2"));
    controls->setSpacing(10);
    auto* addExportSpecButton = new LvPushButton(tr("Add Export Profile"), holder);
    addExportSpecButton->setObjectName(QStringLiteral("addExportSpecButton"));
    addExportSpecButton->setFlat(true);
    addExportSpecButton->setAutoDefault(false);
    controls->addWidget(addExportSpecButton);
    controls->addStretch();
    verticalLayout->addLayout(controls);
    auto* exportSpecHolder = new QWidget(holder);
    exportSpecHolder->setObjectName(QStringLiteral("exportSpecHolder"));
    // Holds nothing but ExportSpec rows, so its item count is the number of profiles shown; a
    // spacer added here would upset rowCount.
    m_exportSpecLayout = new QVBoxLayout(exportSpecHolder);
    m_exportSpecLayout->setObjectName(QStringLiteral("exportSpecLayout"));
    m_exportSpecLayout->setSpacing(8);
    m_exportSpecLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addWidget(exportSpecHolder);
    auto* controls_2 = new QHBoxLayout;
    controls_2->setObjectName(QStringLiteral("horizontalLayout_3"));
    controls_2->addStretch();
    auto* manageButton = new QToolButton(holder);
    manageButton->setObjectName(QStringLiteral("manageButton"));
    manageButton->setAutoRaise(true);
    manageButton->setProperty("Link", true);
    manageButton->setText(tr("Manage Presets..."));
    controls_2->addWidget(manageButton);
    verticalLayout->addLayout(controls_2);
    verticalLayout->addStretch(1);

    connect(addExportSpecButton, &QPushButton::clicked, this, &ExportPreferences::addExportSpec);
    connect(manageButton, &QToolButton::clicked, this, &ExportPreferences::onManage);
    if (m_manager)
        connect(m_manager, &ExportPresetManager::presetOrderChanged, this, &ExportPreferences::onPresetOrderChanged);

    m_presetTypePicklist->addItem(tr("Select Preset Type..."), 0);
    m_presetTypePicklist->addSeparator();
    // 0 is kept for the blank page, so each type is stored one higher and taken down again for
    // partManager.
    for (ExportPresetType type : ExportPreset::types())
        m_presetTypePicklist->addItem(ExportPreset::typeTitle(type), int(type) + 1);
    m_presetTypePicklist->setCurrentIndex(0);
    connect(m_presetTypePicklist, &PicklistWidget::currentIndexEdited, this,
            &ExportPreferences::onPresetTypePicklistEdited);
    m_stackHolder->hide();

    // The file type section is absent because it gets its manager at each show and gives it up at
    // each hide. A manager of another class becomes null through qobject_cast.
    if (m_manager) {
        m_destinationWidget->setPresetManager(
            qobject_cast<DestinationPresetManager*>(m_manager->partManager(ExportPresetType::Destination)));
        m_fileNamingWidget->setPresetManager(
            qobject_cast<FileNamingPresetManager*>(m_manager->partManager(ExportPresetType::FileNaming)));
        m_metadataExportWidget->setPresetManager(
            qobject_cast<MetadataExportPresetManager*>(m_manager->partManager(ExportPresetType::MetadataExport)));
        m_imageSizingWidget->setPresetManager(
            qobject_cast<ImageSizingPresetManager*>(m_manager->partManager(ExportPresetType::ImageSizing)));
    }
    connect(m_metadataExportWidget, &MetadataExportWidget::editWatermarksRequested, this,
            &ExportPreferences::onEditWatermarksRequested);
    if (!m_items.isEmpty()) {
        // Only the first item is looked at. One that is no image is replaced by an image item with
        // a null id and Qt's invalid size; an empty list sets no example at all.
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(m_items.first());
        m_metadataExportWidget->setExampleMediaItem(image ? *image
                                                          : ImageMediaItem(QUuid(), 0, 1, QSize(-1, -1)));
    }
    resize(602, 319);
}

// Both settings objects are members and die before the base class deletes the child widgets, so
// sections still pointing at them would hold dangling pointers.
ExportPreferences::~ExportPreferences()
{
    // The sections let go of the page's settings objects before they go.
    m_destinationWidget->setDestinationSettings(nullptr);
    m_fileNamingWidget->setFileNamingSettings(nullptr);
}

int ExportPreferences::rowCount() const
{
    return m_exportSpecLayout->count();
}

// Triggers the default preset's action, as a choice from a menu would, so whatever listens to the
// action runs too. With no manager, preset or action nothing happens.
void ExportPreferences::selectDefaultPreset(int partType)
{
    PresetManager* parts = m_manager ? m_manager->partManager(ExportPresetType(partType)) : nullptr;
    if (parts && parts->defaultPreset() && parts->defaultPreset()->action())
        parts->defaultPreset()->action()->activate(QAction::Trigger);
}

void ExportPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    // The settings come before the preset's trigger, so that they are in place when its action
    // runs. As this happens at each show, the parts go back to their default presets every time.
    m_destinationWidget->setDestinationSettings(m_destination.get());
    selectDefaultPreset(int(ExportPresetType::Destination));
    m_fileNamingWidget->setFileNamingSettings(m_naming.get());
    selectDefaultPreset(int(ExportPresetType::FileNaming));
    selectDefaultPreset(int(ExportPresetType::MetadataExport));
    if (m_manager)
        m_fileTypeWidget->setPresetManager(
            qobject_cast<FileTypePresetManager*>(m_manager->partManager(ExportPresetType::FileType)));
    selectDefaultPreset(int(ExportPresetType::FileType));
    selectDefaultPreset(int(ExportPresetType::ImageSizing));
    // hideEvent removed the rows, so they are built again from the current order without waiting
    // for a signal.
    if (m_manager)
        onPresetOrderChanged(m_manager->presetOrder());
}

void ExportPreferences::hideEvent(QHideEvent* event)
{
    // An empty order removes all rows; the manager's own presets are not touched.
    onPresetOrderChanged({});
    m_destinationWidget->setDestinationSettings(nullptr);
    m_fileNamingWidget->setFileNamingSettings(nullptr);
    m_fileTypeWidget->setPresetManager(nullptr);
    PreferencesPane::hideEvent(event);
}

// Matches the number of rows to the order's length, adding and removing at the end. A row is made
// with its index, so with 2 rows an order of 4 adds rows 2 and 3, and an order of 1 removes row 1.
// A new order of the same length changes nothing here.
void ExportPreferences::onPresetOrderChanged(const QList<QUuid>& presetOrder)
{
    if (!m_manager)
        return;
    while (rowCount() < presetOrder.size())
        m_exportSpecLayout->addWidget(new ExportSpec(m_manager, rowCount(), this));
    while (rowCount() > presetOrder.size()) {
        // takeAt lowers rowCount at once, which ends the loop although the widget is deleted
        // later. The item is the caller's to delete and does not own the widget.
        QLayoutItem* item = m_exportSpecLayout->takeAt(rowCount() - 1);
        // Later: the row may be the one whose remove button runs this.
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

void ExportPreferences::onPresetTypePicklistEdited()
{
    const int type = m_presetTypePicklist->currentData().toInt();
    if (type < 0 || type >= m_presetStack->count())
        return;
    // The page being left goes back to Ignored, or the stack would keep the height of the largest
    // section opened so far. This must run before setCurrentIndex, which changes what
    // currentWidget returns.
    m_presetStack->currentWidget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_presetStack->setCurrentIndex(type);
    m_presetStack->currentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_stackHolder->setVisible(type != 0);
    m_presetStack->adjustSize();
    // Cleared for the blank page too, so that going back to it leaves the controls without a
    // manager.
    if (m_presetControls->presetManager())
        m_presetControls->clearPresetManager();
    if (type != 0 && m_manager)
        m_presetControls->setPresetManager(m_manager->partManager(ExportPresetType(type - 1)));
}

void ExportPreferences::addExportSpec()
{
    if (!m_manager)
        return;
    m_manager->createPreset(true);
    m_manager->save();
    // A new profile goes first, and its row exists by now.
    if (auto* first = m_exportSpecLayout->count() ? qobject_cast<ExportSpec*>(m_exportSpecLayout->itemAt(0)->widget())
                                                  : nullptr)
        first->focusName();
}

void ExportPreferences::onManage()
{
    if (!m_manager || !m_manager->manageAction())
        return;
    m_manager->manageAction()->activate(QAction::Trigger);
    // onPresetOrderChanged compares counts only, so presets changed while managing could leave the
    // old rows in place. Emptying the list first makes each row anew.
    onPresetOrderChanged({});
    onPresetOrderChanged(m_manager->presetOrder());
}

void ExportPreferences::onEditWatermarksRequested()
{
    auto* metadata = m_manager ? qobject_cast<MetadataExportPresetManager*>(
                                     m_manager->partManager(ExportPresetType::MetadataExport))
                               : nullptr;
    // A missing manager, one of another class and one without watermark presets all end in the log
    // line below, with no dialog.
    WatermarkPresetManager* watermarks = metadata ? metadata->watermarkPresetManager() : nullptr;
    if (!watermarks) {
        LogToConsole(QStringLiteral("ExportPreferences: \"Edit Watermarks...\" has no watermark presets to edit"));
        return;
    }
    // Also the answer for a cancelled dialog, which writes back the preset chosen before.
    // Accepting with none selected gives a null id instead.
    QUuid id = m_metadataExportWidget->watermarkPreset();
    watermarks->selectPreset(id);
    EditWatermarks editor(EditWatermarks::imagesOf(m_items), watermarks, this);
    if (editor.exec() == QDialog::Accepted) {
        Preset* selected = watermarks->selectedPreset();
        id = selected ? selected->uuid() : QUuid();
    }
    m_metadataExportWidget->setWatermarkPreset(id);
}

bool ExportPreferences::validate()
{
    // Stops at the first blank row, and a name of spaces only counts as blank. A page without rows
    // passes.
    for (int i = 0; i < rowCount(); ++i) {
        auto* row = qobject_cast<ExportSpec*>(m_exportSpecLayout->itemAt(i)->widget());
        if (row && row->name().trimmed().isEmpty()) {
            LvMessageBox::warning(this, tr("Blank Name"), tr("Name cannot be blank"), QMessageBox::Ok);
            // The message box is modal, so the focus moves once it is closed and lands on the name
            // to fill in.
            row->focusName();
            return false;
        }
    }
    return true;
}
