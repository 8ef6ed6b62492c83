/*
 * Keeps a requested image size as two pixel counts, width_ and height_, and treats the text boxes
 * as views of them. Typed text passes through parseSize into the pixels, and formatSize turns the
 * pixels back into text whenever the unit, the resolution or a linked side changes. Typing while
 * linked derives the other side from a stored pair of reference sides. setSettings loads a whole
 * record and ends in one dataChanged; presets take the same path through applyPreset. The size
 * unit and the link are not part of that record, so they must be set before it is loaded.
 */
#include "ImageSizingWidget.h"

#include "DecimalPointValidator.h"
#include "ExportSectionParts.h"
#include "GearButton.h"
#include "ImageSaveOptions.h"
#include "RoundingIntValidator.h"
#include "ImageSizingPreset.h"
#include "ImageSizingPresetManager.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "ResolutionWidget.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// These are indexes into resizeStack_, so they must match the order in which the constructor calls
// page().
enum Page { DimensionsPage = 0, MegapixelsPage = 1, PercentagePage = 2 };

// Appends an empty page to the stack and hands its row layout back through the reference. The
// constructor passes the same variable for each page, so after a call, row means the newest page.
QWidget* page(QStackedWidget* stack, const char* name, QHBoxLayout*& layout)
{
    auto* widget = new QWidget(stack);
    widget->setObjectName(QLatin1String(name));
    layout = new QHBoxLayout(widget);
    layout->setSpacing(8);
    layout->setContentsMargins(20, 0, 0, 0);
    stack->addWidget(widget);
    return widget;
}

// Creates the box without placing it in a layout or giving it a validator; both are left to the
// caller.
QLineEdit* box(QWidget* parent, const char* name, int width, const QString& toolTip = QString())
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(width);
    if (!toolTip.isEmpty())
        edit->setToolTip(toolTip);
    return edit;
}

}  // namespace

