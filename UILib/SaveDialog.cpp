/*
 * Runs the export dialog over a single ImageSaveOptions record. The constructor builds the
 * sections, fills the record from the stored settings, hands its destination and naming parts to
 * two editors that change them in place, and then listens to those parts to rewrite the summaries.
 * Export stores the record and closes the dialog if it validates; Cancel closes without storing.
 * Destination and window geometry live in QSettings, the other options in SharedSettings, under
 * the same group name.
 */
#include "SaveDialog.h"

#include "DestinationPresetManager.h"
#include "DestinationWidget.h"
#include "FileNamingWidget.h"
#include "FileNamingPresetManager.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "LvPushButton.h"
#include "Preset.h"
#include "SharedSettings.h"
#include "WatermarkPresetManager.h"

#include <algorithm>
#include <initializer_list>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include <climits>

namespace {

// Names the group in both stores; with another name, options and geometry stored so far would no
// longer be found.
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

// Empty bytes are a parse error and an array is valid JSON but no object; both give ok = false, so
// a setting that was never stored leaves the caller's options alone.
QJsonObject parsedObject(const QByteArray& text, bool& ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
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
    Q_UNUSED(fileTypePresets);
    Q_UNUSED(metadataPresets);
    Q_UNUSED(sizingPresets);
    setObjectName(QStringLiteral("SaveDialog"));
    // Both managers may be null; the matching option then keeps the generator it has.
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
    // The sections follow the width of the viewport, so the word-wrapped summaries can break their
    // lines instead of needing the horizontal bar that is switched off above.
    scrollArea->setWidgetResizable(true);
    scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sections = new QWidget(scrollArea);
    m_sections->setObjectName(QStringLiteral("sections"));
    auto* sectionsLayout = new QVBoxLayout(m_sections);
    sectionsLayout->setSpacing(8);
    sectionsLayout->setContentsMargins(20, 12, 40, 20);
    scrollArea->setWidget(m_sections);
    // The sections sit on the dialog's own background.
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->viewport()->setAutoFillBackground(false);
    m_sections->setAutoFillBackground(false);
    holderLayout->addWidget(scrollArea);

    // Made without a parent; addSection() moves each editor into its section, which then owns it.
    m_destinationWidget = new DestinationWidget;
    m_destinationWidget->setObjectName(QStringLiteral("destinationWidget"));
    m_fileNamingWidget = new FileNamingWidget;
    m_fileNamingWidget->setObjectName(QStringLiteral("fileNamingWidget"));
    addSection(QStringLiteral("Destination"), tr("Destination"), m_destinationWidget);
    addSection(QStringLiteral("File Naming"), tr("File Naming"), m_fileNamingWidget);
    addSection(QStringLiteral("File Settings"), tr("File Settings"));
    addSection(QStringLiteral("Metadata"), tr("Metadata"));
    addSection(QStringLiteral("Image Sizing"), tr("Image Sizing"));
    // addSection() appends to this layout, so a new section must be added before the stretch,
    // which keeps the spare height below the last one.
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
    // Enter triggers Export. Cancel has autoDefault off, so having the focus does not make it the
    // default button.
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
    // On a first start, or when the stored bytes are refused, the dialog opens at 650 x 700.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(650, 700);
    settings.endGroup();

    // Has to come before sampleItem(), which reads the restored file type, and before the editors
    // receive their parts of the record.
    restoreSettings();
    // The two editors work on the record itself and are listened to once
    // they hold it.
    const std::shared_ptr<ImageMediaItem> sample = sampleItem();
    m_destinationWidget->setPresetManager(destinationPresets);
    m_destinationWidget->setDestinationSettings(&m_saveOptions.destination);
    m_destinationWidget->setExampleMediaItem(*sample);
    m_fileNamingWidget->setPresetManager(fileNamingPresets);
    m_fileNamingWidget->setFileNamingSettings(&m_saveOptions.naming);
    m_fileNamingWidget->setExampleMediaItem(*sample);
    connect(&m_saveOptions.destination, &DestinationSettings::dataChanged, this, &SaveDialog::updateSummaries);
    connect(&m_saveOptions.naming, &FileNamingSettings::dataChanged, this, &SaveDialog::updateSummaries);
    // The loading above happened before the connections were made, so the first summaries need
    // this explicit call.
    updateSummaries();
}

SaveDialog::~SaveDialog()
{
    // The options are a member and are destroyed before the base class deletes the child widgets.
    // Detaching the editors first keeps them from holding pointers to options that are gone.
    m_destinationWidget->setDestinationSettings(nullptr);
    m_fileNamingWidget->setFileNamingSettings(nullptr);
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // Stored after Export and Cancel alike, unlike the options, which saveSettings() writes on
    // Export.
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// The identity is the untranslated key and the title the translated text. "File Naming" gives the
// object name "FileNamingSection", while the summary label is filed under the identity with its
// space. Without an editor the section has just a title and a summary.
void SaveDialog::addSection(const QString& identity, const QString& title, QWidget* editor)
{
    auto* container = new QWidget(m_sections);
    QString name = identity;
    name.remove(QLatin1Char(' '));
    container->setObjectName(name + QStringLiteral("Section"));
    container->setProperty("identity", identity);
    container->setProperty("SectionName", title);
    auto* layout = new QVBoxLayout(container);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titleLabel = new QLabel(title, container);
    titleLabel->setProperty("Section", true);
    auto* summaryLabel = new QLabel(container);
    summaryLabel->setProperty("Information", true);
    summaryLabel->setWordWrap(true);
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(titleLabel);
    layout->addWidget(summaryLabel);
    if (editor) {
        editor->setParent(container);
        layout->addWidget(editor);
    }
    m_sections->layout()->addWidget(container);
    // updateSummaries() looks the labels up by these same identities and uses them without a null
    // test, so the spellings must agree.
    m_summaries.insert(identity, summaryLabel);
}

QString SaveDialog::summary(const QString& identity) const
{
    const QLabel* label = m_summaries.value(identity);
    // An unknown identity gives a null label and so an empty string.
    return label ? label->text() : QString();
}

void SaveDialog::restoreSettings()
{
    ImageSaveOptions& o = m_saveOptions;
    o.noEnlarge = true;
    {
        // The block finishes with this store before the shared one is opened.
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
    // Covers a first start, unreadable JSON and a stored empty list: without components there
    // would be nothing to build a name from, so it becomes original name, copy name and a fixed
    // suffix.
    if (o.naming.numComponents() == 0) {
        o.naming.appendComponent(FileNamingSettings::originalNameComponent());
        o.naming.appendComponent(FileNamingSettings::copyNameComponent());
        o.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("-Lumivane")));
    }
    // Text that is no number and values outside low to high both leave the current value. A stored
    // Resolution of 0 is refused, as is a ResizeType of 7, which has no case in
    // imageSizingSummary().
    auto readInt = [&shared](const char* key, int current, int low, int high) {
        bool valid = false;
        const int value = shared.value(QLatin1String(key), current).toInt(&valid);
        return valid && value >= low && value <= high ? value : current;
    };
    // One of the values the options know; anything else keeps the default.
    auto readChoice = [&shared](const char* key, int current, std::initializer_list<int> choices) {
        bool valid = false;
        const int value = shared.value(QLatin1String(key), current).toInt(&valid);
        return valid && std::find(choices.begin(), choices.end(), value) != choices.end() ? value : current;
    };
    o.resolution = readInt("Resolution", o.resolution, 1, INT_MAX);
    o.resolutionUnit = readInt("ResolutionUnit", o.resolutionUnit, 0, 1);
    o.resizeType = readInt("ResizeType", o.resizeType, 0, 6);
    o.resizeWidth = readInt("Resize Width", o.resizeWidth, 1, INT_MAX);
    o.resizeHeight = readInt("Resize Height", o.resizeHeight, 1, INT_MAX);
    o.resizeMatchOrientation =
        shared.value(QStringLiteral("ResizeMatchOrientation"), o.resizeMatchOrientation).toBool();
    const double megapixels = shared.value(QStringLiteral("ResizeMegapixels"), o.resizeMegapixels).toDouble();
    if (megapixels > 0)
        o.resizeMegapixels = megapixels;
    // Clamped rather than refused, unlike the values read by readInt: a stored 150 becomes 100.
    o.resizePercentage = qBound(0, shared.value(QStringLiteral("ResizePercentage"), o.resizePercentage).toInt(), 100);
    o.enableResize = shared.value(QStringLiteral("Enable Resize"), o.enableResize).toBool();
    o.stripGps = shared.value(QStringLiteral("Strip GPS metadata"), o.stripGps).toBool();
    o.keywordStrip = shared.value(QStringLiteral("KeywordStrip"), o.keywordStrip).toBool();
    o.keywordStripSets = shared.value(QStringLiteral("KeywordStripSets"), o.keywordStripSets).toStringList();
    o.metadataStripping = readInt("MetaData Stripping", o.metadataStripping, 0, 4);
    // Text that is no UUID gives a null id, which metadataSummary() treats as no watermark.
    o.watermarkPreset = QUuid(shared.value(QStringLiteral("WatermarkPreset")).toString());
    // The fallback is spelled out here, 2 bytes or 16 bits, instead of being taken from the
    // record; the same goes for JPEG quality 80 and file type 4, TIFF.
    o.bytesPerChannel = readChoice("Export Bytes Per Channel", 2, {1, 2});
    o.tiffCompression = shared.value(QStringLiteral("TIFF Compression Type"), QStringLiteral("ZIP")).toString();
    // Taken without a range check; a code that colorSpaceName() does not know is simply left out
    // of the summary.
    o.colorSpace = shared.value(QStringLiteral("Export ColorSpace"), o.colorSpace).toInt();
    o.jpegQuality = readInt("JPEG Compression Level", 80, 0, 100);
    // A list instead of a range, because the valid codes have gaps: 5 lies between 4 and 9 but is
    // refused.
    o.fileType = readChoice("File Type", 4, {0, 3, 4, 9});
    o.sharpenRadius = float(shared.value(QStringLiteral("SharpenRadius"), double(o.sharpenRadius)).toDouble());
    o.sharpenAmount = readInt("SharpenAmount", o.sharpenAmount, 0, 3);
}

// Counterpart of restoreSettings(). A key must be spelled the same in both methods and stay in the
// same store, or the value silently falls back to its default at the next start.
void SaveDialog::saveSettings()
{
    const ImageSaveOptions& o = m_saveOptions;
    {
        QSettings settings;
        settings.beginGroup(QLatin1String(kGroup));
        QJsonObject destination;
        o.destination.toJson(destination);
        // Stored as compact JSON bytes, the form parsedObject() reads back.
        settings.setValue(QStringLiteral("DestinationSettings"),
                          QJsonDocument(destination).toJson(QJsonDocument::Compact));
    }
    SharedSettings shared;
    shared.beginGroup(QLatin1String(kGroup));
    shared.setValue(QStringLiteral("FileNamingSettings"),
                    QJsonDocument(o.naming.toJson()).toJson(QJsonDocument::Compact));
    shared.setValue(QStringLiteral("Enable Resize"), o.enableResize);
    // Sizes are written just while resizing is on. Exporting with it off leaves the sizes of the
    // last resized export in the store, ready for when it is turned on again.
    if (o.enableResize) {
        shared.setValue(QStringLiteral("ResizeType"), o.resizeType);
        shared.setValue(QStringLiteral("Resize Height"), o.resizeHeight);
        shared.setValue(QStringLiteral("Resize Width"), o.resizeWidth);
        shared.setValue(QStringLiteral("ResizeMatchOrientation"), o.resizeMatchOrientation);
        shared.setValue(QStringLiteral("ResizeMegapixels"), o.resizeMegapixels);
        shared.setValue(QStringLiteral("ResizePercentage"), o.resizePercentage);
        shared.setValue(QStringLiteral("No Enlarge"), o.noEnlarge);
    }
    shared.setValue(QStringLiteral("Resolution"), o.resolution);
    shared.setValue(QStringLiteral("ResolutionUnit"), o.resolutionUnit);
    shared.setValue(QStringLiteral("KeywordStrip"), o.keywordStrip);
    shared.setValue(QStringLiteral("KeywordStripSets"), o.keywordStripSets);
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
    // Stored before validation, so the choices are kept even when validate() refuses them; the
    // dialog then stays open.
    saveSettings();
    if (m_saveOptions.validate(QString(), this))
        accept();
}

void SaveDialog::OnCancelClicked(bool checked)
{
    Q_UNUSED(checked);
    // Changes made in the editors are dropped with the dialog, since nothing is stored on this
    // path.
    reject();
}

std::shared_ptr<ImageMediaItem> SaveDialog::sampleItem() const
{
    // An empty list, or a first item that is no image, falls back to the built-in example item.
    auto first = m_items.isEmpty() ? nullptr : std::dynamic_pointer_cast<ImageMediaItem>(m_items.first());
    if (!first)
        return FileNamingSettings::exampleMediaItem();
    // The sample gets another file name below; working on a detached copy leaves the item being
    // exported untouched.
    auto sample = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(first));
    if (!sample)
        return FileNamingSettings::exampleMediaItem();
    const QFileInfo file(first->filePath());
    int type = m_saveOptions.fileType;
    // Type 0 means the source's own format, so the extension follows the first item's file name.
    // Codes 1, 2 and 7 are replaced by 4, which is TIFF.
    if (type == 0) {
        type = fileTypeForPath(file.fileName());
        if (type == 1 || type == 2 || type == 7)
            type = 4;
    }
    // completeBaseName() drops just the last suffix, so "a.b.jpg" keeps "a.b". Both values go into
    // a single arg() call, so a "%2" inside a file name is not taken for a marker.
    sample->setFileName(QStringLiteral("%1.%2").arg(file.completeBaseName(), fileFormatExtension(type)));
    return sample;
}

