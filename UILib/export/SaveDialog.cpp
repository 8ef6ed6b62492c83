/*
 * Lets the user set up an export and keeps all choices in one record, m_saveOptions.
 * restoreSettings fills the record from the stored values, the constructor hands it to five
 * folding sections, and saveSettings writes it back when an export is started. The destination and
 * naming editors work on their part of the record through a pointer; the other three sections hold
 * copies that readSections collects on each change. Both ways end in updateSummaries, which renews
 * the line of text on each section's header. Signals are connected only after all sections are
 * loaded, so that loading cannot overwrite the restored record.
 */
#include "SaveDialog.h"

#include "CollapsableSection.h"
#include "DestinationPresetManager.h"
#include "DestinationWidget.h"
#include "FileNamingWidget.h"
#include "FileNamingPresetManager.h"
#include "FileTypePreset.h"
#include "FileTypeWidget.h"
#include "FileTypes.h"
#include "EditWatermarks.h"
#include "Exporter.h"
#include "ImageMediaItem.h"
#include "ImageSizingWidget.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "MetadataExportPreset.h"
#include "MetadataExportWidget.h"
#include "NativeSettings.h"
#include "Preset.h"
#include "SharedSettings.h"
#include "WatermarkPresetManager.h"

#include <algorithm>
#include <initializer_list>

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

// Group name for all settings of this dialog, in both the local and the shared store. Values
// stored before a change of this name would no longer be found.
const char kGroup[] = "SaveDialog";

// The name of an export colour space; empty for any other code.
QString colorSpaceName(int colorSpace)
{
    switch (colorSpace) {
    case 1000:
        return QStringLiteral("sRGB");
    case 1002:
        return QStringLiteral("Adobe RGB (1998)");
    case 1003:
        return QStringLiteral("ProPhoto RGB");
    default:
        return QString();
    }
}

// The stored values that read as numbers, under the keys of a preset's JSON
// form: the preset then applies its own range rules to them.
QJsonObject storedNumbers(const SharedSettings& shared, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    QJsonObject json;
    // Each pair is the settings key followed by the JSON key. The value is read through its text,
    // so a number stored as a string counts too; a missing key gives an empty text, fails to parse
    // and is left out.
    for (const auto& key : keys) {
        bool ok = false;
        const double value = shared.value(QLatin1String(key.first)).toString().toDouble(&ok);
        if (ok && std::isfinite(value))
            json.insert(QLatin1String(key.second), value);
    }
    return json;
}

QJsonObject parsedObject(const QByteArray& text, bool& ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Empty bytes, broken text and a JSON array all give false, so callers can tell "nothing
    // usable stored" from an object that happens to be empty and keep their defaults.
    ok = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

} // namespace