ImageSizingWidget::ImageSizingWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageSizingWidget"));
    // Whole numbers; a decimal typed into one ("1,5") is rounded, not read
    // without its separator.
    pixelValidator_ = new RoundingIntValidator(1, INT_MAX, this);
    percentageValidator_ = new RoundingIntValidator(0, 100, this);
    // Lengths in the C locale; a comma typed for the point is the point.
    decimalValidator_ = new DecimalPointValidator(0.0, 1e9, 3, this);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* enableRow = new QHBoxLayout;
    enableRow->setSpacing(8);
    resizeEnableCheckBox_ = new QCheckBox(tr("Resize to Fit"), this);
    resizeEnableCheckBox_->setObjectName(QStringLiteral("resizeEnableCheckBox"));
    enableRow->addWidget(resizeEnableCheckBox_);
    enableRow->addStretch(1);
    presetButton_ = makeGearButton(this, QStringLiteral("imageSizingPresetButton"), tr("Manage image sizing presets"));
    presetButton_->hide();
    enableRow->addWidget(presetButton_);
    layout->addLayout(enableRow);
    // The menu is given a function and not the pointer itself, because presetManager_ is still
    // null here and can be changed later through setPresetManager.
    presetMenu_ = attachPresetMenu(presetButton_, QStringLiteral("imageSizingPresetMenu"),
                                   [this]() -> PresetManager* { return presetManager_; });

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->setContentsMargins(20, 0, 0, 0);
    resizeTypePicklist_ = new PicklistWidget(this);
    resizeTypePicklist_->setObjectName(QStringLiteral("resizeTypePicklist"));
    resizeTypePicklist_->setProperty("autoDefault", false);
    resizeTypePicklist_->setProperty("flat", true);
    // The second argument is the stored resize type, which differs from the position in the list:
    // Height is fourth but has the value 5. Look entries up with findData and currentData, never
    // by index.
    resizeTypePicklist_->addItem(tr("Dimensions"), 0);
    resizeTypePicklist_->addItem(tr("Long Edge"), 1);
    resizeTypePicklist_->addItem(tr("Short Edge"), 2);
    resizeTypePicklist_->addItem(tr("Height"), 5);
    resizeTypePicklist_->addItem(tr("Width"), 6);
    resizeTypePicklist_->addItem(tr("Megapixels"), 3);
    resizeTypePicklist_->addItem(tr("Percentage"), 4);
    resizeTypePicklist_->setCurrentIndex(0);
    typeRow->addWidget(resizeTypePicklist_);
    typeRow->addStretch(1);
    layout->addLayout(typeRow);

    resizeStack_ = new QStackedWidget(this);
    resizeStack_->setObjectName(QStringLiteral("resizeStack"));
    resizeStack_->setFixedHeight(32);
    QHBoxLayout* row = nullptr;
    QWidget* dimensions = page(resizeStack_, "dimensionsPage", row);
    widthLabel_ = new QLabel(tr("W"), dimensions);
    widthLabel_->setObjectName(QStringLiteral("widthLabel"));
    widthLineEdit_ = box(dimensions, "widthLineEdit", 60, tr("Desired image width"));
    linkButton_ = new QToolButton(dimensions);
    linkButton_->setObjectName(QStringLiteral("linkButton"));
    linkButton_->setFixedSize(24, 24);
    linkButton_->setCheckable(true);
    linkButton_->setAutoRaise(true);
    linkButton_->setIconSize(QSize(20, 20));
    QIcon linkIcon;
    linkIcon.addFile(QStringLiteral(":/res/unlocked-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    linkIcon.addFile(QStringLiteral(":/res/locked-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    linkIcon.addFile(QStringLiteral(":/res/unlocked-active.png"), QSize(), QIcon::Active, QIcon::Off);
    linkIcon.addFile(QStringLiteral(":/res/locked-active.png"), QSize(), QIcon::Active, QIcon::On);
    linkButton_->setIcon(linkIcon);
    linkButton_->setToolTip(tr("Maintain aspect ratio"));
    heightLabel_ = new QLabel(tr("H"), dimensions);
    heightLabel_->setObjectName(QStringLiteral("heightLabel"));
    heightLineEdit_ = box(dimensions, "heightLineEdit", 60, tr("Desired image height"));
    sizeUnitPicklist_ = new PicklistWidget(dimensions);
    sizeUnitPicklist_->setObjectName(QStringLiteral("sizeUnitPicklist"));
    sizeUnitPicklist_->setProperty("autoDefault", false);
    sizeUnitPicklist_->setProperty("flat", true);
    sizeUnitPicklist_->addItem(tr("pixels"), 0);
    sizeUnitPicklist_->addItem(tr("inches"), 1);
    sizeUnitPicklist_->addItem(tr("centimeters"), 2);
    sizeUnitPicklist_->setCurrentIndex(0);
    matchOrientationCheckBox_ = new QCheckBox(tr("Match Orientation"), dimensions);
    matchOrientationCheckBox_->setObjectName(QStringLiteral("matchOrientationCheckBox"));
    matchOrientationCheckBox_->setToolTip(
        tr("Dimensions are swapped when necessary to match the orientation of the image"));
    for (QWidget* w : std::initializer_list<QWidget*>{widthLabel_, widthLineEdit_, linkButton_, heightLabel_,
                                                      heightLineEdit_, sizeUnitPicklist_})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(matchOrientationCheckBox_);
    QWidget* megapixelsPage = page(resizeStack_, "megapixelsPage", row);
    megapixelsLineEdit_ = box(megapixelsPage, "megapixelsLineEdit", 60);
    megapixelsLineEdit_->setValidator(decimalValidator_);
    row->addWidget(megapixelsLineEdit_);
    megapixelsLabel_ = new QLabel(tr("megapixels"), megapixelsPage);
    megapixelsLabel_->setObjectName(QStringLiteral("megapixelsLabel"));
    row->addWidget(megapixelsLabel_);
    row->addStretch(1);
    QWidget* percentagePage = page(resizeStack_, "percentagePage", row);
    percentageLineEdit_ = box(percentagePage, "percentageLineEdit", 40);
    percentageLineEdit_->setValidator(percentageValidator_);
    row->addWidget(percentageLineEdit_);
    percentageLabel_ = new QLabel(QStringLiteral("%"), percentagePage);
    percentageLabel_->setObjectName(QStringLiteral("percentageLabel"));
    row->addWidget(percentageLabel_);
    row->addStretch(1);
    resizeStack_->setCurrentIndex(DimensionsPage);
    layout->addWidget(resizeStack_);

    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(20, 0, 0, 0);
    enlargeMessageLabel_ = new QLabel(tr("Images smaller than the requested size will not be enlarged"), this);
    enlargeMessageLabel_->setObjectName(QStringLiteral("enlargeMessageLabel"));
    enlargeMessageLabel_->setProperty("Information", true);
    messageRow->addWidget(enlargeMessageLabel_);
    messageRow->addStretch(1);
    layout->addLayout(messageRow);

    resolutionWidget_ = new ResolutionWidget(this);
    resolutionWidget_->setObjectName(QStringLiteral("resolutionWidget"));
    layout->addWidget(resolutionWidget_);

    // The width and height boxes report textEdited, which Qt sends for typing but not for setText,
    // so refreshing one box from the other's handler cannot start a loop. The megapixel and
    // percentage boxes use textChanged, which setText does trigger, and therefore test loading_.
    connect(resizeEnableCheckBox_, &QCheckBox::stateChanged, this, &ImageSizingWidget::onEnableResizeChanged);
    connect(resizeTypePicklist_, &PicklistWidget::currentIndexEdited, this, &ImageSizingWidget::onResizeTypeChanged);
    connect(sizeUnitPicklist_, &PicklistWidget::currentIndexEdited, this, &ImageSizingWidget::onSizeUnitEdited);
    connect(widthLineEdit_, &QLineEdit::textEdited, this, &ImageSizingWidget::onWidthEdited);
    connect(heightLineEdit_, &QLineEdit::textEdited, this, &ImageSizingWidget::onHeightEdited);
    connect(linkButton_, &QToolButton::clicked, this, &ImageSizingWidget::onLinkClicked);
    connect(matchOrientationCheckBox_, &QCheckBox::clicked, this, &ImageSizingWidget::dataChanged);
    // An empty or unreadable entry converts to 0 and is not announced, so hosts are not notified
    // while the box is being cleared for a new value.
    connect(megapixelsLineEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!loading_ && text.toDouble() > 0)
            emit dataChanged();
    });
    connect(percentageLineEdit_, &QLineEdit::textChanged, this, [this] {
        if (!loading_)
            emit dataChanged();
    });
    connect(resolutionWidget_, &ResolutionWidget::dataChanged, this, [this] {
        // The boxes show lengths of the new resolution; the pixels stay.
        if (sizeUnit_ != 0) {
            widthLineEdit_->setText(formatSize(width_));
            heightLineEdit_->setText(formatSize(height_));
        }
        emit dataChanged();
    });
}

