/*
 * Edits the options for saving an exported image: format, compression, bit depth, color space,
 * output sharpening and resolution. The controls themselves hold the values, which go in and out
 * as an ImageSaveOptions record through setSettings and getSettings; a preset is loaded by turning
 * it into such a record first. Edits by the user end in dataChanged, while a load holds that
 * signal back and sends it once at the end. The file type decides which rows are visible, but
 * hidden rows keep their values and are still read out. The media type for sharpening is not part
 * of the record: it is worked out from the radius.
 */
#include "FileTypeWidget.h"

#include "CustomSlider.h"

#include "DoubleSliderControl.h"
#include "FileTypePreset.h"
#include "FileTypePresetManager.h"
#include "ExportSectionParts.h"
#include "GearButton.h"
#include "ImageSaveOptions.h"
#include "IntSliderControl.h"
#include "OutputSharpen.h"
#include "PicklistWidget.h"
#include "ResolutionWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An indented row of a label, a control and a spacer.
QWidget* row(QWidget* parent, const char* name, const QString& text, QWidget* control, int indent = 20)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(8);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->addWidget(new QLabel(text, widget));
    // Gives the control its owner: the sliders are created without a parent, and the picklists
    // move here from the widget they were made in.
    control->setParent(widget);
    // An expanding control takes the spare width; for others the stretch added below takes it, so
    // they keep their size next to the label.
    layout->addWidget(control, control->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding ? 1 : 0);
    if (control->sizePolicy().horizontalPolicy() != QSizePolicy::Expanding)
        layout->addStretch(1);
    return widget;
}

void select(PicklistWidget* list, const QVariant& value)
{
    // A value the list does not offer leaves the current choice as it is.
    const int index = list->findData(value);
    if (index >= 0)
        list->setCurrentIndex(index);
}

}  // namespace