SaveDialog::SaveDialog(QWidget* parent, const MediaList& items, DestinationPresetManager* destinationPresets,
                       FileTypePresetManager* fileTypePresets, MetadataExportPresetManager* metadataPresets,
                       WatermarkPresetManager* watermarkPresets, ImageSizingPresetManager* sizingPresets,
                       FileNamingPresetManager* fileNamingPresets)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_items(items)
    , m_watermarkPresetManager(watermarkPresets)
{
    setObjectName(QStringLiteral("SaveDialog"));
    // The record shares the sequence generators of the preset managers. They are set before
    // restoreSettings and before the editors receive the record.
    if (destinationPresets)
        m_saveOptions.destination.setSequenceGenerator(destinationPresets->sequenceGenerator());
    if (fileNamingPresets)
        m_saveOptions.naming.setSequenceGenerator(fileNamingPresets->sequenceGenerator());

    setWindowTitle(tr("Export to Folder"));
    setMinimumSize(650, 400);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("SaveDialog", true);
    outer->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(8);

    auto* scrollArea = new QScrollArea(holder);
    scrollArea->setObjectName(QStringLiteral("sectionsScrollArea"));
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sectionsWidget = new QWidget(scrollArea);
    m_sectionsWidget->setObjectName(QStringLiteral("sections"));
    auto* sectionsLayout = new QVBoxLayout(m_sectionsWidget);
    sectionsLayout->setSpacing(8);
    sectionsLayout->setContentsMargins(20, 12, 40, 20);
    scrollArea->setWidget(m_sectionsWidget);
    // The sections sit on the dialog's own background.
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->viewport()->setAutoFillBackground(false);
    m_sectionsWidget->setAutoFillBackground(false);
    holderLayout->addWidget(scrollArea);

    // The five editors are created without a parent; addSection puts each into a container, which
    // then owns it.
    m_destinationWidget = new DestinationWidget;
    m_destinationWidget->setObjectName(QStringLiteral("destinationWidget"));
    m_fileNamingWidget = new FileNamingWidget;
    m_fileNamingWidget->setObjectName(QStringLiteral("fileNamingWidget"));
    // The first argument is the section's fixed identity: the key for its folded state and for
    // lookups in m_sections. It must stay untranslated and match the names used in
    // updateSummaries. The order of these calls is the order on screen.
    addSection(QStringLiteral("Destination"), tr("Destination"), m_destinationWidget);
    addSection(QStringLiteral("File Naming"), tr("File Naming"), m_fileNamingWidget);
    m_fileTypeWidget = new FileTypeWidget;
    m_fileTypeWidget->setObjectName(QStringLiteral("fileTypeWidget"));
    m_metadataWidget = new MetadataExportWidget;
    m_metadataWidget->setObjectName(QStringLiteral("metadataExportWidget"));
    m_imageSizingWidget = new ImageSizingWidget;
    m_imageSizingWidget->setObjectName(QStringLiteral("imageSizingWidget"));
    addSection(QStringLiteral("File Settings"), tr("File Settings"), m_fileTypeWidget);
    addSection(QStringLiteral("Metadata"), tr("Metadata"), m_metadataWidget);
    addSection(QStringLiteral("Image Sizing"), tr("Image Sizing"), m_imageSizingWidget);
    // Added after the last section, so that spare height collects below the sections and does not
    // spread between them.
    sectionsLayout->addStretch(1);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttons = new QHBoxLayout(buttonHolder);
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* statusLabel = new QLabel(buttonHolder);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    buttons->addWidget(statusLabel);
    buttons->addStretch(1);
    m_cancelButton = new LvPushButton(tr("Cancel"), buttonHolder);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFlat(true);
    m_cancelButton->setAutoDefault(false);
    m_exportButton = new LvPushButton(tr("Export"), buttonHolder);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setFlat(true);
    // As the default button, Export answers Return anywhere in the dialog where keyPressEvent lets
    // the key through.
    m_exportButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_exportButton);
    holderLayout->addWidget(buttonHolder);
    setTabOrder(scrollArea, m_cancelButton);
    setTabOrder(m_cancelButton, m_exportButton);
    connect(m_exportButton, &QPushButton::clicked, this, &SaveDialog::OnSaveClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SaveDialog::OnCancelClicked);

    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // On the first run, or when the stored bytes are not accepted, the dialog opens at 650 x 700.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(650, 700);
    settings.endGroup();

    // Must come before sampleItem, which reads the restored file type, and before any section is
    // shown the record.
    restoreSettings();
    // The two editors work on the record itself and are listened to once
    // they hold it.
    const std::shared_ptr<ImageMediaItem> sample = sampleItem();
    m_destinationWidget->setPresetManager(destinationPresets);
    // The editor keeps a pointer to a member of this dialog; the destructor takes it back before
    // the record goes.
    m_destinationWidget->setDestinationSettings(&m_saveOptions.destination);
    m_destinationWidget->setExampleMediaItem(*sample);
    m_fileNamingWidget->setPresetManager(fileNamingPresets);
    m_fileNamingWidget->setFileNamingSettings(&m_saveOptions.naming);
    m_fileNamingWidget->setExampleMediaItem(*sample);
    // The other three show the record and are read back on each change.
    m_fileTypeWidget->setPresetManager(fileTypePresets);
    m_fileTypeWidget->setSettings(m_saveOptions);
    m_metadataWidget->setPresetManager(metadataPresets);
    m_metadataWidget->setWatermarkPresetManager(watermarkPresets);
    // The preview in the metadata section is set up with the watermark manager known at this
    // moment, so this follows setWatermarkPresetManager and is skipped without a manager.
    if (watermarkPresets)
        m_metadataWidget->setExampleMediaItem(*sample);
    m_metadataWidget->setSaveOptions(m_saveOptions);
    m_imageSizingWidget->setPresetManager(sizingPresets);
    m_imageSizingWidget->setSizeUnit(m_sizeUnit);
    m_imageSizingWidget->setLinked(m_linked);
    m_imageSizingWidget->setSettings(m_saveOptions);
    // An unknown watermark id was shown as none; the record says so too.
    m_saveOptions.watermarkPreset = m_metadataWidget->watermarkPreset();
    // These connections have to follow the loading above. The metadata section emits dataChanged
    // when it is loaded; readSections would then copy the sizes of the sizing section, not yet
    // loaded, over the restored ones.
    connect(&m_saveOptions.destination, &DestinationSettings::dataChanged, this, &SaveDialog::updateSummaries);
    connect(&m_saveOptions.naming, &FileNamingSettings::dataChanged, this, &SaveDialog::updateSummaries);
    connect(m_fileTypeWidget, &FileTypeWidget::dataChanged, this, &SaveDialog::readSections);
    connect(m_metadataWidget, &MetadataExportWidget::dataChanged, this, &SaveDialog::readSections);
    connect(m_metadataWidget, &MetadataExportWidget::editWatermarksRequested, this,
            &SaveDialog::onEditWatermarksRequested);
    connect(m_imageSizingWidget, &ImageSizingWidget::dataChanged, this, &SaveDialog::readSections);
    // Nothing was connected while the sections were loaded, so the headers get their first texts
    // here.
    updateSummaries();
}

