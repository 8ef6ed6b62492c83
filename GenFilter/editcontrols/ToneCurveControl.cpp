/*
 * Shows one tone curve per channel as a canvas with spin boxes, eyedroppers and four sliders, all
 * of them views of the single data_ object. An edit changes data_ first, then goes out as text
 * through ValueChanged, under the key of its channel, usually followed by an undo step. Values
 * from outside come in through SetValueWithKey, which ignores them while this control is itself
 * sending or the canvas is being dragged. The canvas with its toolbar and spin boxes is one block
 * that moves between this widget and a pop-out dialog; the sliders stay behind.
 */
#include "ToneCurveControl.h"

#include "BFColor.h"
#include "CanvasBar.h"
#include "ClickableLabel.h"
#include "ColorPickButton.h"
#include "CurveCanvas.h"
#include "DoubleSpinBox.h"
#include "EditControlImages.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "LabelWidth.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "SquareLayout.h"
#include "ToneCurveFile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The label is returned without a parent; the layout it is added to gives it one. Callers put the
// same tip on the caption and on the field beside it.
QLabel* labelWithTip(const QString& text, const QString& tip)
{
    auto* label = new QLabel(text);
    label->setToolTip(tip);
    return label;
}

}  // namespace

ToneCurveControl::ToneCurveControl(bool gray, QWidget* parent)
    : ParameterControl(parent)
    , gray_(gray)
{
    initEditControlImages();
    // The position in this list is the channel number: 0 RGB (or gray), 1 red, 2 green, 3 blue.
    // SetValueWithKey finds the channel by indexOf, and the senders index the list by channel, so
    // the order must match the entries of the channel picker.
    keys_ = {fourCharCode("CErg"), fourCharCode("CEre"), fourCharCode("CEgr"), fourCharCode("CEbl")};
    data_.reset(-1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    curveHolder_ = new QVBoxLayout;
    curveHolder_->setContentsMargins(0, 0, 0, 0);
    curveHolder_->setSpacing(0);
    row->addStretch();
    row->addLayout(curveHolder_);
    row->addStretch();
    layout->addLayout(row);
    // Has to come before UpdateSlidersFromValues below, which writes to the spin boxes created in
    // here.
    curveBlock_ = buildCurveBlock();
    curveHolder_->addWidget(curveBlock_);

    QString const labels[] = {tr("Contrast"), tr("Shadows"), tr("Midtones"), tr("Highlights")};
    char const* const names[] = {"contrast", "shadows", "midtones", "highlights"};
    QString const tips[] = {
        tr("Increases or decreases the contrast of the image at the expense of detail in highlights and shadows"),
        tr("Brightens or darkens only the shadows"), tr("Brightens or darkens strongest in the midtones"),
        tr("Brightens or darkens only the highlights")};
    for (int i = 0; i < 4; ++i)
    {
        // The loop index becomes the slider's key, so the order contrast, shadows, midtones,
        // highlights is a contract: sliderChanged, SendUndoStep and UpdateSlidersFromValues all
        // rely on the same 0 to 3.
        sliders_[i] = new IntSliderControl(i, labels[i], tips[i], -100, 100, -1);
        sliders_[i]->setObjectName(QLatin1String(names[i]));
        connect(sliders_[i], &ParameterControl::ValueChanged, this, &ToneCurveControl::sliderChanged);
        connect(sliders_[i], &SliderControl::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
        layout->addWidget(sliders_[i]);
    }
    layout->setSpacing(2);
    shareLabelWidth({sliders_[0]->label(), sliders_[1]->label(), sliders_[2]->label(), sliders_[3]->label()});
    UpdateSlidersFromValues();

    curveMenu_ = new QMenu(this);
    connect(curveMenu_->addAction(tr("Reset Curve")), &QAction::triggered, this, &ToneCurveControl::Reset);
    curveMenu_->addSeparator();
    connect(curveMenu_->addAction(tr("Load Curve...")), &QAction::triggered, this, &ToneCurveControl::Load);
    connect(curveMenu_->addAction(tr("Save Curve...")), &QAction::triggered, this, &ToneCurveControl::Save);
}

void ToneCurveControl::contextMenuEvent(QContextMenuEvent* event)
{
    // Over the curve only: the sliders below are not the curve.
    if (!curveBlock_ || !curveBlock_->geometry().contains(event->pos())) {
        // Ignoring the event lets Qt offer it to the parent widget. The same happens while the
        // curve is popped out, because curveBlock_ is null then.
        event->ignore();
        return;
    }
    curveMenu_->popup(event->globalPos());
    event->accept();
}

ToneCurveControl::~ToneCurveControl() = default;

// Returns the block without a parent; whoever adds it to a layout takes it over. The member
// pointers set in here (picker, canvas, spin boxes, eyedroppers) stay valid when the block later
// moves into the dialog and back, because the widgets are moved, not rebuilt.
QWidget* ToneCurveControl::buildCurveBlock()
{
    auto* block = new QWidget;
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(0);
    QString const channelTip = tr("Channel the tone controls will affect");
    toolbar->addWidget(labelWithTip(tr("Channel:"), channelTip));
    channelPicker_ = new PicklistWidget;
    channelPicker_->setToolTip(channelTip);
    if (gray_)
        channelPicker_->addItem(tr("Gray"));
    else
        channelPicker_->addItems({tr("RGB"), tr("Red"), tr("Green"), tr("Blue")});
    // Selected before the signal is connected: currentChannelChanged uses the canvas and the
    // sliders, which don't exist yet at this point.
    channelPicker_->setCurrentIndex(0);
    connect(channelPicker_, &PicklistWidget::currentIndexChanged, this, &ToneCurveControl::currentChannelChanged);
    toolbar->addWidget(channelPicker_);
    toolbar->addStretch();
    char const* const pickNames[] = {"blackColorPickButton", "grayColorPickButton", "whiteColorPickButton"};
    QString const pickTips[] = {tr("Select a point in the preview window that will become pure black"),
                                tr("Select a point in the preview window that will become neutral gray"),
                                tr("Select a point in the preview window that will become pure white")};
    char const* const pickIcons[] = {"res:eyedropper-black-normal.png", "res:eyedropper-grey-normal.png",
                                     "res:eyedropper-white-normal.png"};
    for (int i = 0; i < 3; ++i)
    {
        // Levels run -1, 0, 1 for black, gray and white, the values setColor tells apart.
        auto* button = new ColorPickButton(i - 1);
        button->setObjectName(QLatin1String(pickNames[i]));
        button->setToolTip(pickTips[i]);
        button->setIcon(QIcon(QLatin1String(pickIcons[i])));
        button->setIconSize(QSize(20, 20));
        connect(button, &QToolButton::clicked, button, &ColorPickButton::GetColor);
        connect(button, &ColorPickButton::colorSelected, this, &ToneCurveControl::setColor);
        connect(button, &ColorPickButton::ChangeShowOriginal, this, &ToneCurveControl::onChangeShowOriginal);
        eyedroppers_[i] = button;
        toolbar->addWidget(button);
    }
    // With a single gray channel the neutral gray pick is disabled; setColor passes gray_ on for
    // black and white only.
    if (gray_)
        eyedroppers_[1]->setEnabled(false);
    expandButton_ = new QToolButton;
    expandButton_->setCheckable(true);
    expandButton_->setObjectName(QStringLiteral("expandButton"));
    expandButton_->setToolTip(tr("Pop out tone curve into a resizable window"));
    QIcon expandIcon;
    // The On state stands for popped out, so a checked button shows the collapse icons.
    expandIcon.addFile(QStringLiteral("res:expand-all-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    expandIcon.addFile(QStringLiteral("res:expand-all-active.png"), QSize(), QIcon::Active, QIcon::Off);
    expandIcon.addFile(QStringLiteral("res:collapse-all-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    expandIcon.addFile(QStringLiteral("res:collapse-all-active.png"), QSize(), QIcon::Active, QIcon::On);
    expandButton_->setIcon(expandIcon);
    expandButton_->setIconSize(QSize(20, 20));
    // Uses clicked, not toggled: popOutFinished unchecks the button from code, and that must not
    // call popOut again.
    connect(expandButton_, &QToolButton::clicked, this, &ToneCurveControl::popOut);
    toolbar->addWidget(expandButton_);
    blockLayout->addLayout(toolbar);

    auto* square = new SquareLayout;
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* outputBar = new CanvasBar;
    outputBar->setMinimumSize(7, 7);
    outputBar->setToolTip(tr("Displays the output brightness range; click to flip the orientation"));
    outputBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    canvas_ = new CurveCanvas(nullptr, gray_);
    // The canvas works on this control's data_ through the pointer. An edit is therefore already
    // in data_ when curveChanged arrives, and sendNewCurve needs no arguments.
    canvas_->setData(&data_);
    canvas_->setFixedSize(210, 210);
    auto* inputBar = new CanvasBar;
    inputBar->setMinimumSize(7, 7);
    inputBar->setToolTip(tr("Displays the input brightness range; click to flip the orientation"));
    inputBar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    gridLayout->addWidget(outputBar, 0, 0);
    gridLayout->addWidget(canvas_, 0, 1);
    gridLayout->addWidget(inputBar, 1, 1);
    for (CanvasBar* bar : {outputBar, inputBar})
    {
        // A click on either bar repaints both bars and the canvas, so the three keep showing the
        // same orientation. QOverload<> picks the update() that takes no arguments.
        connect(bar, &CanvasBar::clicked, outputBar, QOverload<>::of(&QWidget::update));
        connect(bar, &CanvasBar::clicked, inputBar, QOverload<>::of(&QWidget::update));
        connect(bar, &CanvasBar::clicked, canvas_, QOverload<>::of(&QWidget::update));
    }
    square->addWidget(grid);
    blockLayout->addLayout(square);

    auto* spins = new QHBoxLayout;
    spins->setContentsMargins(0, 3, 0, 0);
    spins->setSpacing(0);
    spins->setAlignment(Qt::AlignHCenter);
    QString const inputTip = tr("The input value for the selected control point on the curve");
    QString const outputTip = tr("The output value for the selected control point on the curve");
    inputSpin_ = new DoubleSpinBox;
    outputSpin_ = new DoubleSpinBox;
    for (DoubleSpinBox* spin : {inputSpin_, outputSpin_})
    {
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // Valid values are 0 to 100; -1 means that no point is selected. Qt shows the special text
        // in place of the minimum, so -1 appears blank. The text is spaces because an empty one
        // would switch the feature off.
        spin->setRange(-1, 100);
        spin->setSpecialValueText(QStringLiteral("   "));
    }
    inputSpin_->setToolTip(inputTip);
    outputSpin_->setToolTip(outputTip);
    spins->addWidget(labelWithTip(tr("Input:"), inputTip));
    spins->addWidget(inputSpin_);
    spins->addWidget(labelWithTip(tr("Output:"), outputTip));
    spins->addWidget(outputSpin_);
    blockLayout->addLayout(spins);

    connect(canvas_, &CurveCanvas::curveChanged, this, &ToneCurveControl::sendNewCurve);
    connect(canvas_, &CurveCanvas::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    connect(canvas_, &CurveCanvas::mouseMoved, this, &ToneCurveControl::OnmouseMoved);
    connect(inputSpin_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), canvas_, &CurveCanvas::changeInput);
    connect(outputSpin_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), canvas_,
            &CurveCanvas::changeOutput);
    // One undo step per finished entry (Return or loss of focus), not one for each value change on
    // the way.
    for (DoubleSpinBox* spin : {inputSpin_, outputSpin_})
        connect(spin, &QAbstractSpinBox::editingFinished, this,
                [this] { SendUndoStep(tr("Tone Curve Change")); });
    return block;
}

void ToneCurveControl::showControl()
{
    show();
}

void ToneCurveControl::hideControl()
{
    // Accepting the dialog emits finished, and popOutFinished then puts the curve block back here
    // before the control is hidden.
    if (popOutDialog_)
        popOutDialog_->accept();
    hide();
}

void ToneCurveControl::currentChannelChanged(int index)
{
    if (index == -1)
    {
        // An empty selection is replaced by the first channel. That change brings the slot round
        // again with index 0, which does the actual switch, so -1 never reaches the canvas or the
        // array lookups.
        channelPicker_->setCurrentIndex(0);
        return;
    }
    // Set before UpdateSlidersFromValues, which reads the channel from this member.
    currentChannel_ = index;
    canvas_->setChannel(index);
    canvas_->updateDeleteContext();
    UpdateSlidersFromValues();
}

void ToneCurveControl::setChannel(int channel)
{
    channelPicker_->setCurrentIndex(channel);
    currentChannel_ = channel;
}

void ToneCurveControl::setRGBChannel()
{
    setChannel(0);
}

void ToneCurveControl::setRedChannel()
{
    setChannel(1);
}

void ToneCurveControl::setGreenChannel()
{
    setChannel(2);
}

void ToneCurveControl::setBlueChannel()
{
    setChannel(3);
}

// Coordinates arrive as fractions and are shown as percent: x = 0.25 puts 25 in the input box.
// Without a selected point both boxes get -1 and look blank. A read-only point still shows its
// values, but they can't be edited.
void ToneCurveControl::OnmouseMoved(float x, float y, bool selected, bool readonly)
{
    // Not silent: the canvas rounds the selected point to what the boxes show.
    inputSpin_->setValue(selected ? double(x) * 100.0 : -1.0);
    outputSpin_->setValue(selected ? double(y) * 100.0 : -1.0);
    inputSpin_->setEnabled(!readonly);
    outputSpin_->setEnabled(!readonly);
}

void ToneCurveControl::SetValueWithKey(int key, QVariant value)
{
    // A key that belongs to another control gives -1 and is dropped by the test below.
    int const channel = keys_.indexOf(key);
    // The window echoes what this control reports to every control of the
    // key; and a curve pushed in mid-drag would reset the point under the
    // pointer, so the drag's own values stand until it ends.
    if (sending_ || channel < 0 || canvas_->isDragging())
        return;
    ToneCurveRecord record;
    record.parseChannel(channel, value.toString());
    // Remembered before the channel is reset and refilled; -1 means that nothing was picked.
    float const picked = data_.selectedX[channel];
    data_.reset(channel);
    data_.fromRecord(record, channel);
    // The point picked on the canvas stays picked while the curve still has
    // it (the text keeps six digits of its input), so the arrows and Delete
    // still find it after the window echoes the edit back.
    if (picked != -1.0f)
        for (auto const& point : data_.points[channel])
            if (std::abs(point.first - picked) < 1e-5f)
            {
                // Selects by the point's own x, not by the remembered one, which may differ from
                // it by rounding.
                data_.selectPoint(channel, point.first);
                break;
            }
    canvas_->update();
    // The other channels are stored and stay unseen until the picker switches to them; the sliders
    // show the current channel only.
    if (channel == currentChannel_)
    {
        canvas_->updateDeleteContext();
        UpdateSlidersFromValues();
    }
}

// Copies the current channel from data_ to the sliders. The spin boxes are only blanked here when
// no point is selected; the values of a selected point come from OnmouseMoved.
void ToneCurveControl::UpdateSlidersFromValues()
{
    int const c = currentChannel_;
    float const values[] = {data_.contrast[c], data_.shadows[c], data_.midtones[c], data_.highlights[c]};
    // Turns fractions into whole percent, rounding to the nearest with halves going up: 0.125
    // becomes 13 and -0.125 becomes -12. A plain int cast would cut towards zero instead.
    for (int i = 0; i < 4; ++i)
        sliders_[i]->SetValueWithKey(i, int(std::floor(values[i] * 100.0f + 0.5f)));
    if (data_.selectedX[c] == -1.0f)
    {
        inputSpin_->setValue(-1);
        outputSpin_->setValue(-1);
        inputSpin_->setEnabled(false);
        outputSpin_->setEnabled(false);
    }
}

// Accepts either a slider number, which is turned into a name, or a ready text. Any other type or
// number still emits the step, with a null description.
void ToneCurveControl::SendUndoStep(const QVariant& description)
{
    QVariant text;
    if (description.type() == QVariant::Int)
    {
        switch (description.toInt())
        {
        case 0: text = tr("Tone Curve Contrast"); break;
        case 1: text = tr("Tone Curve Shadows"); break;
        case 2: text = tr("Tone Curve Midtones"); break;
        case 3: text = tr("Tone Curve Highlights"); break;
        default: break;
        }
    }
    else if (description.type() == QVariant::String)
        text = description;
    emit AddUndoStep(text);
}

void ToneCurveControl::sendNewCurve()
{
    // Receivers may call SetValueWithKey from within the emit. The flag makes that call return at
    // once, so the echo doesn't reset and reparse the curve just edited.
    sending_ = true;
    emit ValueChanged(keys_[currentChannel_], data_.toRecord().channelText(currentChannel_));
    UpdateSlidersFromValues();
    sending_ = false;
}

// For operations that aren't limited to the picked channel: reset, load and eyedropper. The flag
// spans the whole loop, so no echo can overwrite a channel that is still waiting to be sent.
void ToneCurveControl::sendAllCurves()
{
    sending_ = true;
    for (int c = 0; c < 4; ++c)
        emit ValueChanged(keys_[c], data_.toRecord().channelText(c));
    sending_ = false;
}

void ToneCurveControl::sliderChanged(int key, QVariant value)
{
    int const c = currentChannel_;
    // The slider's percent becomes the fraction data_ holds: 25 gives 0.25.
    float const f = value.toFloat() / 100.0f;
    switch (key)
    {
    // setSliders takes midtones first, then contrast, shadows and highlights, which is not the
    // order of the slider keys. Each case replaces one value and passes the other three back
    // unchanged.
    case 0: data_.setSliders(c, data_.midtones[c], f, data_.shadows[c], data_.highlights[c]); break;
    case 1: data_.setSliders(c, data_.midtones[c], data_.contrast[c], f, data_.highlights[c]); break;
    case 2: data_.setSliders(c, f, data_.contrast[c], data_.shadows[c], data_.highlights[c]); break;
    case 3: data_.setSliders(c, data_.midtones[c], data_.contrast[c], data_.shadows[c], f); break;
    default: break;
    }
    canvas_->update();
    sendNewCurve();
}

void ToneCurveControl::Reset()
{
    // Here -1 stands for all channels, where SetValueWithKey passes a single one.
    data_.reset(-1);
    sendAllCurves();
    canvas_->update();
    canvas_->updateDeleteContext();
    UpdateSlidersFromValues();
    SendUndoStep(tr("Tone Curve Reset"));
}

void ToneCurveControl::setColor(int level, QRgb rgb)
{
    BFColor const colour(BFColor::RGB, qRed(rgb), qGreen(rgb), qBlue(rgb));
    if (level == -1)
        data_.setBlackPoint(colour, gray_);
    else if (level == 0)
        data_.setGrayPoint(colour);
    else if (level == 1)
        data_.setWhitePoint(colour, gray_);
    else
        return;
    sendAllCurves();
    canvas_->update();
    SendUndoStep(tr("Tone Curve Set Color"));
}

void ToneCurveControl::onChangeShowOriginal(bool showOriginal)
{
    emit ChangeShowOriginal(showOriginal);
}

void ToneCurveControl::showCritical(const QString& text)
{
    LvMessageBox::critical(nullptr, tr("Lumivane"), text, LvMessageBox::Ok);
}

void ToneCurveControl::Save()
{
    QString const path = QFileDialog::getSaveFileName(nullptr, tr("Save As"), QStringLiteral("curve.f1c"),
                                                      tr("Curve ") + QStringLiteral("(*.f1c)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // The path is empty when the dialog was cancelled.
    if (!path.isEmpty())
        saveToFile(path);
}

bool ToneCurveControl::saveToFile(QString path)
{
    // The test is case-sensitive: "warm" becomes "warm.f1c", and "warm.F1C" becomes
    // "warm.F1C.f1c".
    if (!path.endsWith(QLatin1String(".f1c")))
        path += QLatin1String(".f1c");
    QString error;
    if (ToneCurveFile::write(path, data_.toRecord(), &error))
        return true;
    showCritical(tr("The file could not be written: %1").arg(error));
    return false;
}

void ToneCurveControl::Load()
{
    QString const path = QFileDialog::getOpenFileName(nullptr, tr("Open"), QString(),
                                                      tr("Curve ") + QStringLiteral("(*.f1c)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        loadFromFile(path);
}

// Parses into a local record first, so a file that can't be opened or read as a curve leaves the
// current one untouched. Returns false after showing the message.
bool ToneCurveControl::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        showCritical(tr("The file could not be opened"));
        return false;
    }
    ToneCurveRecord record;
    // The size test comes first, so an oversized file is refused without being read. The read has
    // its own limit too, which bounds the memory whatever size() reports.
    if (file.size() > ToneCurveFile::kMaxBytes || !ToneCurveFile::fromXml(file.read(ToneCurveFile::kMaxBytes + 1), record))
    {
        showCritical(tr("Error while parsing XML"));
        return false;
    }
    data_.reset(-1);
    data_.fromRecord(record, -1);
    canvas_->update();
    canvas_->updateDeleteContext();
    UpdateSlidersFromValues();
    // The file replaces every channel, so all four are reported, followed by a single undo step.
    sendAllCurves();
    SendUndoStep(tr("Tone curve"));
    return true;
}

// Exactly one of curveBlock_ and popOutDialog_ is set once the constructor is done: the block is
// either docked here or held by the dialog. The tests make a repeated request do nothing.
void ToneCurveControl::popOut(bool checked)
{
    if (checked && !popOutDialog_ && curveBlock_)
    {
        popOutDialog_ = new ToneCurveDialog(curveBlock_, this);
        connect(popOutDialog_, &QDialog::finished, this, &ToneCurveControl::popOutFinished);
        // Null while the dialog holds the block; contextMenuEvent and the test above depend on it.
        curveBlock_ = nullptr;
        popOutDialog_->show();
    }
    else if (!checked && popOutDialog_)
        popOutDialog_->accept();
}

void ToneCurveControl::popOutFinished()
{
    if (!popOutDialog_)
        return;
    // Taken out before the dialog is deleted, or the block would be destroyed along with it.
    curveBlock_ = popOutDialog_->takeEditor();
    curveHolder_->addWidget(curveBlock_);
    // Deleted later, not now, because this slot runs from the dialog's own finished signal.
    popOutDialog_->deleteLater();
    popOutDialog_ = nullptr;
    // Needed when the dialog was closed by itself and not with the button, which would otherwise
    // stay checked.
    expandButton_->setChecked(false);
}