ImageSizingWidget::~ImageSizingWidget()
{
    // Passing a null manager ends the tie to the current one before this editor is gone.
    ExportSectionParts::moveEditor(presetManager_, decltype(presetManager_)(nullptr), this);
}

void ImageSizingWidget::setPresetManager(ImageSizingPresetManager* manager)
{
    // Nothing in this class assigns presetManager_ directly; the visibility test after this call
    // relies on moveEditor having stored the new manager in it.
    ExportSectionParts::moveEditor(presetManager_, manager, this);
    presetButton_->setVisible(presetManager_ != nullptr);
}

// Only stores the unit, and ignores values outside 0 to 2. The picklist, the validators and the
// box texts follow at the next setSettings.
void ImageSizingWidget::setSizeUnit(int unit)
{
    if (unit >= 0 && unit <= 2)
        sizeUnit_ = unit;
}

// Unlinking drops the reference sides to -1, which marks them as absent. Linking again keeps a
// reference that is already valid, so a ratio restored earlier is not replaced by the current
// size. The link button itself is not updated until setSettings.
void ImageSizingWidget::setLinked(bool linked)
{
    linked_ = linked;
    if (!linked) {
        linkedWidth_ = linkedHeight_ = -1;
    } else if ((linkedWidth_ < 1 || linkedHeight_ < 1) && width_ >= 1 && height_ >= 1) {
        linkedWidth_ = width_;
        linkedHeight_ = height_;
    }
    // Without a size yet the next setSettings gives the reference.
}