SaveDialog::~SaveDialog()
{
    // Members are destroyed before the base class deletes the child widgets. Without these two
    // calls the editors would for a moment hold pointers to a record that no longer exists.
    m_destinationWidget->setDestinationSettings(nullptr);
    m_fileNamingWidget->setFileNamingSettings(nullptr);
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // Whatever the result: the next dialog opens with the same sections folded.
    SharedSettings shared;
    shared.beginGroup(QLatin1String(kGroup));
    // Stored under each section's identity, where addSection reads it when the next dialog is
    // built.
    for (auto it = m_sections.cbegin(); it != m_sections.cend(); ++it)
        shared.setValue(it.key(), it.value()->isCollapsed());
}

void SaveDialog::addSection(const QString& identity, const QString& title, QWidget* editor)
{
    // "File Naming" becomes "FileNaming": the container is then named "fileNamingSection" and the
    // section "FileNamingSection". The identity itself keeps its space, as it is the settings key.
    QString name = identity;
    name.remove(QLatin1Char(' '));
    auto* container = new QWidget(m_sectionsWidget);
    container->setObjectName(name.left(1).toLower() + name.mid(1) + QStringLiteral("Section"));
    container->setProperty("identity", identity);
    container->setProperty("SectionName", title);
    auto* layout = new QVBoxLayout(container);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    // Gives the editor its owner; until here it has no parent.
    editor->setParent(container);
    layout->addWidget(editor);
    auto* section = new CollapsableSection(m_sectionsWidget);
    section->setObjectName(name + QStringLiteral("Section"));
    section->setName(title);
    SharedSettings shared;
    shared.beginGroup(QLatin1String(kGroup));
    // A section without a stored state starts unfolded.
    section->setWidget(container, shared.value(identity, false).toBool());
    // While a section folds or unfolds its height changes, and the holder of all sections must
    // report its new size for the scroll area to follow.
    connect(section, &CollapsableSection::collapseOffsetChanged, m_sectionsWidget, &QWidget::updateGeometry);
    // Uses the layout the constructor gave the holder, so this method may run only after that
    // layout exists.
    m_sectionsWidget->layout()->addWidget(section);
    m_sections.insert(identity, section);
}

QString SaveDialog::summary(const QString& identity) const
{
    // An unknown identity yields a null pointer and with it an empty text.
    const CollapsableSection* section = m_sections.value(identity);
    return section ? section->summary() : QString();
}