// Rewrites the five summaries whichever editor reported a change. Expects the sections to exist
// and both editors to hold their settings.
void SaveDialog::updateSummaries()
{
    const std::shared_ptr<ImageMediaItem> sample = sampleItem();
    QString destination = m_saveOptions.destination.description();
    const QString subfolders = m_destinationWidget->exampleSubdirectoryPath();
    // The slash is added just when there are subfolders, so a plain destination gets no trailing
    // one. Joining uses '/', and toNativeSeparators() converts the whole path afterwards.
    if (!subfolders.isEmpty())
        destination += QLatin1Char('/') + subfolders;
    m_summaries.value(QStringLiteral("Destination"))->setText(QDir::toNativeSeparators(destination));
    m_summaries.value(QStringLiteral("File Naming"))
        ->setText(QDir::toNativeSeparators(m_saveOptions.naming.createName(sample->fileName(), *sample, true)));
    m_summaries.value(QStringLiteral("File Settings"))->setText(fileSettingsSummary());
    m_summaries.value(QStringLiteral("Metadata"))->setText(metadataSummary());
    m_summaries.value(QStringLiteral("Image Sizing"))->setText(imageSizingSummary());
}

// Collects the parts that apply and joins them. Type 4 with ZIP, 2 bytes per channel, colour space
// 1000 and sharpening 2 gives "TIFF / ZIP / Bit Depth: 16 / sRGB / Sharpening: Medium".
QString SaveDialog::fileSettingsSummary() const
{
    const ImageSaveOptions& o = m_saveOptions;
    QStringList parts;
    const QString bitDepth = tr("Bit Depth: %1").arg(o.bytesPerChannel == 2 ? 16 : 8);
    switch (o.fileType) {
    case 3:
        parts << QStringLiteral("JPEG") << tr("Quality %1").arg(o.jpegQuality);
        break;
    case 4:
        parts << QStringLiteral("TIFF");
        // Another compression text adds no part, so the bit depth follows TIFF directly.
        if (o.tiffCompression == QLatin1String("ZIP"))
            parts << QStringLiteral("ZIP");
        else if (o.tiffCompression == QLatin1String("NONE"))
            parts << tr("Uncompressed");
        parts << bitDepth;
        break;
    case 9:
        parts << QStringLiteral("PSD") << bitDepth;
        break;
    // Type 0 names no format, as the result depends on the source file.
    default:
        break;
    }
    if (o.colorSpace != 9999 && !colorSpaceName(o.colorSpace).isEmpty())
        parts << colorSpaceName(o.colorSpace);
    // The range test guards the array index: amounts 1 to 3 map to entries 0 to 2, and 0 adds
    // nothing.
    if (o.sharpenAmount >= 1 && o.sharpenAmount <= 3) {
        const QString amounts[] = {tr("Low"), tr("Medium"), tr("High")};
        parts << tr("Sharpening: %1").arg(amounts[o.sharpenAmount - 1]);
    }
    return parts.join(QStringLiteral(" / "));
}

