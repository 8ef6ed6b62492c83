/*
 * Lays out the fields for width, height, resolution and their units, and carries changes between
 * them, the size model, the parameters and the report table. Typed text goes to the model first,
 * then out as ValueChanged, and the table learns of it through the PixelWidthChangedInUI and
 * PixelHeightChangedInUI signals. A side the model adjusts itself comes back through its signals
 * to updateSideFromModel. Loads, undo, redo and new images all run through SyncFromParameters,
 * which re-reads the model, refreshes the controls and writes back what changed. Without an image
 * the size fields stay empty.
 */
#include "AmplonSizeView.h"

#include <algorithm>

#include <QDoubleValidator>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "AmplonComboNoWheel.h"
#include "AmplonDoubleValidator.h"
#include "AmplonResizeReportView.h"
#include "ComboBox.h"
#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "SizeLineEdit.h"

// Outside any namespace: the resource initialiser is a global symbol.
static void registerSizeViewResources()
{
    Q_INIT_RESOURCE(amplon_sizeview);
}

namespace amplon {

namespace {

// The pictures of the chain and the two buttons, from the resources.
QIcon Picture(QString const& name)
{
    // A static local runs the registration once, on the first picture asked for; the comma
    // expression only gives it a value to store.
    static bool const registered = (registerSizeViewResources(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/icons/") + name);
}

// A button's icon at its picture's own size.
QSize PictureSize(QString const& name)
{
    // Does not register the resources itself, so it relies on Picture having run before. The chain
    // icons in the constructor's initialiser list see to that.
    return QPixmap(QStringLiteral(":/icons/") + name).size();
}

double TextAsNumber(QString const& text)
{
    // Text that is no number counts as 0, which the model's setters then refuse or raise. Decimals
    // use a point whatever the desktop's language.
    bool ok = false;
    double const value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

// At least the given width, and room for a full field of digits in the
// field's own font: the desktop's fonts are wider than the 56 pixels allow.
int FieldWidth(QLineEdit const* field, int least)
{
    int const frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    // The field's maximum length has to be set before this is called, since the width is that many
    // zeros. Six digits of 9 pixels with a frame of 1 give 54 + 2 + 5 = 61, which wins over 56.
    int const digits = field->fontMetrics().horizontalAdvance(QString(field->maxLength(), QLatin1Char('0')));
    // The line edit's own margin of 2 a side and the cursor.
    return std::max(least, digits + 2 * frame + 4 + 1);
}

// At least the given width, and room for the field of the given width with
// the combo's arrow and frame in the desktop's style.
int ComboWidth(QComboBox const* combo, int fieldWidth, int least)
{
    // Describes an editable combo with a frame, so that the style adds its own arrow and border
    // around the field.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.frame = true;
    QSize const contents(fieldWidth, combo->fontMetrics().height());
    return std::max(least, combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width());
}

QString WithoutTrailingPoint(QString text)
{
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

AmplonSizeView::AmplonSizeView(QWidget* parent)
    : ParameterControl(parent),
      parameterKeys({keys::Width, keys::Height, keys::ResizedResolution, keys::ResizeUnit, keys::WidthLastTouched,
                     keys::AutoRotate, keys::HeightPercentage, keys::WidthPercentage}),
      brokenChainIcon(Picture(QStringLiteral("broken-chain"))),
      chainIcon(Picture(QStringLiteral("chain"))),
      reportView(new AmplonResizeReportView),
      presetsPerInch({QStringLiteral("72"), QStringLiteral("100"), QStringLiteral("240"), QStringLiteral("250"),
                      QStringLiteral("300"), QStringLiteral("360")}),
      presetsPerCentimetre({QStringLiteral("28"), QStringLiteral("38"), QStringLiteral("59"), QStringLiteral("100"),
                            QStringLiteral("118")})
{
    // The signals carry these types; registered by name, they can also pass through queued
    // connections.
    qRegisterMetaType<ImageSize>("amplon::ImageSize");
    qRegisterMetaType<ValueUpdateTrigger::source_type>("amplon::ValueUpdateTrigger::source_type");
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setToolTip(tr("Controls for setting the image size"));
    QString const widthTip = tr("Width of the output image. In Resize mode, adjusting the width will also change the height.");
    QString const heightTip = tr("Height of the output image. In Resize mode, adjusting the height will also change the width.");
    QString const resolutionTip = tr("Resolution of the output image (disabled in the pixels and percent modes)");

    auto* widthLabel = new QLabel(tr("Width"), this);
    auto* heightLabel = new QLabel(tr("Height"), this);
    auto* resolutionLabel = new QLabel(tr("Resolution"), this);
    widthLabel->setToolTip(widthTip);
    heightLabel->setToolTip(heightTip);
    resolutionLabel->setToolTip(resolutionTip);

    auto sizeField = [this](QString const& name, QString const& tip, double value) {
        auto* field = new SizeLineEdit(this);
        field->setObjectName(name);
        field->setToolTip(tip);
        field->setMaxLength(6);
        field->setFixedWidth(FieldWidth(field, 56));
        field->setAlignment(Qt::AlignRight);
        field->setText(hasImage() ? FormatSize(sizeModel.Units(), value) : QString());
        return field;
    };
    widthField = sizeField(QStringLiteral("widthField"), widthTip, sizeModel.WidthInUnits());
    heightField = sizeField(QStringLiteral("heightField"), heightTip, sizeModel.HeightInUnits());

    resolutionPresets = new AmplonComboNoWheel(this);
    resolutionPresets->setObjectName(QStringLiteral("resolutionPresets"));
    resolutionField = new SizeLineEdit(resolutionPresets);
    resolutionField->setObjectName(QStringLiteral("resolutionField"));
    resolutionField->setToolTip(resolutionTip);
    resolutionField->setMaxLength(5);
    resolutionField->setFixedWidth(FieldWidth(resolutionField, 35));
    resolutionField->setAlignment(Qt::AlignRight);
    resolutionPresets->setEditable(true);
    // Replaces the line edit that setEditable made; the combo owns the field from here on. The
    // combo's width below is worked out from the field's, so the field is sized first.
    resolutionPresets->setLineEdit(resolutionField);
    resolutionPresets->setMinimumContentsLength(5);
    resolutionPresets->setFixedWidth(ComboWidth(resolutionPresets, resolutionField->width(), 62));
    resolutionPresets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    resolutionPresets->setInsertPolicy(QComboBox::NoInsert);
    // Filling an empty combo selects its first item and writes "72" into the field. The real
    // resolution is therefore put there at the end of this block, and the combo's signal is
    // connected only later.
    resolutionPresets->addItems(presetsPerInch);
    // The range holds in whichever resolution unit is shown. The combo passes the validator on to
    // its field and, as parent, deletes it.
    auto* resolutionValidator = new QDoubleValidator(1.0, 4800.0, 2, resolutionPresets);
    resolutionValidator->setNotation(QDoubleValidator::StandardNotation);
    // A point for decimals whatever the desktop's language, as the files.
    resolutionValidator->setLocale(QLocale::c());
    resolutionPresets->setValidator(resolutionValidator);
    resolutionPresets->setToolTip(tr("Type to set a new resolution or choose one from the menu"));
    resolutionField->setText(FormatResolution(sizeModel.ResolutionInUnits()));

    unitCombo = new ComboBox(this);
    unitCombo->setObjectName(QStringLiteral("unitCombo"));
    // The position in the list is the unit code handed to the model, so this order must match the
    // units of ImageSize.
    unitCombo->addItems({tr("pixels"), tr("percent"), tr("inches"), tr("cm"), tr("mm"), tr("points"), tr("picas")});
    unitCombo->setToolTip(tr("The unit used to measure the image dimensions"));
    unitCombo->setCurrentIndex(sizeModel.Units());
    resolutionUnitCombo = new ComboBox(this);
    resolutionUnitCombo->setObjectName(QStringLiteral("resolutionUnitCombo"));
    // The index is again the code itself: SetResolutionUnitsFromUI compares it with PerCentimetre.
    resolutionUnitCombo->addItems({tr("pixels/in"), tr("pixels/cm")});
    resolutionUnitCombo->setToolTip(tr("The unit used to measure the image resolution"));
    resolutionUnitCombo->setCurrentIndex(sizeModel.ResolutionUnits());

    auto squareButton = [this](QString const& name, QString const& picture, QString const& tip) {
        auto* button = new QPushButton(this);
        button->setObjectName(name);
        button->setFixedSize(45, 45);
        button->setIcon(Picture(picture));
        button->setIconSize(PictureSize(picture));
        button->setToolTip(tip);
        return button;
    };
    swapButton = squareButton(QStringLiteral("swapButton"), QStringLiteral("Flip-Button"),
                              tr("Exchange the image width and height (disabled in Resize mode)"));
    resetButton = squareButton(QStringLiteral("resetButton"), QStringLiteral("Reset-Button"),
                               tr("Reset the image width and height to their original values"));
    chainLabel = new QLabel(this);
    chainLabel->setObjectName(QStringLiteral("chainLabel"));
    // Touches chainLabel and swapButton, so both have to exist by now.
    UpdateChainIcon(sizeModel.Mode());

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(swapButton);
    buttons->addSpacing(16);
    buttons->addWidget(resetButton);
    row->addLayout(buttons);
    row->addSpacing(8);
    auto* labels = new QVBoxLayout;
    for (QLabel* label : {widthLabel, heightLabel, resolutionLabel})
        labels->addWidget(label, 0, Qt::AlignRight);
    row->addLayout(labels);
    row->addSpacing(8);
    auto* fields = new QVBoxLayout;
    fields->addWidget(widthField, 0, Qt::AlignLeft);
    fields->addWidget(heightField, 0, Qt::AlignLeft);
    fields->addWidget(resolutionPresets, 0, Qt::AlignLeft);
    row->addLayout(fields);
    auto* chain = new QVBoxLayout;
    chain->addWidget(chainLabel, 0, Qt::AlignRight);
    chain->addSpacing(30);
    row->addLayout(chain);
    row->addSpacing(8);
    auto* combos = new QVBoxLayout;
    combos->addSpacing(15);
    combos->addWidget(unitCombo, 0, Qt::AlignLeft);
    combos->addSpacing(15);
    combos->addWidget(resolutionUnitCombo, 0, Qt::AlignLeft);
    row->addLayout(combos, 1);

    refusalNote = new QLabel(this);
    refusalNote->setObjectName(QStringLiteral("sizeRefusal"));
    refusalNote->setWordWrap(true);
    refusalNote->setStyleSheet(QStringLiteral("QLabel#sizeRefusal { color: #c0392b; }"));
    // Hidden until showRefusal gets a text, and then placed right under the fields.
    refusalNote->setVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(3);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(refusalNote);
    column->addSpacing(10);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    column->addWidget(reportView);
    // Needs both size fields, and a unit and resolution in the model to work out the upper bound.
    UpdateValidators();

    // Connected after the controls have their first values, so that building the view sends no
    // parameters and adds no undo steps.
    connect(swapButton, &QPushButton::clicked, this, &AmplonSizeView::Swap);
    connect(resetButton, &QPushButton::clicked, this, &AmplonSizeView::Reset);
    // A size applies at every key: the other side follows as it is typed.
    connect(heightField, &QLineEdit::textEdited, this, &AmplonSizeView::SetHeightFromUI);
    // textEdited fires for typing but not for setText, so a field rewritten from the model does
    // not come back as an edit.
    connect(widthField, &QLineEdit::textEdited, this, &AmplonSizeView::SetWidthFromUI);
    // Once typed, a field shows what the size became (the smallest output,
    // its proportions).
    connect(heightField, &QLineEdit::editingFinished, this, [this] { showHeldSide(true); });
    connect(widthField, &QLineEdit::editingFinished, this, [this] { showHeldSide(false); });
    // A resolution applies once its edit is finished (Return, Tab, focus
    // elsewhere), from the state before it: typing "240" in inches never
    // passes through 2 pixels per inch, where the clamp would lose the print
    // size for good.
    connect(resolutionField, &QLineEdit::editingFinished, this,
            [this] { SetResolutionFromUI(resolutionField->text()); });
    connect(unitCombo, &ComboBox::sanitizedCurrentIndexChanged, this, &AmplonSizeView::SetUnitsFromUI);
    connect(resolutionUnitCombo, &ComboBox::sanitizedCurrentIndexChanged, this,
            &AmplonSizeView::SetResolutionUnitsFromUI);
    // The menu and the typed text meet in SetResolutionFromUI, so a preset follows the same rules
    // as a typed number.
    connect(resolutionPresets, &ComboBox::sanitizedCurrentIndexChanged, this, &AmplonSizeView::ResolutionPresetChosen);
    connect(&sizeModel, &AmplonSizeModel::HeightChanged, this, &AmplonSizeView::UpdateHeightFromModel);
    connect(&sizeModel, &AmplonSizeModel::WidthChanged, this, &AmplonSizeView::UpdateWidthFromModel);
    connect(&sizeModel, &AmplonSizeModel::ResolutionChanged, this, &AmplonSizeView::UpdateResolutionFromModel);
    // The table takes plain numbers: the output side and the original side it is measured against.
    // With reportView as the context, the connection ends when the table is deleted.
    connect(this, &AmplonSizeView::PixelWidthChangedInUI, reportView,
            [this](ImageSize const side, ValueUpdateTrigger::source_type) {
                reportView->UpdateWidthFromUI(side.Pixels(), side.OriginalPixels());
            });
    connect(this, &AmplonSizeView::PixelHeightChangedInUI, reportView,
            [this](ImageSize const side, ValueUpdateTrigger::source_type) {
                reportView->UpdateHeightFromUI(side.Pixels(), side.OriginalPixels());
            });
}

AmplonSizeView::~AmplonSizeView() = default;

QString AmplonSizeView::FormatSize(int unit, double value)
{
    // The decimals follow the unit: 3000 pixels show as "3000", two thirds as "66.7" percent and
    // eight and a half inches as "8.50".
    int decimals = 0;
    switch (unit)
    {
    case ImageSize::InPercent:
    case ImageSize::InMillimetres:
    case ImageSize::InPoints:
        decimals = 1;
        break;
    case ImageSize::InInches:
    case ImageSize::InCentimetres:
    case ImageSize::InPicas:
        decimals = 2;
        break;
    default:
        break;
    }
    return WithoutTrailingPoint(QString::number(value, 'f', decimals));
}

QString AmplonSizeView::FormatResolution(double value)
{
    // At most one decimal, and none for whole numbers: 300 shows as "300" and 94.488 as "94.5".
    QString text = WithoutTrailingPoint(QString::number(value, 'f', 1));
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

// Has to run again whenever the unit changes, because both the kind of validator and the upper
// bound depend on it. The bound is the same 300000 pixels each time, which at 300 per inch is 1000
// inches.
void AmplonSizeView::UpdateValidators()
{
    double const largest = sizeModel.MaximumSizeInUnits();
    for (SizeLineEdit* field : {widthField, heightField})
    {
        QValidator const* old = field->validator();
        int const unit = sizeModel.Units();
        if (unit == ImageSize::InPixels)
        {
            auto* validator = new QIntValidator(0, int(ImageSize::kLargest), field);
            validator->setLocale(QLocale::c());
            field->setValidator(validator);
        }
        else
        {
            // The same decimals as in FormatSize, so that a text written by showSide also fits
            // what may be typed.
            int const decimals = (unit == ImageSize::InInches || unit == ImageSize::InCentimetres || unit == ImageSize::InPicas) ? 2 : 1;
            field->setValidator(new AmplonDoubleValidator(0.0, largest, decimals, field));
        }
        // setValidator does not take ownership, and the field as parent would keep each replaced
        // validator until its own end. It is deleted only after the new one is in place.
        delete old;
    }
}

void AmplonSizeView::setSideFromUI(bool heightSide, QString const& text)
{
    // A field emptied on the way to a new number is no size yet; the model keeps the last one.
    if (text.isEmpty())
        return;
    double const value = TextAsNumber(text);
    // In Resize mode the model signals the other side from inside this call, so
    // updateSideFromModel has already written that field and sent its parameters before this
    // side's follow.
    bool const changed = heightSide ? sizeModel.SetHeightInUnits(false, value) : sizeModel.SetWidthInUnits(false, value);
    if (!changed)
        return;
    sizeModel.userChangedSize = true;
    // Read back from the model, because clamping or the smallest output may have made it differ
    // from the text.
    ImageSize const side = heightSide ? sizeModel.Height() : sizeModel.Width();
    emit ValueChanged(heightSide ? keys::Height : keys::Width, side.Pixels());
    emit ValueChanged(heightSide ? keys::HeightPercentage : keys::WidthPercentage, side.ValueIn(ImageSize::InPercent));
    emit ValueChanged(keys::WidthLastTouched, !heightSide);
    // A size typed by hand is meant as it stands: with rotation left on, the next read of the
    // parameters could exchange the sides.
    emit ValueChanged(keys::AutoRotate, false);
    // The field keeps the text as typed: rewritten to the clamped value, a
    // "2" on the way to "250" would become "4" under the cursor.
    if (heightSide)
        emit PixelHeightChangedInUI(side, ValueUpdateTrigger::UserEdit);
    else
        emit PixelWidthChangedInUI(side, ValueUpdateTrigger::UserEdit);
    // One step for the whole edit, after both sides and their percentages have been sent.
    emit AddUndoStep();
}

bool AmplonSizeView::hasImage()
{
    GeneralFilter const* general = GeneralFilter::instance();
    // An adapter alone is not enough: its layer area must not be empty, or there is no image to
    // size.
    return general && general->hostAdapter && !general->hostAdapter->layerArea().IsEmpty();
}

void AmplonSizeView::showSide(bool heightSide, double valueInUnits)
{
    (heightSide ? heightField : widthField)
        ->setText(hasImage() ? FormatSize(sizeModel.Units(), valueInUnits) : QString());
}

void AmplonSizeView::showHeldSide(bool heightSide)
{
    // Both numbers are compared as formatted, so "50" for 50 percent equals "50.0" and stays as
    // typed, while a "2" held as 4 pixels is replaced by "4". An empty field stays empty.
    SizeLineEdit* field = heightSide ? heightField : widthField;
    double const held = heightSide ? sizeModel.HeightInUnits() : sizeModel.WidthInUnits();
    int const unit = sizeModel.Units();
    if (!field->text().isEmpty() && FormatSize(unit, TextAsNumber(field->text())) != FormatSize(unit, held))
        showSide(heightSide, held);
}

void AmplonSizeView::showNoSize()
{
    // Only the display is cleared; the model and the parameters keep their values.
    widthField->clear();
    heightField->clear();
    reportView->clearSizes();
}

void AmplonSizeView::showRefusal(QString const& why)
{
    // The label is the only place the reason is kept: an empty text hides it, and refusal() then
    // returns an empty string.
    refusalNote->setText(why);
    refusalNote->setVisible(!why.isEmpty());
}

QString AmplonSizeView::refusal() const
{
    return refusalNote->text();
}

void AmplonSizeView::SetHeightFromUI(QString const& text)
{
    setSideFromUI(true, text);
}

void AmplonSizeView::SetWidthFromUI(QString const& text)
{
    setSideFromUI(false, text);
}

void AmplonSizeView::SetUnitsFromUI(int index)
{
    // Changes only how the size is expressed, not its pixels: 3000 at 300 per inch turns into
    // "10.00". The fields and validators read the unit from the model, so they come after it.
    sizeModel.SetUnits(index);
    RefreshSizeFields();
    UpdateValidators();
    // The model's unit and not the index, so an index the model refused is not sent out.
    emit ValueChanged(keys::ResizeUnit, sizeModel.Units());
    emit AddUndoStep();
}

void AmplonSizeView::SetResolutionFromUI(QString const& text)
{
    // The field as shown, rounded, read back is no change: 240 per inch
    // shows 94.5 per cm, which must not become 240.03.
    if (text.trimmed() == FormatResolution(sizeModel.ResolutionInUnits()))
        return;
    double const value = TextAsNumber(text);
    // The print size is kept and the pixels follow: 10 inches go from 3000 pixels at 300 per inch
    // to 2400 at 240. In a physical unit the model signals both sides during this call, which
    // updates their fields and parameters.
    if (!sizeModel.SetResolution(true, value))
    {
        // A text that was refused or raised (0 becomes 1) shows what holds.
        resolutionField->setText(FormatResolution(sizeModel.ResolutionInUnits()));
        return;
    }
    // The parameter is per inch even while the field shows pixels per centimetre.
    emit ValueChanged(keys::ResizedResolution, sizeModel.ResolutionPerInch());
    emit AddUndoStep();
    // Only in a physical unit does a new resolution count as a change of size by the user.
    if (ImageSize::IsPhysical(sizeModel.Units()))
        sizeModel.userChangedSize = true;
}

void AmplonSizeView::ResolutionPresetChosen(int index)
{
    // The text is read in the resolution unit now shown, so "100" from the menu means per inch in
    // one list and per centimetre in the other.
    SetResolutionFromUI(resolutionPresets->itemText(index));
}

void AmplonSizeView::SetResolutionUnitsFromUI(int index)
{
    {
        // Clearing and refilling moves the current index; unblocked, that would reach
        // ResolutionPresetChosen and apply the first preset as if it had been picked.
        QSignalBlocker const blocked(resolutionPresets);
        resolutionPresets->clear();
        resolutionPresets->addItems(index == ImageSize::PerCentimetre ? presetsPerCentimetre : presetsPerInch);
    }
    sizeModel.SetResolutionUnits(index);
    // Refilling has overwritten the field with the first preset, so the true value is put back in
    // the new unit: 300 per inch shows as "118.1". No parameter is sent, since the stored
    // resolution per inch is the same.
    resolutionField->setText(FormatResolution(sizeModel.ResolutionInUnits()));
}

// Brings a side the model changed to its field, its two parameters and the table. It never sets
// anything in the model, so no loop can arise, and it adds no undo step: in setSideFromUI, one
// step after the call covers both sides.
void AmplonSizeView::updateSideFromModel(bool heightSide, ImageSize const& side, ValueUpdateTrigger::source_type reason)
{
    // Without an image the model's stand-in size is nobody's.
    if (!hasImage())
        return;
    showSide(heightSide, side.ValueInUnits());
    emit ValueChanged(heightSide ? keys::Height : keys::Width, side.Pixels());
    ImageSize const held = heightSide ? sizeModel.Height() : sizeModel.Width();
    emit ValueChanged(heightSide ? keys::HeightPercentage : keys::WidthPercentage, held.ValueIn(ImageSize::InPercent));
    if (heightSide)
        emit PixelHeightChangedInUI(held, reason);
    else
        emit PixelWidthChangedInUI(held, reason);
}

void AmplonSizeView::UpdateHeightFromModel(ImageSize const& side, ValueUpdateTrigger::source_type reason)
{
    updateSideFromModel(true, side, reason);
}

void AmplonSizeView::UpdateWidthFromModel(ImageSize const& side, ValueUpdateTrigger::source_type reason)
{
    updateSideFromModel(false, side, reason);
}

void AmplonSizeView::UpdateResolutionFromModel()
{
    // setText does not finish an edit, so this does not lead back into SetResolutionFromUI.
    resolutionField->setText(FormatResolution(sizeModel.ResolutionInUnits()));
    emit ValueChanged(keys::ResizedResolution, sizeModel.ResolutionPerInch());
}

void AmplonSizeView::reportSides(ValueUpdateTrigger::source_type reason)
{
    // Tells the table about both sides without sending a parameter, and says nothing while there
    // is no image.
    if (!hasImage())
        return;
    emit PixelWidthChangedInUI(sizeModel.Width(), reason);
    emit PixelHeightChangedInUI(sizeModel.Height(), reason);
}

void AmplonSizeView::Swap()
{
    // Set before the model signals, so that a listener asking for the flag during the swap already
    // finds it.
    sizeModel.userChangedSize = true;
    sizeModel.SwapDimensions();
    // Otherwise the next read of the parameters could turn the sides back to the original's
    // orientation.
    emit ValueChanged(keys::AutoRotate, false);
    reportSides(ValueUpdateTrigger::UserEdit);
}

void AmplonSizeView::Reset()
{
    // Forgets a setting's stored size first, so that it does not outlive the return to the
    // original.
    sizeModel.ClearStoredSize();
    sizeModel.ResetToOriginal();
    reportSides(ValueUpdateTrigger::UserEdit);
}

void AmplonSizeView::UpdateChainIcon(ImageResizeModes::mode_type mode)
{
    // The chain stands for linked sides. Swapping is off there because exchanged sides would no
    // longer have the original's ratio. A mode outside these three leaves icon and button alone.
    if (mode == ImageResizeModes::Resize)
    {
        chainLabel->setPixmap(chainIcon.pixmap(chainIcon.actualSize(QSize(48, 48))));
        swapButton->setEnabled(false);
    }
    else if (mode == ImageResizeModes::CropAndResize || mode == ImageResizeModes::Stretch)
    {
        chainLabel->setPixmap(QPixmap());
        swapButton->setEnabled(true);
    }
}

void AmplonSizeView::UpdateMode(ImageResizeModes::mode_type mode)
{
    UpdateChainIcon(mode);
    // Not silent: a side that the link alters comes back through the model's signals into its
    // field and parameters.
    sizeModel.SetMode(mode, false);
}

void AmplonSizeView::RefreshSizeFields()
{
    showSide(true, sizeModel.HeightInUnits());
    showSide(false, sizeModel.WidthInUnits());
}

// Copies the whole state of the model into the controls. The combos are blocked meanwhile, because
// an index set here must not arrive in SetUnitsFromUI or SetResolutionUnitsFromUI as a choice by
// the user, with parameters and undo steps of its own.
void AmplonSizeView::RefreshControls()
{
    RefreshSizeFields();
    {
        QSignalBlocker const blocked(resolutionField);
        resolutionField->setEnabled(true);
        resolutionField->setText(FormatResolution(sizeModel.ResolutionInUnits()));
    }
    {
        QSignalBlocker const blocked(unitCombo);
        unitCombo->setCurrentIndex(sizeModel.Units());
    }
    {
        QSignalBlocker const blocked(resolutionUnitCombo);
        resolutionUnitCombo->setEnabled(true);
        resolutionUnitCombo->setCurrentIndex(sizeModel.ResolutionUnits());
    }
    UpdateValidators();
    reportSides(ValueUpdateTrigger::ControlsRefresh);
}

void AmplonSizeView::StoreOriginalSizeForImage()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->hostAdapter)
        return;
    int const id = general->hostAdapter->currentImageID();
    // The image's full set is read, two entries are replaced and the whole is written back, so its
    // other parameters survive.
    FilterParameters stored = general->hostAdapter->imageParameters(id);
    stored[keys::OriginalHeight] = sizeModel.OriginalHeight();
    stored[keys::OriginalWidth] = sizeModel.OriginalWidth();
    general->hostAdapter->setImageParameters(id, stored);
}

// The common path for loaded settings, new images, undo and redo. modeFromParameters lets the
// stored resize mode replace the shown one; keepResolution holds on to the model's resolution and
// fits a physical size to it. Sizes are written back only if the model reports a change.
void AmplonSizeView::SyncFromParameters(bool modeFromParameters, bool keepResolution)
{
    // Without an image there is no size to show: a setting's size waits in
    // the parameters for the first one.
    if (!hasImage())
        return showNoSize();
    bool noImage = false;
    bool const changed = sizeModel.UpdateFromParameters(modeFromParameters, keepResolution, noImage);
    // The model was left as it was, so the controls need no refresh either.
    if (noImage)
        return;
    // The mode may have come from the parameters just now, so the chain and the swap button follow
    // it before the rest.
    UpdateChainIcon(sizeModel.Mode());
    RefreshControls();
    if (changed)
    {
        emit ValueChanged(keys::Height, sizeModel.HeightPixels());
        emit ValueChanged(keys::Width, sizeModel.WidthPixels());
        emit ValueChanged(keys::HeightPercentage, sizeModel.Height().ValueIn(ImageSize::InPercent));
        emit ValueChanged(keys::WidthPercentage, sizeModel.Width().ValueIn(ImageSize::InPercent));
        emit ValueChanged(keys::OriginalHeight, sizeModel.OriginalHeight());
        emit ValueChanged(keys::OriginalWidth, sizeModel.OriginalWidth());
        // The original size goes to the image as well as to the parameters.
        StoreOriginalSizeForImage();
        reportSides(ValueUpdateTrigger::ParametersLoaded);
    }
    GeneralFilter const* general = GeneralFilter::instance();
    double const storedResolution =
        general ? parameterAsDouble(general->currentParameters, keys::ResizedResolution) : sizeModel.ResolutionPerInch();
    // A kept resolution that differs from the stored one has to be sent even if no size changed.
    // The method ends here only if neither happened; in the other cases the undo step below
    // follows. Without a filter the fallback equals the model's value, so nothing is sent.
    if (keepResolution && sizeModel.ResolutionPerInch() != storedResolution)
        emit ValueChanged(keys::ResizedResolution, sizeModel.ResolutionPerInch());
    else if (!changed)
        return;
    emit AddUndoStep();
    if (sizeModel.Mode() != ImageResizeModes::Resize)
        emit ValueChangedWasInconsequential();
}

void AmplonSizeView::UpdateFromNewFactorySetting()
{
    // The stored size is recorded from the parameters before the sync, which may write a corrected
    // size back over them. A factory setting does not bring its resolution: the one in use is
    // kept.
    sizeModel.LoadStoredSize();
    SyncFromParameters(true, true);
}

void AmplonSizeView::UpdateFromNewUserSetting()
{
    sizeModel.LoadStoredSize();
    // Unlike a factory setting, the user's own setting replaces the resolution with the stored
    // one.
    SyncFromParameters(true, false);
}

void AmplonSizeView::PresetDidLoad(int, bool userSetting)
{
    sizeModel.LoadStoredSize();
    // The resize mode on screen stays, whatever the preset holds. A user's preset applies its
    // resolution, any other keeps the current one.
    SyncFromParameters(false, !userSetting);
    emit AddUndoStep();
}

void AmplonSizeView::UpdateForNewImageSelected()
{
    // A newly selected image drops the recorded size of the last setting, whereas
    // UpdateForNewImageLoaded leaves the record as it is.
    sizeModel.ClearStoredSize();
    SyncFromParameters(true, false);
}

void AmplonSizeView::UpdateForNewImageLoaded()
{
    SyncFromParameters(true, false);
}

void AmplonSizeView::InitialImageLoaded()
{
    SyncFromParameters(true, false);
}

void AmplonSizeView::UpdateForRedo()
{
    // The parameters already hold the restored state, so mode, size and resolution are all taken
    // from them.
    SyncFromParameters(true, false);
}

void AmplonSizeView::UpdateForUndo()
{
    SyncFromParameters(true, false);
    // Sent after the sync, so the setting is marked as modified once the restored values are in
    // place.
    emit ValueChanged(keys::SettingModified, true);
}

} // namespace amplon