void SaveDialog::restoreSettings()
{
    ImageSaveOptions& o = m_saveOptions;
    o.noEnlarge = true;
    {
        // The destination is kept in QSettings and everything else here in the shared settings.
        // saveSettings makes the same split, and the two must stay alike for a value to be found
        // again.
        QSettings settings;
        settings.beginGroup(QLatin1String(kGroup));
        bool ok = false;
        const QJsonObject json = parsedObject(settings.value(QStringLiteral("DestinationSettings")).toByteArray(), ok);
        if (ok)
            o.destination.setJson(json);
    }
    SharedSettings shared;
    shared.beginGroup(QLatin1String(kGroup));
    bool ok = false;
    const QJsonObject naming = parsedObject(shared.value(QStringLiteral("FileNamingSettings")).toByteArray(), ok);
    if (ok)
        o.naming.setJson(naming);
    // Reached on a first run, after unreadable text or with an empty stored scheme. The export
    // needs some file name, so it is built from the original name, the copy name and a fixed
    // suffix.
    if (o.naming.numComponents() == 0) {
        o.naming.appendComponent(FileNamingSettings::originalNameComponent());
        o.naming.appendComponent(FileNamingSettings::copyNameComponent());
        o.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("-Lumivane")));
    }
    // Gives the stored number if it is one and lies within low and high, both included; otherwise
    // the current value stays. A stored ResizeType of 9, for example, is outside 0 to 6 and leaves
    // the type as it was.
    auto readInt = [&shared](const char* key, int current, int low, int high) {
        bool valid = false;
        const int value = shared.value(QLatin1String(key), current).toInt(&valid);
        return valid && value >= low && value <= high ? value : current;
    };
    o.resizeType = readInt("ResizeType", o.resizeType, 0, 6);
    o.resizeWidth = readInt("Resize Width", o.resizeWidth, 1, ImageSizingWidget::kMaximumPixels);
    o.resizeHeight = readInt("Resize Height", o.resizeHeight, 1, ImageSizingWidget::kMaximumPixels);
    o.resizeMatchOrientation =
        shared.value(QStringLiteral("ResizeMatchOrientation"), o.resizeMatchOrientation).toBool();
    const double megapixels = shared.value(QStringLiteral("ResizeMegapixels"), o.resizeMegapixels).toDouble();
    // Text that is no number reads as 0 and is refused, as is a negative or huge value; the record
    // then keeps what it had.
    if (megapixels > 0 && megapixels < 1e6)
        o.resizeMegapixels = megapixels;
    // 1 to 100, as the section and the exporter read it.
    o.resizePercentage = qBound(1, shared.value(QStringLiteral("ResizePercentage"), o.resizePercentage).toInt(), 100);
    o.enableResize = shared.value(QStringLiteral("Enable Resize"), o.enableResize).toBool();
    m_sizeUnit = readInt("SizeUnit", 0, 0, 2);
    m_linked = shared.value(QStringLiteral("Linked"), false).toBool();

    // The file settings and the metadata pass the presets' range rules: a
    // value the picklists cannot show never reaches the record.
    FileTypePreset fileType;
    QJsonObject fileJson = storedNumbers(shared, {{"File Type", "fileType"},
                                                  {"Export Bytes Per Channel", "tiffBytesPerChannel"},
                                                  {"JPEG Compression Level", "jpegCompressionLevel"},
                                                  {"Export ColorSpace", "colorspace"},
                                                  {"SharpenAmount", "sharpenAmount"},
                                                  {"SharpenRadius", "sharpenRadius"},
                                                  {"Resolution", "resolution"},
                                                  {"ResolutionUnit", "resolutionUnit"}});
    // The compression is a word and not a number, so storedNumbers cannot carry it. It is passed
    // on only if stored, so that a missing key does not arrive as an empty word.
    if (shared.contains(QStringLiteral("TIFF Compression Type")))
        fileJson.insert(QStringLiteral("tiffCompression"),
                        shared.value(QStringLiteral("TIFF Compression Type")).toString());
    fileType.readData(fileJson);
    // All values are taken back from the preset, not from the store, so the record receives them
    // after the preset's rules were applied.
    o.fileType = fileType.fileType();
    o.tiffCompression = fileType.tiffCompression();
    o.bytesPerChannel = fileType.tiffBytesPerChannel();
    o.jpegQuality = fileType.jpegCompressionLevel();
    o.colorSpace = fileType.colorspace();
    o.sharpenAmount = fileType.sharpenAmount();
    o.sharpenRadius = fileType.sharpenRadius();
    o.resolution = fileType.resolution();
    o.resolutionUnit = fileType.resolutionUnit();

    MetadataExportPreset metadata;
    // The include choice goes through the number filter; the switches, sets and watermark id are
    // added by hand. For the two switches the record's present value serves as the default.
    QJsonObject metadataJson = storedNumbers(shared, {{"MetaData Stripping", "includeMetadata"}});
    metadataJson.insert(QStringLiteral("removeLocationInfo"),
                        shared.value(QStringLiteral("Strip GPS metadata"), o.stripGps).toBool());
    metadataJson.insert(QStringLiteral("removeKeywords"),
                        shared.value(QStringLiteral("KeywordStrip"), o.keywordStrip).toBool());
    metadataJson.insert(QStringLiteral("removeKeywordSet"),
                        QJsonArray::fromStringList(shared.value(QStringLiteral("KeywordStripSets")).toStringList()));
    metadataJson.insert(QStringLiteral("watermarkPreset"), shared.value(QStringLiteral("WatermarkPreset")).toString());
    metadata.readData(metadataJson);
    o.metadataStripping = metadata.includeMetadata();
    o.stripGps = metadata.removeLocationInfo();
    o.keywordStrip = metadata.removeKeywords();
    o.keywordStripSets = metadata.removeKeywordSet().values();
    // The names come out of a set in no fixed order; sorting gives the record the same list each
    // time.
    o.keywordStripSets.sort();
    // Read directly from the store, since a metadata preset has no place for it.
    o.keepCollections = shared.value(QStringLiteral("KeepCollections"), o.keepCollections).toBool();
    o.watermarkPreset = metadata.watermarkPreset();
}