FileTypeWidget::FileTypeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileTypeWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->addWidget(new QLabel(tr("File Type:"), this));
    fileTypePicklist_ = ExportSectionParts::flatPicklist(this, "fileTypePicklist");
    // The item data are the codes kept in records and presets. fileTypeName and
    // updateFileTypeControls test the same numbers, so a new type has to be added in all three
    // places.
    fileTypePicklist_->addItem(QStringLiteral("JPEG"), 3);
    fileTypePicklist_->addItem(QStringLiteral("TIFF"), 4);
    fileTypePicklist_->addItem(QStringLiteral("PSD"), 9);
    fileTypePicklist_->addItem(tr("Original"), 0);
    fileTypePicklist_->setCurrentIndex(0);
    typeRow->addWidget(fileTypePicklist_);
    typeRow->addStretch(1);
    presetButton_ = makeGearButton(this, QStringLiteral("fileTypePresetButton"), tr("Manage file type presets"));
    // Stays hidden until setPresetManager supplies a manager.
    presetButton_->hide();
    typeRow->addWidget(presetButton_);
    layout->addLayout(typeRow);
    // The function reads presetManager_ when it is called, so a manager set or changed later is
    // the one it returns.
    presetMenu_ = attachPresetMenu(presetButton_, QStringLiteral("fileTypePresetMenu"),
                                   [this]() -> PresetManager* { return presetManager_; });

    jpegQuality_ = new IntSliderControl(0, QString(),
                                        tr("Left for smaller size and lower quality, right for larger size and "
                                           "higher quality"),
                                        0, 100, 0);
    jpegQuality_->setObjectName(QStringLiteral("jpegQuality"));
    jpegQuality_->setCenteredStyleDisabled(true);
    // Has to be set before the call of row, which reads the policy to decide how the width is
    // shared.
    jpegQuality_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    jpegWidget_ = row(this, "jpegWidget", tr("JPEG Quality:"), jpegQuality_);
    // Needs the slider to be in the layout of jpegWidget_ already, since the "Low" label is placed
    // by the slider's index there.
    addQualityEnds();
    layout->addWidget(jpegWidget_);

    tiffCompressionPicklist_ = ExportSectionParts::flatPicklist(this, "tiffCompressionPicklist");
    // The data strings are what records and presets store, so they stay untranslated whatever the
    // visible text says.
    tiffCompressionPicklist_->addItem(QStringLiteral("ZIP"), QStringLiteral("ZIP"));
    tiffCompressionPicklist_->addItem(tr("None"), QStringLiteral("NONE"));
    tiffCompressionPicklist_->addItem(tr("Original"), QStringLiteral("ORIGINAL"));
    tiffCompressionPicklist_->setCurrentIndex(0);
    tiffCompressWidget_ = row(this, "tiffCompressWidget", tr("Compression:"), tiffCompressionPicklist_);
    layout->addWidget(tiffCompressWidget_);

    bitDepthPicklist_ = ExportSectionParts::flatPicklist(this, "bitDepthPicklist");
    // The data count bytes per channel, not bits: 8 bits are stored as 1 and 16 bits as 2.
    bitDepthPicklist_->addItem(tr("8 bits/component"), 1);
    bitDepthPicklist_->addItem(tr("16 bits/component"), 2);
    bitDepthPicklist_->setCurrentIndex(0);
    tiffBitDepthWidget_ = row(this, "tiffBitDepthWidget", tr("Bit Depth:"), bitDepthPicklist_);
    layout->addWidget(tiffBitDepthWidget_);

    colorSpacePicklist_ = ExportSectionParts::flatPicklist(this, "colorSpacePicklist");
    colorSpacePicklist_->addItem(tr("sRGB"), 1000);
    colorSpacePicklist_->addItem(tr("Adobe RGB (1998)"), 1002);
    colorSpacePicklist_->addItem(tr("ProPhoto RGB"), 1003);
    colorSpacePicklist_->addItem(tr("Original"), 9999);
    colorSpacePicklist_->setCurrentIndex(0);
    // Not indented, as it does not depend on the file type: updateFileTypeControls leaves this row
    // alone.
    layout->addWidget(row(this, "colorSpaceWidget", tr("Color Space:"), colorSpacePicklist_, 0));

    outputSharpeningHolder_ = new QWidget(this);
    outputSharpeningHolder_->setObjectName(QStringLiteral("outputSharpeningHolder"));
    auto* sharpening = new QVBoxLayout(outputSharpeningHolder_);
    sharpening->setSpacing(8);
    sharpening->setContentsMargins(0, 0, 0, 0);
    sharpeningCheckBox_ = new QCheckBox(tr("Output Sharpening"), outputSharpeningHolder_);
    sharpeningCheckBox_->setObjectName(QStringLiteral("printSharpeningCheckBox"));
    sharpening->addWidget(sharpeningCheckBox_);
    amountPicklist_ = ExportSectionParts::flatPicklist(this, "printSharpeningAmountPicklist");
    // Amount 0 is not offered, because it means no sharpening and is expressed by the check box.
    for (int amount = 1; amount <= 3; ++amount)
        amountPicklist_->addItem(OutputSharpen::amountName(amount), amount);
    amountPicklist_->setCurrentIndex(0);
    mediaTypePicklist_ = ExportSectionParts::flatPicklist(this, "printSharpeningMediaTypePicklist");
    // Type 3 is the one mediaTypeForRadius falls back to when a radius matches none of the
    // defaults.
    for (int type = 0; type <= 3; ++type)
        mediaTypePicklist_->addItem(OutputSharpen::mediaTypeName(type), type);
    select(mediaTypePicklist_, OutputSharpen::defaultMediaType());
    radiusSlider_ = new DoubleSliderControl(0, QString(), tr("Sharpening Radius"), 0, 2, 0.5, 30.0, 1.0);
    radiusSlider_->setObjectName(QStringLiteral("printSharpeningRadius"));
    radiusSlider_->setCenteredStyleDisabled(true);
    radiusSlider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    radiusSlider_->SetValueWithKey(0, double(OutputSharpen::defaultRadiusByMediaType()
                                                 .value(OutputSharpen::defaultMediaType())));
    sharpeningControls_ = {row(outputSharpeningHolder_, "amountRow", tr("Amount"), amountPicklist_),
                           row(outputSharpeningHolder_, "mediaTypeRow", tr("Media Type"), mediaTypePicklist_),
                           row(outputSharpeningHolder_, "radiusRow", tr("Radius"), radiusSlider_)};
    for (QWidget* control : qAsConst(sharpeningControls_)) {
        sharpening->addWidget(control);
        // Matches the unticked box, which sends no toggled signal for its starting state.
        control->setEnabled(false);
    }
    layout->addWidget(outputSharpeningHolder_);

    resolutionWidget_ = new ResolutionWidget(this);
    resolutionWidget_->setObjectName(QStringLiteral("resolutionWidget"));
    resolutionWidget_->hide();
    layout->addWidget(resolutionWidget_);

    // Connected only after the starting values are set, so building the widget does not announce
    // changes.
    connect(fileTypePicklist_, &PicklistWidget::currentIndexChanged, this, &FileTypeWidget::onFileTypeChanged);
    connect(jpegQuality_, &ParameterControl::ValueChanged, this, &FileTypeWidget::dataChanged);
    connect(jpegQuality_, &SliderControl::resetRequested, this, &FileTypeWidget::onQualityReset);
    for (PicklistWidget* list : {tiffCompressionPicklist_, bitDepthPicklist_, colorSpacePicklist_})
        connect(list, &PicklistWidget::currentIndexChanged, this, [this] {
            if (!loading_)
                emit dataChanged();
        });
    // toggled also follows setChecked, so the rows are enabled for a loaded record as well;
    // clicked comes from the user only and so is the one that reports an edit.
    connect(sharpeningCheckBox_, &QCheckBox::toggled, this, &FileTypeWidget::onSharpeningToggled);
    connect(sharpeningCheckBox_, &QCheckBox::clicked, this, &FileTypeWidget::dataChanged);
    connect(amountPicklist_, &PicklistWidget::currentIndexEdited, this, &FileTypeWidget::dataChanged);
    connect(mediaTypePicklist_, &PicklistWidget::currentIndexEdited, this, &FileTypeWidget::onMediaTypeEdited);
    connect(radiusSlider_, &ParameterControl::ValueChanged, this, &FileTypeWidget::onRadiusChanged);
    connect(radiusSlider_, &SliderControl::resetRequested, this, &FileTypeWidget::onRadiusReset);
    connect(resolutionWidget_, &ResolutionWidget::dataChanged, this, &FileTypeWidget::dataChanged);
}