QString SaveDialog::metadataSummary() const
{
    const ImageSaveOptions& o = m_saveOptions;
    QString text;
    // Modes 2, 3 and 4 decide the whole text, so the location and keyword switches are consulted
    // just in the remaining modes. With both switches on and no keyword sets chosen, the text is
    // "Remove location info; Remove keywords".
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
        if (o.keywordStrip)
            parts << (o.keywordStripSets.isEmpty() ? tr("Remove keywords") : tr("Remove some keywords"));
        text = parts.isEmpty() ? tr("Include metadata") : parts.join(QStringLiteral("; "));
        break;
    }
    }
    // Added after any of the modes above. A null id, no manager or a preset that is no longer
    // found leaves the watermark out.
    if (!o.watermarkPreset.isNull() && m_watermarkPresetManager) {
        if (const Preset* preset = m_watermarkPresetManager->findPreset(o.watermarkPreset))
            text += tr("; watermark: ") + preset->presetName();
    }
    return text;
}

// Puts the size, if resizing is on, before the resolution. Type 1 with width 2048 at 300 ppi gives
// "Long Edge 2048 @ 300 ppi"; with resizing off just "300 ppi" remains.
QString SaveDialog::imageSizingSummary() const
{
    const ImageSaveOptions& o = m_saveOptions;
    QString size;
    if (o.enableResize) {
        switch (o.resizeType) {
        case 0:
            // Sizes are in pixels, which carry no unit text.
            if (o.resizeMatchOrientation)
                size = tr("%1 %2x %3 %4").arg(o.resizeWidth).arg(QString()).arg(o.resizeHeight).arg(QString());
            else
                size = tr("H %1 %2W %3 %4").arg(o.resizeHeight).arg(QString()).arg(o.resizeWidth).arg(QString());
            // The empty strings passed above fill the unit markers, which would otherwise show up
            // as "%2" and "%4". 800 by 600 reads "800 x 600 @ " when matching orientation, else "H
            // 600 W 800 @ ".
            size += tr("@ ");
            break;
        case 1:
            // Long and short edge have no field of their own; both take the length from
            // resizeWidth.
            size = tr("Long Edge %1 %2@ ").arg(o.resizeWidth).arg(QString());
            break;
        case 2:
            size = tr("Short Edge %1 %2@ ").arg(o.resizeWidth).arg(QString());
            break;
        case 3:
            // The cast cuts the fraction in the text: 12.7 shows as 12, while the option keeps its
            // value.
            size = tr("%1 megapixels @ ").arg(int(o.resizeMegapixels));
            break;
        case 4:
            size = tr("%1% @ ").arg(o.resizePercentage);
            break;
        case 5:
            size = tr("Height %1 %2@ ").arg(o.resizeHeight).arg(QString());
            break;
        case 6:
            size = tr("Width %1 %2@ ").arg(o.resizeWidth).arg(QString());
            break;
        default:
            break;
        }
    }
    const QString unit = o.resolutionUnit == 1 ? QStringLiteral("ppcm") : QStringLiteral("ppi");
    // arg() replaces the lowest-numbered marker left, so %3 takes the resolution and %4 the unit
    // although %1 and %2 do not occur.
    return size + tr("%3 %4").arg(o.resolution).arg(unit);
}