void SaveDialog::readSections()
{
    ImageSaveOptions& o = m_saveOptions;
    // The destination and the naming are missing here on purpose: their editors change the record
    // directly. This method runs on each change in the other three sections and once more when
    // Export is clicked.
    m_fileTypeWidget->getSettings(o);
    m_metadataWidget->getSaveOptions(o);
    o.enableResize = m_imageSizingWidget->isResizeEnabled();
    o.resizeType = m_imageSizingWidget->resizeType();
    o.resizeWidth = m_imageSizingWidget->resizeWidth();
    o.resizeHeight = m_imageSizingWidget->resizeHeight();
    o.resizeMatchOrientation = m_imageSizingWidget->matchOrientation();
    // A megapixel box without a positive number keeps the last good value, in the same way as the
    // resolution below.
    if (m_imageSizingWidget->megapixels() > 0)
        o.resizeMegapixels = m_imageSizingWidget->megapixels();
    o.resizePercentage = m_imageSizingWidget->percentage();
    // An empty resolution box keeps the last resolution: never 0.
    if (m_imageSizingWidget->resolution() >= 1)
        o.resolution = m_imageSizingWidget->resolution();
    o.resolutionUnit = m_imageSizingWidget->resolutionUnit();
    // Unit and link state are no part of the export record, but they are stored with it so the
    // section looks the same next time.
    m_sizeUnit = m_imageSizingWidget->sizeUnit();
    m_linked = m_imageSizingWidget->isLinked();
    updateSummaries();
}