FileTypeWidget::~FileTypeWidget()
{
    ExportSectionParts::moveEditor(presetManager_, decltype(presetManager_)(nullptr), this);
}

void FileTypeWidget::setPresetManager(FileTypePresetManager* manager)
{
    ExportSectionParts::moveEditor(presetManager_, manager, this);
    presetButton_->setVisible(presetManager_ != nullptr);
}

void FileTypeWidget::setOutputSharpeningVisible(bool visible)
{
    // Affects the view only: unlike the resolution, the sharpening values are still handed out by
    // getSettings and saveToPreset while hidden.
    outputSharpeningHolder_->setVisible(visible);
}

void FileTypeWidget::setResolutionVisible(bool visible)
{
    // Kept as a flag of its own because it decides whether resolution values are read and stored.
    // isVisible would not do, as it is also false while a parent is hidden.
    resolutionShown_ = visible;
    resolutionWidget_->setVisible(visible);
}

void FileTypeWidget::setSettings(const ImageSaveOptions& options)
{
    // A host listening to dataChanged must never read a half-shown record.
    loading_ = true;
    {
        // Blocks only what this widget sends. The signals of the controls still arrive, so the
        // slots that enable or show rows run during the load.
        const QSignalBlocker blocker(this);
        select(fileTypePicklist_, options.fileType);
        jpegQuality_->SetValueWithKey(0, options.jpegQuality);
        select(tiffCompressionPicklist_, options.tiffCompression);
        select(bitDepthPicklist_, options.bytesPerChannel);
        select(colorSpacePicklist_, options.colorSpace);
        sharpeningCheckBox_->setChecked(options.sharpenAmount != 0);
        // Amount 0 has no entry in the list, so a record without sharpening shows the first amount
        // behind an unticked box; amount 2 ticks the box and selects 2.
        select(amountPicklist_, options.sharpenAmount != 0 ? options.sharpenAmount : 1);
        select(mediaTypePicklist_, mediaTypeForRadius(options.sharpenRadius));
        radiusSlider_->SetValueWithKey(0, double(options.sharpenRadius));
        resolutionWidget_->setSettings(options);
    }
    loading_ = false;
    // Called directly because a record with the file type already selected need not cause an index
    // change.
    updateFileTypeControls();
    emit dataChanged();
}