// The order of the steps matters: formatSize reads the resize type, the size unit and the
// resolution, so all of these must be in place before the width and height texts are written.
void ImageSizingWidget::setSettings(const ImageSaveOptions& options)
{
    loading_ = true;
    {
        // Silences this widget's own dataChanged only; the child controls still signal and their
        // slots still run. The inner braces end the blocker before the final emit, which would
        // otherwise be lost.
        const QSignalBlocker blocker(this);
        width_ = options.resizeWidth;
        height_ = options.resizeHeight;
        // Raising each side to at least 1 keeps the later divisions by a reference side valid even
        // when the record has no size: 0 x 0 gives the ratio 1:1.
        if (linked_ && (linkedWidth_ < 1 || linkedHeight_ < 1)) {
            linkedWidth_ = std::max(1, width_);
            linkedHeight_ = std::max(1, height_);
        }
        resizeEnableCheckBox_->setChecked(options.enableResize);
        const int type = resizeTypePicklist_->findData(options.resizeType);
        // A type or unit the list does not know leaves the current selection alone.
        if (type >= 0)
            resizeTypePicklist_->setCurrentIndex(type);
        resolutionWidget_->setSettings(options);
        const int unit = sizeUnitPicklist_->findData(sizeUnit_);
        if (unit >= 0)
            sizeUnitPicklist_->setCurrentIndex(unit);
        applyUnitValidators();
        // The boxes hold the stored sizes whatever the type shown.
        widthLineEdit_->setText(formatSize(width_));
        linkButton_->setChecked(linked_);
        heightLineEdit_->setText(formatSize(height_));
        matchOrientationCheckBox_->setChecked(options.resizeMatchOrientation);
        megapixelsLineEdit_->setText(QString::number(options.resizeMegapixels, 'g', 6));
        // The same limits as in percentage(), so the box never shows a loaded value that the
        // getter would change: a stored 250 appears as 100.
        percentageLineEdit_->setText(QString::number(std::clamp(options.resizePercentage, 1, 100)));
    }
    loading_ = false;
    updateResizePage();
    enableResizeControls();
    emit dataChanged();
}

// The link fields are written directly because setLinked could take its reference from the size
// shown before the preset. If the preset is linked but has no reference sides, setSettings takes
// them from the preset's own size: 3000 x 2000 then gives the ratio 3:2.
void ImageSizingWidget::applyPreset(const ImageSizingPreset& preset)
{
    linked_ = preset.linked();
    linkedWidth_ = preset.linkedWidth();
    linkedHeight_ = preset.linkedHeight();
    setSizeUnit(preset.sizeUnit());
    ImageSaveOptions options;
    options.enableResize = preset.resize();
    options.resizeType = preset.resizeType();
    options.resizeWidth = preset.width();
    options.resizeHeight = preset.height();
    options.resizeMatchOrientation = preset.matchOrientation();
    options.resizeMegapixels = preset.megapixels();
    options.resizePercentage = preset.percentage();
    options.resolution = preset.resolution();
    options.resolutionUnit = preset.resolutionUnit();
    setSettings(options);
    // Must come after setSettings, which selects the page and enables the box that is to receive
    // the focus.
    focusSizeEntry();
}

void ImageSizingWidget::loadFromPreset(Preset* preset)
{
    // A preset of another kind gives a null cast and is ignored.
    if (auto* sizing = qobject_cast<ImageSizingPreset*>(preset))
        applyPreset(*sizing);
}

// Width and height come from the stored pixels and not from the boxes, so the three decimals shown
// for lengths cost no precision in the preset.
void ImageSizingWidget::saveToPreset(Preset* preset)
{
    auto* p = qobject_cast<ImageSizingPreset*>(preset);
    if (!p)
        return;
    p->setResize(isResizeEnabled());
    p->setResizeType(resizeType());
    p->setWidth(width_);
    p->setHeight(height_);
    p->setLinked(linked_);
    p->setLinkedWidth(linkedWidth_);
    p->setLinkedHeight(linkedHeight_);
    p->setSizeUnit(sizeUnit_);
    p->setMatchOrientation(matchOrientation());
    p->setMegapixels(megapixels());
    p->setPercentage(percentage());
    p->setResolution(resolution());
    p->setResolutionUnit(resolutionUnit());
}