void SaveDialog::saveSettings()
{
    const ImageSaveOptions& o = m_saveOptions;
    {
        QSettings settings;
        settings.beginGroup(QLatin1String(kGroup));
        QJsonObject destination;
        o.destination.toJson(destination);
        // Written as one compact JSON text, the form parsedObject reads back in restoreSettings.
        settings.setValue(QStringLiteral("DestinationSettings"),
                          QJsonDocument(destination).toJson(QJsonDocument::Compact));
    }
    // Each key here must be spelled exactly as in restoreSettings, spaces included. Values are
    // written as they are; their ranges are checked when they are read.
    SharedSettings shared;
    shared.beginGroup(QLatin1String(kGroup));
    shared.setValue(QStringLiteral("FileNamingSettings"),
                    QJsonDocument(o.naming.toJson()).toJson(QJsonDocument::Compact));
    shared.setValue(QStringLiteral("Enable Resize"), o.enableResize);
    // An export without resizing leaves the stored sizes alone. After an export at 2048 pixels and
    // one at full size, the 2048 is still offered when resizing is switched on again.
    if (o.enableResize) {
        shared.setValue(QStringLiteral("ResizeType"), o.resizeType);
        shared.setValue(QStringLiteral("Resize Height"), o.resizeHeight);
        shared.setValue(QStringLiteral("Resize Width"), o.resizeWidth);
        shared.setValue(QStringLiteral("ResizeMatchOrientation"), o.resizeMatchOrientation);
        shared.setValue(QStringLiteral("ResizeMegapixels"), o.resizeMegapixels);
        shared.setValue(QStringLiteral("ResizePercentage"), o.resizePercentage);
        shared.setValue(QStringLiteral("No Enlarge"), o.noEnlarge);
    }
    shared.setValue(QStringLiteral("SizeUnit"), m_sizeUnit);
    shared.setValue(QStringLiteral("Linked"), m_linked);
    // Resolution and its unit lie outside the block above, because they are part of the export
    // even when nothing is resized.
    shared.setValue(QStringLiteral("Resolution"), o.resolution);
    shared.setValue(QStringLiteral("ResolutionUnit"), o.resolutionUnit);
    shared.setValue(QStringLiteral("KeywordStrip"), o.keywordStrip);
    shared.setValue(QStringLiteral("KeywordStripSets"), o.keywordStripSets);
    shared.setValue(QStringLiteral("KeepCollections"), o.keepCollections);
    shared.setValue(QStringLiteral("Strip GPS metadata"), o.stripGps);
    shared.setValue(QStringLiteral("MetaData Stripping"), o.metadataStripping);
    shared.setValue(QStringLiteral("WatermarkPreset"), o.watermarkPreset.toString());
    shared.setValue(QStringLiteral("Export Bytes Per Channel"), o.bytesPerChannel);
    shared.setValue(QStringLiteral("Export ColorSpace"), o.colorSpace);
    shared.setValue(QStringLiteral("TIFF Compression Type"), o.tiffCompression);
    shared.setValue(QStringLiteral("JPEG Compression Level"), o.jpegQuality);
    shared.setValue(QStringLiteral("File Type"), o.fileType);
    shared.setValue(QStringLiteral("SharpenRadius"), o.sharpenRadius);
    shared.setValue(QStringLiteral("SharpenAmount"), o.sharpenAmount);
}

void SaveDialog::OnSaveClicked(bool checked)
{
    Q_UNUSED(checked);
    // Collects the current state of the three copied sections once more, so the record is complete
    // even if a control changed without announcing it.
    readSections();
    // A refused size stores nothing: the next opening shows the options of
    // the last export, not the rejected ones.
    if (!m_imageSizingWidget->validate())
        return;
    // Runs before the record's own check. If that check refuses, the dialog stays open with the
    // user's choices, which are then already stored.
    saveSettings();
    if (m_saveOptions.validate(QString(), this))
        accept();
}

void SaveDialog::onEditWatermarksRequested()
{
    if (!m_watermarkPresetManager) {
        LogToConsole(QStringLiteral("SaveDialog: \"Edit Watermarks...\" has no watermark presets to edit"));
        return;
    }
    // The editor and this dialog exchange the choice through the manager's selected preset: it is
    // set here and read back after the editor is accepted.
    m_watermarkPresetManager->selectPreset(m_saveOptions.watermarkPreset);
    EditWatermarks editor(EditWatermarks::imagesOf(m_items), m_watermarkPresetManager, this);
    if (editor.exec() == QDialog::Accepted) {
        Preset* selected = m_watermarkPresetManager->selectedPreset();
        m_saveOptions.watermarkPreset = selected ? selected->uuid() : QUuid();
    } else if (!m_watermarkPresetManager->findPreset(m_saveOptions.watermarkPreset)) {
        m_saveOptions.watermarkPreset = QUuid();
    }
    // Needed even if the id is unchanged, because the editor may have altered the list of presets.
    // Loading rebuilds the watermark menu, and the dataChanged that follows runs readSections and
    // renews the summaries.
    m_metadataWidget->setSaveOptions(m_saveOptions);
}

void SaveDialog::keyPressEvent(QKeyEvent* event)
{
    // Return in a text box ends the typing; it must not run the export.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        // Skipping the base class is what keeps the dialog open; ignoring the event marks it as
        // not handled here.
        event->ignore();
        return;
    }
    // For Return outside a text box QDialog clicks the default button, here Export. Other keys,
    // such as Escape for closing, keep their usual effect.
    QDialog::keyPressEvent(event);
}

void SaveDialog::OnCancelClicked(bool checked)
{
    Q_UNUSED(checked);
    // saveSettings is not called on this way out, so the export options stay those of the last
    // export. Window geometry and folded sections are still stored by the destructor.
    reject();
}