void FileTypeWidget::getSettings(ImageSaveOptions& options) const
{
    // Fields are written whatever the file type is, so a JPEG record also carries the compression
    // and bit depth chosen for TIFF.
    options.fileType = fileType();
    options.tiffCompression = tiffCompression();
    options.bytesPerChannel = bytesPerChannel();
    options.jpegQuality = jpegQuality();
    options.colorSpace = colorSpace();
    options.sharpenRadius = outputSharpeningRadius();
    options.sharpenAmount = outputSharpeningAmount();
    // While the resolution part is not shown, the caller's own values in the record are left
    // untouched.
    if (resolutionShown_) {
        options.resolution = resolution();
        options.resolutionUnit = resolutionUnit();
    }
}

void FileTypeWidget::applyPreset(const FileTypePreset& preset)
{
    // Starts from a default record, so with the resolution part hidden its widget receives the
    // default values, which getSettings does not pass on.
    ImageSaveOptions options;
    options.fileType = preset.fileType();
    options.tiffCompression = preset.tiffCompression();
    options.bytesPerChannel = preset.tiffBytesPerChannel();
    options.jpegQuality = preset.jpegCompressionLevel();
    options.colorSpace = preset.colorspace();
    options.sharpenRadius = preset.sharpenRadius();
    options.sharpenAmount = preset.sharpenAmount();
    if (resolutionShown_) {
        options.resolution = preset.resolution();
        options.resolutionUnit = preset.resolutionUnit();
    }
    setSettings(options);
}

void FileTypeWidget::loadFromPreset(Preset* preset)
{
    // A null preset or one of another kind is ignored and the controls stay as they are.
    if (auto* fileType = qobject_cast<FileTypePreset*>(preset))
        applyPreset(*fileType);
}

void FileTypeWidget::saveToPreset(Preset* preset)
{
    auto* p = qobject_cast<FileTypePreset*>(preset);
    if (!p)
        return;
    p->setFileType(fileType());
    p->setJpegCompressionLevel(jpegQuality());
    p->setTiffCompression(tiffCompression());
    p->setTiffBytesPerChannel(bytesPerChannel());
    p->setColorspace(colorSpace());
    p->setSharpenRadius(outputSharpeningRadius());
    p->setSharpenAmount(outputSharpeningAmount());
    if (resolutionShown_) {
        p->setResolution(resolution());
        p->setResolutionUnit(resolutionUnit());
    }
}

int FileTypeWidget::fileType() const
{
    return fileTypePicklist_->currentData().toInt();
}

int FileTypeWidget::jpegQuality() const
{
    // Rounds to the nearest whole number: 89.6 becomes 90, where a plain cast would give 89.
    return int(std::lround(jpegQuality_->currentValue()));
}

QString FileTypeWidget::tiffCompression() const
{
    return tiffCompressionPicklist_->currentData().toString();
}

int FileTypeWidget::bytesPerChannel() const
{
    return bitDepthPicklist_->currentData().toInt();
}

int FileTypeWidget::colorSpace() const
{
    return colorSpacePicklist_->currentData().toInt();
}

int FileTypeWidget::outputSharpeningAmount() const
{
    // An unticked box gives 0 whatever the list says; the list keeps its choice for when the box
    // is ticked again.
    return sharpeningCheckBox_->isChecked() ? amountPicklist_->currentData().toInt() : 0;
}

float FileTypeWidget::outputSharpeningRadius() const
{
    // Returned even with sharpening off, so switching it off does not lose the radius.
    return float(radiusSlider_->currentValue());
}

int FileTypeWidget::resolution() const
{
    return resolutionWidget_->resolution();
}

int FileTypeWidget::resolutionUnit() const
{
    return resolutionWidget_->resolutionUnit();
}

int FileTypeWidget::mediaType() const
{
    return mediaTypePicklist_->currentData().toInt();
}

QString FileTypeWidget::fileTypeName(int fileType)
{
    // The cases must match the items of the file type list in the constructor; a code outside them
    // gives an empty string.
    switch (fileType) {
    case 3:
        return QStringLiteral("JPEG");
    case 4:
        return QStringLiteral("TIFF");
    case 9:
        return QStringLiteral("PSD");
    case 0:
        return tr("Original");
    default:
        return QString();
    }
}

QString FileTypeWidget::colorSpaceName(int colorSpace)
{
    // Follows the items of the color space list in the same way, with an empty string for other
    // codes.
    switch (colorSpace) {
    case 1000:
        return tr("sRGB");
    case 1002:
        return tr("Adobe RGB (1998)");
    case 1003:
        return tr("ProPhoto RGB");
    case 9999:
        return tr("Original");
    default:
        return QString();
    }
}