// Tests the width first, then the height, and stops at the first bad one, so at most one warning
// appears per call. A box needs both acceptable text and a pixel count in range: at 300 pixels per
// inch, "0.001" inches rounds to 0 pixels and is refused. The validators are first attached by
// setSettings, and a shown box without one counts as bad.
bool ImageSizingWidget::validate()
{
    struct Box {
        QLineEdit* edit;
        int pixels;
        const char* title;
        QString text;
    };
    const Box boxes[] = {
        {widthLineEdit_, width_, "Bad Width", tr("Width must be more than 0")},
        {heightLineEdit_, height_, "Bad Height", tr("Height must be more than 0")},
    };
    for (const Box& b : boxes) {
        // isVisibleTo asks whether the box would show along with this widget, so the answer holds
        // even while the widget itself is not on screen.
        if (!b.edit->isVisibleTo(this) || resizeStack_->currentIndex() != DimensionsPage)
            continue;
        QString text = b.edit->text();
        int position = 0;
        const bool accepted =
            b.edit->validator() && b.edit->validator()->validate(text, position) == QValidator::Acceptable;
        // Inches and centimetres pass the box's check with 0 or a size too
        // small for a pixel; the pixels themselves decide.
        const bool inRange = b.pixels >= 1 && b.pixels <= kMaximumPixels;
        if (accepted && inRange)
            continue;
        // Only a size above the limit gets the size message. Text that is refused although its
        // pixels are in range gets the same wording as a size below 1.
        const QString message = inRange || b.pixels < 1
                                    ? b.text
                                    : tr("The size must not be more than %1 pixels").arg(kMaximumPixels);
        LvMessageBox::warning(this, QLatin1String(b.title), message, QMessageBox::Ok, QMessageBox::NoButton);
        b.edit->selectAll();
        b.edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool ImageSizingWidget::isResizeEnabled() const
{
    return resizeEnableCheckBox_->isChecked();
}

int ImageSizingWidget::resizeType() const
{
    return resizeTypePicklist_->currentData().toInt();
}

bool ImageSizingWidget::matchOrientation() const
{
    return matchOrientationCheckBox_->isChecked();
}

double ImageSizingWidget::megapixels() const
{
    return megapixelsLineEdit_->text().toDouble();
}

int ImageSizingWidget::percentage() const
{
    return std::clamp(RoundingIntValidator::wholeNumber(percentageLineEdit_->text()), 1, 100);
}

int ImageSizingWidget::resolution() const
{
    return resolutionWidget_->resolution();
}

int ImageSizingWidget::resolutionUnit() const
{
    return resolutionWidget_->resolutionUnit();
}

// The resolution counts pixels per inch for unit 0 and per centimetre for unit 1. Inches with a
// per-centimetre resolution need 2.54, centimetres with a per-inch one need its inverse, and
// matching units need no change. parseSize multiplies by this factor and formatSize divides by it,
// so the two must stay paired.
double ImageSizingWidget::unitFactor() const
{
    const int u = resolutionUnit();
    if (sizeUnit_ == 1 && u != 0)
        return 2.54;
    if (sizeUnit_ == 2 && u != 1)
        return 1.0 / 2.54;
    return 1.0;
}

// Lengths become resolution times length times unitFactor, rounded to the nearest pixel. With 118
// pixels per centimetre, "2" inches gives 118 * 2 * 2.54 = 599.44, hence 599.
int ImageSizingWidget::parseSize(const QString& text) const
{
    bool ok = false;
    if (sizeUnit_ == 0)
        return RoundingIntValidator::wholeNumber(text);
    const double x = DecimalPointValidator::withDecimalPoint(text).toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return 0;
    // The clamp must happen while the value is still a double, since converting one outside the
    // int range is undefined in C++.
    const double pixels = std::floor(double(resolution()) * x * unitFactor() + 0.5);
    return int(std::clamp(pixels, double(INT_MIN), double(INT_MAX)));
}

QString ImageSizingWidget::formatSize(int pixels) const
{
    double x = 0.0;
    if (resizeType() == 3) {
        x = megapixels();
    } else if (sizeUnit_ == 0) {
        return QString::number(pixels);
    } else {
        // No resolution yet: no length can be given.
        const int r = resolution();
        if (r < 1)
            return QString();
        x = double(pixels) / r / unitFactor();
    }
    // With three decimals there is always a point, so removing zeros stops there and cannot eat
    // into the whole number: "640.000" becomes "640." and then "640", while "2.540" becomes
    // "2.54".
    QString text = QString::number(x, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The controls are enabled first because a disabled box does not take the focus.
void ImageSizingWidget::onEnableResizeChanged()
{
    enableResizeControls();
    if (isResizeEnabled())
        focusSizeEntry();
    if (!loading_)
        emit dataChanged();
}

void ImageSizingWidget::onResizeTypeChanged()
{
    updateResizePage();
    focusSizeEntry();
    emit dataChanged();
}

// While linked, the height is computed from the fixed reference and not from the previous height,
// so half-typed numbers do not wear the ratio down. With a reference of 6000 x 4000, typing 1000
// gives 666, as the division drops the fraction, and 6000 gives exactly 4000 again. The height
// follows even for resize types that hide its box.
void ImageSizingWidget::onWidthEdited(const QString& text)
{
    width_ = parseSize(text);
    if (linked_ && linkedWidth_ >= 1 && linkedHeight_ >= 1) {
        // 64-bit: large entries must not wrap around.
        const qint64 height = qint64(width_) * linkedHeight_ / linkedWidth_;
        // The template argument is spelled out because the limits are plain ints while the height
        // is 64-bit, and std::clamp needs one common type.
        height_ = int(std::clamp<qint64>(height, INT_MIN, INT_MAX));
        heightLineEdit_->setText(formatSize(height_));
    }
    emit dataChanged();
}

// The mirror of onWidthEdited. A small entry can reduce the other side to 0, for example height 1
// with a reference of 2000 x 3000; validate refuses that when the width is shown.
void ImageSizingWidget::onHeightEdited(const QString& text)
{
    height_ = parseSize(text);
    if (linked_ && linkedWidth_ >= 1 && linkedHeight_ >= 1) {
        const qint64 width = qint64(height_) * linkedWidth_ / linkedHeight_;
        width_ = int(std::clamp<qint64>(width, INT_MIN, INT_MAX));
        widthLineEdit_->setText(formatSize(width_));
    }
    emit dataChanged();
}

// The button has already toggled itself, so the argument is the new state. Linking takes the
// current size as reference; if a side is below 1 the ratio becomes 1:1, and typing 800 then sets
// both sides to 800.
void ImageSizingWidget::onLinkClicked(bool linked)
{
    if (linked == linked_)
        return;
    linked_ = linked;
    if (linked) {
        linkedWidth_ = width_;
        linkedHeight_ = height_;
        if (width_ < 1 || height_ < 1)
            linkedWidth_ = linkedHeight_ = 1;
    } else {
        linkedWidth_ = linkedHeight_ = -1;
    }
}

// Only the presentation changes; the pixels stay. At 300 pixels per inch, 600 pixels read "2" in
// inches and "5.08" in centimetres. sizeUnit_ must be stored first, since both the validator
// choice and formatSize depend on it.
void ImageSizingWidget::onSizeUnitEdited()
{
    const int unit = sizeUnitPicklist_->currentData().toInt();
    if (unit == sizeUnit_)
        return;
    sizeUnit_ = unit;
    applyUnitValidators();
    widthLineEdit_->setText(formatSize(width_));
    heightLineEdit_->setText(formatSize(height_));
    emit dataChanged();
}

// Both boxes share one validator. QLineEdit does not take ownership, so the validators remain
// children of this widget and can be swapped freely.
void ImageSizingWidget::applyUnitValidators()
{
    QValidator* validator = sizeUnit_ == 0 ? static_cast<QValidator*>(pixelValidator_) : decimalValidator_;
    widthLineEdit_->setValidator(validator);
    heightLineEdit_->setValidator(validator);
}

// Chooses the page and the visible boxes from the stored type value. Long Edge (1) and Short Edge
// (2) have no box of their own: their length is typed in the width box and kept in width_. Height
// (5) uses the height box. A new type must be added here and in focusSizeEntry, or it falls
// through to the percentage page.
void ImageSizingWidget::updateResizePage()
{
    const int t = resizeType();
    resizeStack_->setCurrentIndex(t == 3 ? MegapixelsPage : t == 0 || t == 1 || t == 2 || t == 5 || t == 6
                                                                ? DimensionsPage
                                                                : PercentagePage);
    for (QWidget* w : std::initializer_list<QWidget*>{widthLabel_, linkButton_, heightLabel_,
                                                      matchOrientationCheckBox_})
        w->setVisible(t == 0);
    widthLineEdit_->setVisible(t == 0 || t == 1 || t == 2 || t == 6);
    heightLineEdit_->setVisible(t == 0 || t == 5);
    sizeUnitPicklist_->setVisible(t == 0 || t == 1 || t == 2 || t == 5 || t == 6);
}

// The resolution widget is left out on purpose of this list, so the resolution stays editable with
// resizing off.
void ImageSizingWidget::enableResizeControls()
{
    const bool on = isResizeEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{resizeTypePicklist_, widthLineEdit_, linkButton_,
                                                      heightLineEdit_, sizeUnitPicklist_, matchOrientationCheckBox_,
                                                      megapixelsLineEdit_, megapixelsLabel_, percentageLineEdit_,
                                                      percentageLabel_})
        w->setEnabled(on);
    enlargeMessageLabel_->setVisible(on);
}

// The choice of box must agree with updateResizePage, otherwise the focus would go to a hidden
// box. Types 0, 1, 2 and 6 all end at the width box.
void ImageSizingWidget::focusSizeEntry()
{
    if (!isResizeEnabled())
        return;
    const int t = resizeType();
    QLineEdit* entry = t == 3 ? megapixelsLineEdit_ : t == 4 ? percentageLineEdit_ : t == 5 ? heightLineEdit_
                                                                                              : widthLineEdit_;
    entry->setFocus(Qt::OtherFocusReason);
}