std::shared_ptr<ImageMediaItem> SaveDialog::sampleItem() const
{
    // An empty list and a first item that is no image both give null and lead to the built-in
    // example, so callers receive an item to show in either case.
    auto first = m_items.isEmpty() ? nullptr : std::dynamic_pointer_cast<ImageMediaItem>(m_items.first());
    if (!first)
        return FileNamingSettings::exampleMediaItem();
    // The name is changed below, so this works on a detached copy; the item in the user's list
    // must keep its own name.
    auto sample = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(first));
    if (!sample)
        return FileNamingSettings::exampleMediaItem();
    const QFileInfo file(first->filePath());
    int type = m_saveOptions.fileType;
    // File type 0 takes the type from the source file's name. Of those, 1, 2 and 7 are replaced by
    // 4, the type the summary calls TIFF, so the sample gets that extension.
    if (type == 0) {
        type = fileTypeForPath(file.fileName());
        if (type == 1 || type == 2 || type == 7)
            type = 4;
    }
    // completeBaseName drops only the last extension: "a.b.jpg" keeps "a.b" and receives the
    // extension of the chosen type.
    sample->setFileName(QStringLiteral("%1.%2").arg(file.completeBaseName(), fileFormatExtension(type)));
    return sample;
}

void SaveDialog::updateSummaries()
{
    // Built anew on each call, because its name depends on the file type, which may just have
    // changed.
    const std::shared_ptr<ImageMediaItem> sample = sampleItem();
    QString destination = m_saveOptions.destination.description();
    const QString subfolders = m_destinationWidget->exampleSubdirectoryPath();
    // The subfolders are an example worked out for the sample item. "/out" with "2024/May" is
    // shown as "/out/2024/May", in the separators of the platform.
    if (!subfolders.isEmpty())
        destination += QLatin1Char('/') + subfolders;
    // The names looked up in this method must be the identities given to addSection; for any other
    // name there is no section to write to.
    m_sections.value(QStringLiteral("Destination"))->setSummary(QDir::toNativeSeparators(destination));
    // The rules start from the name the export writes: its file type's extension.
    const QString written = QFileInfo(sample->fileName()).completeBaseName() + QLatin1Char('.') +
                            Exporter::outputExtension(sample->filePath().isEmpty() ? sample->fileName() : sample->filePath(),
                                                      m_saveOptions.fileType);
    // The naming editor receives the same example name that the summary below uses, so both show
    // the same result.
    m_fileNamingWidget->setExampleFileName(written);
    m_sections.value(QStringLiteral("File Naming"))
        ->setSummary(QDir::toNativeSeparators(m_saveOptions.naming.createName(written, *sample, true)));
    m_sections.value(QStringLiteral("File Settings"))->setSummary(fileSettingsSummary());
    m_sections.value(QStringLiteral("Metadata"))->setSummary(metadataSummary());
    m_sections.value(QStringLiteral("Image Sizing"))->setSummary(imageSizingSummary());
}

QString SaveDialog::fileSettingsSummary() const
{
    const ImageSaveOptions& o = m_saveOptions;
    QStringList parts;
    // Two bytes per channel are shown as 16 bits, anything else as 8. Only the TIFF and PSD texts
    // use it.
    const QString bitDepth = tr("Bit Depth: %1").arg(o.bytesPerChannel == 2 ? 16 : 8);
    // A JPEG of quality 90 in sRGB without sharpening reads "JPEG / Quality 90 / sRGB". A type
    // without a case here adds no format, and the text starts with the colour space.
    switch (o.fileType) {
    case 3:
        parts << QStringLiteral("JPEG") << tr("Quality %1").arg(o.jpegQuality);
        break;
    case 4:
        parts << QStringLiteral("TIFF");
        // Any other compression word adds no part; the format and the bit depth are still shown.
        if (o.tiffCompression == QLatin1String("ZIP"))
            parts << QStringLiteral("ZIP");
        else if (o.tiffCompression == QLatin1String("NONE"))
            parts << tr("Uncompressed");
        parts << bitDepth;
        break;
    case 9:
        parts << QStringLiteral("PSD") << bitDepth;
        break;
    default:
        break;
    }
    // A colour space adds a part only if colorSpaceName knows it, so a code without a name leaves
    // no gap between the slashes.
    if (o.colorSpace != 9999 && !colorSpaceName(o.colorSpace).isEmpty())
        parts << colorSpaceName(o.colorSpace);
    // The amount and the medium (or radius) it sharpens for.
    if (o.sharpenAmount != 0)
        parts << tr("Sharpening: %1").arg(FileTypeWidget::outputSharpeningSummary(o.sharpenAmount, o.sharpenRadius));
    return parts.join(QStringLiteral(" / "));
}