int FileTypeWidget::mediaTypeForRadius(float radius)
{
    int type = 3;
    const QMap<int, float> defaults = OutputSharpen::defaultRadiusByMediaType();
    // The tolerance absorbs rounding between float and the slider's double. Against a default of
    // 0.5, a radius of 0.505 would match and 0.52 would not. The loop does not stop at a hit, so
    // of two matching defaults the one with the higher key wins.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        if (std::fabs(it.value() - radius) < 0.01f)
            type = it.key();
    return type;
}

void FileTypeWidget::addQualityEnds()
{
    // "Low" before the quality slider; "High" right after it, ahead of the
    // slider's value box.
    auto* low = new QLabel(tr("Low"), jpegWidget_);
    low->setObjectName(QStringLiteral("lowLabel"));
    if (auto* rowLayout = qobject_cast<QBoxLayout*>(jpegWidget_->layout()))
        rowLayout->insertWidget(rowLayout->indexOf(jpegQuality_), low);
    auto* high = new QLabel(tr("High"), jpegQuality_);
    high->setObjectName(QStringLiteral("highLabel"));
    // The slider sits in a box layout somewhere inside its control, so the nested layouts are
    // searched for the one that holds it; the others give -1.
    const QList<QBoxLayout*> rows = jpegQuality_->findChildren<QBoxLayout*>();
    for (QBoxLayout* sliderRow : rows) {
        const int at = sliderRow->indexOf(jpegQuality_->slider());
        if (at < 0)
            continue;
        // With the slider at index 0, the gap goes to 1 and "High" to 2, and what followed the
        // slider moves on to 3.
        sliderRow->insertSpacing(at + 1, 8);
        sliderRow->insertWidget(at + 2, high);
        return;
    }
}

QString FileTypeWidget::outputSharpeningSummary(int amount, float radius)
{
    if (amount == 0)
        return QString();
    const int type = mediaTypeForRadius(radius);
    // A radius that matches a media type is shown by that type's name, another one as a number
    // with two decimals, such as "1.25".
    const QString radiusText =
        type != 3 ? OutputSharpen::mediaTypeName(type) : QString::number(double(radius), 'f', 2);
    return OutputSharpen::amountName(amount) + QLatin1Char(' ') + radiusText;
}

void FileTypeWidget::onFileTypeChanged()
{
    // Runs during a load too, so the rows follow the new type; only the signal is held back.
    updateFileTypeControls();
    if (!loading_)
        emit dataChanged();
}

void FileTypeWidget::onMediaTypeEdited()
{
    const QMap<int, float> defaults = OutputSharpen::defaultRadiusByMediaType();
    const int type = mediaType();
    // A type without a default radius leaves the slider where it is.
    if (defaults.contains(type))
        radiusSlider_->SetValueWithKey(0, double(defaults.value(type)));
    emit dataChanged();
}

void FileTypeWidget::onRadiusChanged()
{
    // A radius changed on the slider counts as custom, even if it lands on a default. The matching
    // media type appears again only when the record is next loaded, since setSettings works it out
    // from the radius.
    select(mediaTypePicklist_, 3);
    emit dataChanged();
}

void FileTypeWidget::onRadiusReset()
{
    const int type = OutputSharpen::defaultMediaType();
    // Media type and radius go back together, so that the list and the slider do not contradict
    // each other.
    select(mediaTypePicklist_, type);
    radiusSlider_->SetValueWithKey(0, double(OutputSharpen::defaultRadiusByMediaType().value(type, 0.0f)));
    emit dataChanged();
}

void FileTypeWidget::onQualityReset()
{
    // The slider only asks for a reset; the value to go back to is chosen here.
    jpegQuality_->SetValueWithKey(0, 100);
    emit dataChanged();
}

void FileTypeWidget::onSharpeningToggled(bool checked)
{
    // The rows are disabled, not hidden, and keep their values while sharpening is off.
    for (QWidget* control : qAsConst(sharpeningControls_))
        control->setEnabled(checked);
}

void FileTypeWidget::updateFileTypeControls()
{
    const int type = fileType();
    // JPEG (3) shows the quality, TIFF (4) compression and bit depth, PSD (9) the bit depth alone,
    // and Original (0) none of these rows.
    jpegWidget_->setVisible(type == 3);
    tiffCompressWidget_->setVisible(type == 4);
    tiffBitDepthWidget_->setVisible(type == 4 || type == 9);
}