QString SaveDialog::metadataSummary() const
{
    const ImageSaveOptions& o = m_saveOptions;
    QString text;
    // These are the numbers stored with the rows of the include list. For 2, 4 and 3 one phrase
    // stands for the whole choice, so the switches for location, keywords and collections are
    // mentioned only in the default branch.
    switch (o.metadataStripping) {
    case 2:
        text = tr("Copyright only");
        break;
    case 4:
        text = tr("Copyright and contact info only");
        break;
    case 3:
        text = tr("Remove metadata");
        break;
    default: {
        QStringList parts;
        if (o.stripGps)
            parts << tr("Remove location info");
        // With location removal on and some sets chosen, the text reads "Remove location info;
        // Remove some keywords". An empty list of sets means all keywords.
        if (o.keywordStrip)
            parts << (o.keywordStripSets.isEmpty() ? tr("Remove keywords") : tr("Remove some keywords"));
        if (o.keepCollections)
            parts << tr("Keep collections");
        text = parts.isEmpty() ? tr("Include metadata") : parts.join(QStringLiteral("; "));
        break;
    }
    }
    if (!o.watermarkPreset.isNull() && m_watermarkPresetManager) {
        // The name is added only if the manager still finds the preset, whichever include choice
        // was made.
        if (const Preset* preset = m_watermarkPresetManager->findPreset(o.watermarkPreset))
            text += tr("; watermark: ") + preset->presetName();
    }
    return text;
}

QString SaveDialog::imageSizingSummary() const
{
    const ImageSaveOptions& o = m_saveOptions;
    const ImageSizingWidget* w = m_imageSizingWidget;
    // Sizes in the unit the user types them in; pixels carry no unit text.
    const QString unit = m_sizeUnit == 1 ? tr("in ") : m_sizeUnit == 2 ? tr("cm ") : QString();
    // Each unit text brings its own trailing space, so the templates have none after the unit
    // marker. In pixels a long edge of 2048 gives "Long Edge 2048 @ ", and 7 inches give "Long
    // Edge 7 in @ ".
    QString size;
    if (o.enableResize) {
        const QString width = w->formatSize(o.resizeWidth);
        const QString height = w->formatSize(o.resizeHeight);
        // resizeWidth also holds the edge length for types 1 and 2, so only types 0 and 5 show the
        // height. Percentage and megapixels carry no length unit.
        switch (o.resizeType) {
        case 0:
            // For 800 by 600 pixels the first form gives "800 x 600 @ " and the second "H 600 W
            // 800 @ ", with the height first.
            if (o.resizeMatchOrientation)
                size = tr("%1 %2x %3 %4").arg(width, unit, height, unit);
            else
                size = tr("H %1 %2W %3 %4").arg(height, unit, width, unit);
            size += tr("@ ");
            break;
        case 1:
            size = tr("Long Edge %1 %2@ ").arg(width, unit);
            break;
        case 2:
            size = tr("Short Edge %1 %2@ ").arg(width, unit);
            break;
        case 3:
            size = tr("%1 megapixels @ ").arg(w->formatSize(0));
            break;
        case 4:
            size = tr("%1% @ ").arg(o.resizePercentage);
            break;
        case 5:
            size = tr("Height %1 %2@ ").arg(height, unit);
            break;
        case 6:
            size = tr("Width %1 %2@ ").arg(width, unit);
            break;
        default:
            break;
        }
    }
    const QString resolutionUnit = o.resolutionUnit == 1 ? QStringLiteral("ppcm") : QStringLiteral("ppi");
    // Each arg call fills the lowest marker left, so %3 takes the number and %4 the unit although
    // there is no %1. With resizing off, size is empty and only, say, "300 ppi" remains.
    return size + tr("%3 %4").arg(o.resolution).arg(resolutionUnit);
}
