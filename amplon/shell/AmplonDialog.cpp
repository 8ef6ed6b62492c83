/*
 * Builds the enlargement window and keeps the fields on screen, the parameters of the shared
 * GeneralFilter and the parameters the host adapter stores per image in step. Edits lead to
 * showResult, which writes the size fields into the GeneralFilter and refreshes report and
 * preview; StepAdded then copies the parameters to the other selected images. Choosing an image
 * runs makeCurrent, then imageReady when a file must be read first, then showImage. The flags
 * updating and copyingToControls mark values set by code, so that they are not taken for the
 * user's.
 */
#include "AmplonDialog.h"

#include <QTabWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSettings>
#include <QSpinBox>
#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "AmplonComboNoWheel.h"
#include "AmplonDoubleValidator.h"
#include "AmplonModeSwitchView.h"
#include "AmplonPreferencesDialog.h"
#include "AmplonOutputSharpenView.h"
#include "AmplonResizeReportView.h"
#include "CropFixUp.h"
#include "CropPreview.h"
#include "PreviewPane.h"
#include "GeneralFilter.h"
#include "ImageFocusPoint.h"
#include "InPreviewCropRectangle.h"
#include "MultipleThumbnailsWidget.h"
#include "EnlargementGeometry.h"
#include "IHostAdapter.h"
#include "Image.h"
#include "ParameterKeys.h"
#include "PasteToImage.h"
#include "RgbPicture.h"
#include "ParameterReaders.h"
#include "SettingsTreeWidget.h"
#include "LowPriorityAbort.h"
#include "ShellMessages.h"
#include "ImageSize.h"
#include "SizeLineEdit.h"
#include "StandaloneHostAdapter.h"
#include "ToFlickrDialog.h"
#include "ZoomLineEdit.h"

namespace amplon {

namespace {

// The file at most side pixels a side, upright; null when it does not read
// (its own load says why, when it is shown or rendered).
QImage ThumbnailOf(QString const& path, int side, AbortTester& abort)
{
    // The window closed while this waited for the pool: nothing to show.
    if (abort.AbortRequested())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize const full = reader.size();
    // A format that cannot tell its size before decoding skips the scaling and is read at full
    // size.
    if (full.isValid() && !full.isEmpty())
    {
        QSize scaled = full.scaled(QSize(side, side), Qt::KeepAspectRatio);
        // The reader scales while decoding; an exact reduction is done by
        // Qt after.
        reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? scaled.transposed()
                                                                                                  : scaled);
    }
    QImage image = reader.read();
    // Decoding can take long, so the abort is asked again after it and a closed window costs no
    // conversion.
    if (image.isNull() || abort.AbortRequested())
        return QImage();
    return image.convertToFormat(QImage::Format_RGB888);
}

// Null without a GeneralFilter or while that has no adapter, so callers must test the answer.
IHostAdapter* Adapter()
{
    GeneralFilter* general = GeneralFilter::instance();
    return general ? general->adapter : nullptr;
}

} // namespace

AmplonDialog::AmplonDialog(QWidget* parent) : FilterWindow(parent)
{
    setObjectName(QStringLiteral("AmplonDialog"));
    // A finished pyramid does not reload the images here.
    if (IHostAdapter* adapter = Adapter())
    {
        disconnect(adapter, &IHostAdapter::ImagePyramidDone, this, &FilterWindow::ForceReloadOfImages);
        // OK is off while the host's render runs.
        connect(adapter, &IHostAdapter::renderRunningChanged, this, [this](bool running) {
            // Remembered as well as applied: updateImagesFromHost sets OK again from this flag
            // when the list changes during a render.
            renderRunning = running;
            okButton->setEnabled(!running && imageList->count() > 0);
        });
    }
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.beginGroup(general->filter->FilterName());
        // Written whenever the window is made, so a stored true does not last.
        settings.setValue(QStringLiteral("Use Progressive Preview"), false);
    }

    auto* central = new QWidget(this);
    auto* rows = new QVBoxLayout(central);
    auto* columns = new QHBoxLayout;
    rows->addLayout(columns, 1);
    auto* settingsPane = new QVBoxLayout;
    factorySettings = new SettingsTreeWidget(SettingsTreeWidget::Factory, false);
    factorySettings->setObjectName(QStringLiteral("factorySettings"));
    userSettings = new SettingsTreeWidget(SettingsTreeWidget::User, true);
    userSettings->setObjectName(QStringLiteral("userSettings"));
    saveSettingButton = new QPushButton(tr("&Save Setting..."), central);
    saveSettingButton->setObjectName(QStringLiteral("saveSettingButton"));
    saveSettingButton->setToolTip(tr("Save the current setting among your own"));
    // Labelled with mnemonics: Alt+B and Alt+Y reach the lists.
    auto* factoryLabel = new QLabel(tr("&Built-in settings"), central);
    factoryLabel->setBuddy(factorySettings);
    auto* userLabel = new QLabel(tr("&Your settings"), central);
    userLabel->setBuddy(userSettings);
    settingsPane->addWidget(factoryLabel);
    settingsPane->addWidget(factorySettings, 1);
    settingsPane->addWidget(userLabel);
    settingsPane->addWidget(userSettings, 1);
    settingsPane->addWidget(saveSettingButton);
    // Set below the lists once the preview pane is made.
    QVBoxLayout* navigatorPlace = settingsPane;
    columns->addLayout(settingsPane, 2);
    cropPreview = new CropPreview(central);
    cropPreview->setObjectName(QStringLiteral("cropPreview"));
    // Without a factory there is no preview pane and the crop view fills the column alone, so code
    // elsewhere has to test previewPane before using it.
    if (PreviewPane::factory())
    {
        // The enlargement as it will be, beside the crop on the original.
        previewPane = PreviewPane::factory()(central);
        auto* views = new QTabWidget(central);
        previewTabs = views;
        views->setObjectName(QStringLiteral("previewTabs"));
        views->addTab(previewPane->widget(), tr("Preview"));
        views->addTab(cropPreview, tr("Crop"));
        columns->addWidget(views, 4);
        connect(this, &FilterWindow::StepAdded, this, [this] { previewPane->parametersChanged(); });
        if (QWidget* navigator = previewPane->navigatorWidget())
            navigatorPlace->addWidget(navigator);
    }
    else
        columns->addWidget(cropPreview, 4);
    // The controls scroll on a short screen; OK and Cancel below them stay
    // in sight.
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controls"));
    auto* layout = new QVBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* controlsScroll = new QScrollArea(central);
    controlsScroll->setObjectName(QStringLiteral("controlsScroll"));
    controlsScroll->setWidgetResizable(true);
    controlsScroll->setFrameShape(QFrame::NoFrame);
    controlsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controlsScroll->setWidget(controls);
    columns->addWidget(controlsScroll, 3);
    imageList = new MultipleThumbnailsWidget(central, 50);
    imageList->setObjectName(QStringLiteral("imageList"));
    imageList->setFixedHeight(96);
    // Every change reaches every selected image; all are selected when they
    // arrive, and a click narrows the batch to one.
    imageList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(new QLabel(tr("Images"), central));
    layout->addWidget(imageList);
    connect(imageList, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this, [this] {
        // The cached pictures were made for the old item size. With the cache empty,
        // renderNextThumbnail no longer skips their ids.
        thumbnails.clear();
        imageList->queueAll();
        renderNextThumbnail();
    });

    auto* sizeGroup = new QGroupBox(tr("Output size"), central);
    auto* sizeForm = new QFormLayout(sizeGroup);
    modeSwitch = new AmplonModeSwitchView;
    modeSwitch->setObjectName(QStringLiteral("modeSwitch"));
    sizeForm->addRow(modeSwitch);
    unitBox = new QComboBox(sizeGroup);
    unitBox->setObjectName(QStringLiteral("unitBox"));
    unitBox->addItem(tr("Percent"), int(SizeChoice::Percent));
    unitBox->addItem(tr("Pixels"), int(SizeChoice::Pixels));
    unitBox->addItem(tr("Inches"), int(SizeChoice::Inches));
    unitBox->addItem(tr("Centimetres"), int(SizeChoice::Centimetres));
    unitBox->addItem(tr("Millimetres"), int(SizeChoice::Millimetres));
    unitBox->addItem(tr("Points"), int(SizeChoice::Points));
    unitBox->addItem(tr("Picas"), int(SizeChoice::Picas));
    widthBox = new QDoubleSpinBox(sizeGroup);
    widthBox->setObjectName(QStringLiteral("widthBox"));
    heightBox = new QDoubleSpinBox(sizeGroup);
    heightBox->setObjectName(QStringLiteral("heightBox"));
    for (QDoubleSpinBox* box : {widthBox, heightBox})
    {
        // A point for decimals whatever the desktop's language, as in the
        // settings files.
        box->setLocale(QLocale::c());
        // The lower bound is only a start: showUnit sets it again for each unit, together with the
        // decimals. The upper bound stays the same in all units.
        box->setRange(1.0, 300000.0);
        box->setDecimals(1);
        box->setValue(200.0);
        // Without keyboard tracking valueChanged waits until typing ends, so 250 does not pass
        // through sideEdited as 2 and 25 first.
        box->setKeyboardTracking(false);
    }
    linkBox = new QCheckBox(tr("Keep the proportions"), sizeGroup);
    linkBox->setObjectName(QStringLiteral("linkBox"));
    linkBox->setChecked(true);
    resultLabel = new QLabel(sizeGroup);
    resultLabel->setObjectName(QStringLiteral("resultLabel"));
    sizeForm->addRow(tr("Unit:"), unitBox);
    sizeForm->addRow(tr("Width:"), widthBox);
    sizeForm->addRow(tr("Height:"), heightBox);
    swapButton = new QPushButton(tr("Swap"), sizeGroup);
    swapButton->setObjectName(QStringLiteral("swapButton"));
    swapButton->setToolTip(tr("Exchange the image width and height (only without kept proportions)"));
    resetButton = new QPushButton(tr("Reset"), sizeGroup);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    resetButton->setToolTip(tr("Reset the image width and height to their original values"));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(linkBox);
    linkRow->addStretch(1);
    linkRow->addWidget(swapButton);
    linkRow->addWidget(resetButton);
    sizeForm->addRow(QString(), linkRow);
    resolutionPresets = new AmplonComboNoWheel(sizeGroup);
    resolutionPresets->setObjectName(QStringLiteral("resolutionPresets"));
    resolutionField = new SizeLineEdit(resolutionPresets);
    resolutionField->setObjectName(QStringLiteral("resolutionField"));
    resolutionField->setAlignment(Qt::AlignRight);
    resolutionField->setMaxLength(7);
    resolutionPresets->setEditable(true);
    resolutionPresets->setLineEdit(resolutionField);
    // Keeps typed resolutions out of the menu, whose entries fillResolutionPresets replaces
    // whenever the unit changes.
    resolutionPresets->setInsertPolicy(QComboBox::NoInsert);
    resolutionPresets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    resolutionPresets->setMinimumContentsLength(6);
    resolutionPresets->setValidator(new AmplonDoubleValidator(1.0, 4800.0, 2, resolutionPresets));
    resolutionPresets->setToolTip(tr("Type to set a new resolution or choose one from the menu"));
    resolutionUnitBox = new ComboBox(sizeGroup);
    resolutionUnitBox->setObjectName(QStringLiteral("resolutionUnitBox"));
    resolutionUnitBox->addItems({tr("pixels/in"), tr("pixels/cm")});
    resolutionUnitBox->setToolTip(tr("The unit used to measure the image resolution"));
    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(resolutionPresets);
    resolutionRow->addWidget(resolutionUnitBox);
    resolutionRow->addStretch(1);
    sizeForm->addRow(tr("Resolution:"), resolutionRow);
    // Called only now because it reads the unit box to choose its list and the field to keep its
    // text.
    fillResolutionPresets();
    sizeForm->addRow(tr("Result:"), resultLabel);
    report = new AmplonResizeReportView;
    report->setObjectName(QStringLiteral("report"));
    sizeForm->addRow(report);
    layout->addWidget(sizeGroup);

    auto* sharpenGroup = new QGroupBox(tr("Sharpening For Output Medium"), central);
    auto* sharpenLayout = new QVBoxLayout(sharpenGroup);
    sharpenView = new AmplonOutputSharpenView;
    sharpenView->setObjectName(QStringLiteral("sharpenView"));
    sharpenLayout->addWidget(sharpenView);
    layout->addWidget(sharpenGroup);

    auto* saveGroup = new QGroupBox(tr("Saving"), central);
    auto* saveForm = new QFormLayout(saveGroup);
    suffixButton = new QRadioButton(tr("Beside the original, with the name ending"), saveGroup);
    suffixButton->setObjectName(QStringLiteral("suffixButton"));
    suffixButton->setChecked(true);
    suffixEdit = new QLineEdit(SaveOptions().nameSuffix, saveGroup);
    // Measured in the field's own font, so that the sample text fits at any font size.
    suffixEdit->setMinimumWidth(suffixEdit->fontMetrics().horizontalAdvance(QStringLiteral("_enlarged_")) + 12);
    suffixEdit->setObjectName(QStringLiteral("suffixEdit"));
    // Both radio buttons have saveGroup as parent, which makes Qt treat them as exclusive;
    // saveOptions therefore asks only this one.
    replaceButton = new QRadioButton(tr("Replace the original"), saveGroup);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    qualityBox = new QSpinBox(saveGroup);
    qualityBox->setObjectName(QStringLiteral("qualityBox"));
    qualityBox->setRange(1, 100);
    qualityBox->setValue(SaveOptions().jpegQuality);
    saveForm->addRow(suffixButton, suffixEdit);
    saveForm->addRow(replaceButton);
    saveForm->addRow(tr("JPEG quality:"), qualityBox);
    layout->addWidget(saveGroup);
    // As wide as the controls need, with room for the scroll bar.
    controlsScroll->setMinimumWidth(controls->minimumSizeHint().width() +
                                    controlsScroll->verticalScrollBar()->sizeHint().width());

    auto* buttons = new QDialogButtonBox(central);
    okButton = buttons->addButton(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    okButton->setText(tr("&OK"));
    cancelButton->setText(tr("&Cancel"));
    okButton->setDefault(true);
    rows->addWidget(buttons);
    setCentralWidget(central);
    resize(1100, 640);
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        factorySettings->setModeName(general->filter->FilterName());
        userSettings->setModeName(general->filter->FilterName());
        // Connected only now that the lists, size fields, mode switch, sharpening view and report
        // exist, since OnNewSettingLoaded writes to them.
        connect(general, &GeneralFilter::newSettingLoaded, this, &AmplonDialog::OnNewSettingLoaded);
    }
    connect(saveSettingButton, &QPushButton::clicked, this, &AmplonDialog::SaveCurrentSettings);
    addZoomControls();
    addUploadButton();
    // One undo step per finished change: a setting picked, an edge let go,
    // a mode, a size typed.
    for (SettingsTreeWidget* list : {factorySettings, userSettings})
        connect(list, &SettingsTreeWidget::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    // Qt calls slots in the order they were connected, so the modified mark is set before the undo
    // step is recorded. The pairs below keep the same order.
    connect(modeSwitch, &AmplonModeSwitchView::AddUndoStep, this, &AmplonDialog::markModified);
    connect(modeSwitch, &AmplonModeSwitchView::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    connect(sharpenView, &AmplonOutputSharpenView::AddUndoStep, this, &AmplonDialog::markModified);
    // The view's values go straight into the parameters, except those that showSharpeningFrom is
    // pushing into the view at that moment.
    connect(sharpenView, &AmplonOutputSharpenView::ValueChanged, this, [this](int key, QVariant const& value) {
        if (GeneralFilter* general = GeneralFilter::instance(); general && !copyingToControls)
            general->parameters.insert(key, value);
    });
    connect(sharpenView, &AmplonOutputSharpenView::AddUndoStep, this, [this] {
        if (!copyingToControls)
            AddStepToUndoStack();
    });
    for (QDoubleSpinBox* box : {widthBox, heightBox})
    {
        connect(box, &QDoubleSpinBox::editingFinished, this, [this] {
            // These two run first: showResult writes the size from the fields into the parameters,
            // and the comparison below would otherwise still see the old width.
            fitCropToOutput();
            showResult();
            // Only a size that changed is an edit.
            if (GeneralFilter const* general = GeneralFilter::instance();
                general && undoSize() > 0 && general->parameters.value(keys::Width) != undoEntryShown().value(keys::Width))
                markModified();
        });
        connect(box, &QDoubleSpinBox::editingFinished, this, &FilterWindow::AddStepToUndoStack);
    }
    // activated and clicked come only from the user, unlike currentIndexChanged and toggled, so a
    // unit set by showSizeFrom adds no undo step.
    connect(unitBox, QOverload<int>::of(&QComboBox::activated), this, [this] { AddStepToUndoStack(); });
    connect(linkBox, &QCheckBox::clicked, this, &AmplonDialog::markModified);
    connect(linkBox, &QCheckBox::clicked, this, &FilterWindow::AddStepToUndoStack);
    // Finished edits reach the other selected images through this one connection, so the single
    // handlers need not copy anything.
    connect(this, &FilterWindow::StepAdded, this, &AmplonDialog::CopyParametersToSelection);
    // The report asks the switch for its mode through NeedMode and gets the answer through
    // ModeReport; ModeChanged tells it of later changes.
    connect(report, &AmplonResizeReportView::NeedMode, modeSwitch, &AmplonModeSwitchView::ModeRequested);
    connect(modeSwitch, &AmplonModeSwitchView::ModeReport, report, &AmplonResizeReportView::UpdateMode);
    connect(modeSwitch, &AmplonModeSwitchView::ModeChanged, report, &AmplonResizeReportView::UpdateMode);
    connect(modeSwitch, &AmplonModeSwitchView::ValueChanged, this,
            [this](int, QVariant const& value) { modeChanged(value.toInt()); });
    InPreviewCropRectangle* crop = cropPreview->cropItem();
    // ValueChanged stores an edge as it moves. AddUndoStep then runs its slots in the order
    // connected: the result is worked out, the setting is marked as modified and the undo step is
    // recorded last.
    connect(crop, &InPreviewCropRectangle::ValueChanged, this, &AmplonDialog::cropEdgeChanged);
    connect(crop, &InPreviewCropRectangle::AddUndoStep, this, &AmplonDialog::showResult);
    connect(crop, &InPreviewCropRectangle::AddUndoStep, this, &AmplonDialog::markModified);
    connect(crop, &InPreviewCropRectangle::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    connect(crop, &InPreviewCropRectangle::CropRectangleSizeChanged, report,
            &AmplonResizeReportView::UpdateAfterCropRectangleSizeChanged);
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        // The GeneralFilter already has parameters when the window opens, so the switch and the
        // sharpening view are brought into line with them here.
        modeSwitch->SetValueWithKey(keys::RetargetMethod, general->parameters.value(keys::RetargetMethod));
        showSharpeningFrom(general->parameters);
    }
    LoadLastSettings();
    // From the images to the size: Tab, Tab reaches the width.
    setTabOrder(imageList, unitBox);
    setTabOrder(unitBox, widthBox);
    setTabOrder(widthBox, heightBox);
    setTabOrder(heightBox, linkBox);
    imageList->setFocus();

    // Asks the running job to stop but does not wait for it; ThumbnailOf returns a null picture
    // when it sees the request.
    connect(this, &FilterWindow::mainWindowClosed, this, [this] {
        if (thumbnailRunning)
            thumbnailAbort->SetAbortRequested(true);
    });
    connect(okButton, &QPushButton::clicked, this, &AmplonDialog::onOK);
    connect(cancelButton, &QPushButton::clicked, this, &FilterWindow::onCancel);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &FilterWindow::onCancel);
    connect(imageList, &QListWidget::currentRowChanged, this, &AmplonDialog::makeCurrent);
    // Only the standalone adapter is asked to read files in the background; with any other,
    // makeCurrent shows the image at once and needs no such answer.
    if (auto* standalone = qobject_cast<StandaloneHostAdapter*>(Adapter()))
        connect(standalone, &StandaloneHostAdapter::currentImageReady, this, &AmplonDialog::imageReady);
    // These three signals also come when code sets a value, which is why unitChanged and
    // sideEdited return at once while updating is set.
    connect(unitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AmplonDialog::unitChanged);
    connect(widthBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &AmplonDialog::widthEdited);
    connect(heightBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &AmplonDialog::heightEdited);
    connect(linkBox, &QCheckBox::toggled, this, &AmplonDialog::showResult);
    // With the proportions kept a swap would be undone at once.
    connect(linkBox, &QCheckBox::toggled, swapButton, [this](bool linked) { swapButton->setEnabled(!linked); });
    swapButton->setEnabled(!linkBox->isChecked());
    connect(swapButton, &QPushButton::clicked, this, &AmplonDialog::swapSides);
    connect(resetButton, &QPushButton::clicked, this, &AmplonDialog::resetSides);
    // Applied when the edit is done, not at every digit: "240" never passes
    // through 2 pixels per inch.
    connect(resolutionField, &QLineEdit::editingFinished, this, &AmplonDialog::resolutionEdited);
    connect(resolutionPresets, QOverload<int>::of(&QComboBox::activated), this, &AmplonDialog::resolutionEdited);
    connect(resolutionUnitBox, &ComboBox::sanitizedCurrentIndexChanged, this, &AmplonDialog::resolutionUnitChanged);
    setTabOrder(linkBox, resolutionPresets);
    setTabOrder(resolutionPresets, resolutionUnitBox);
    showResolution();
    connect(suffixButton, &QRadioButton::toggled, suffixEdit, &QLineEdit::setEnabled);
    showUnit();
    showResult();
}

SizeChoice AmplonDialog::sizeChoice() const
{
    SizeChoice choice;
    // Taken from the item's data, not from its row, so the order of the entries in the box does
    // not matter.
    choice.unit = SizeChoice::Unit(unitBox->currentData().toInt());
    choice.width = widthBox->value();
    choice.height = heightBox->value();
    choice.linked = linkBox->isChecked();
    choice.widthLeads = widthLeads;
    // Always pixels per inch, whichever unit is shown; resolutionUnit only tells how the user sees
    // it, 1 for per centimetre and 0 for per inch.
    choice.resolution = resolutionPerInch;
    choice.resolutionUnit = resolutionUnitBox->currentIndex() == 1 ? 1 : 0;
    return choice;
}

SaveOptions AmplonDialog::saveOptions() const
{
    SaveOptions options;
    options.replaceOriginal = replaceButton->isChecked();
    options.nameSuffix = suffixEdit->text();
    options.jpegQuality = qualityBox->value();
    return options;
}

// Both checks leave before anything is stored, so a refused OK changes nothing. The base class
// comes last, so that whatever it starts finds the size, the save options and the parameters in
// the GeneralFilter.
void AmplonDialog::onOK()
{
    SaveOptions const options = saveOptions();
    if (!options.replaceOriginal && options.nameSuffix.isEmpty())
    {
        ShellMessages::warning(this, tr("Give the name ending of the enlarged files, or choose to replace the originals."));
        return;
    }
    if (options.replaceOriginal &&
        !ShellMessages::question(this, tr("The enlarged images will replace the original files, which cannot be "
                                          "restored afterwards. Replace them?")))
        return;
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        general->sizeChoice = sizeChoice();
        general->saveOptions = options;
        general->parameters = parametersForImage();
    }
    FilterWindow::onOK();
}

void AmplonDialog::filesAdded(QList<int>)
{
    // The ids of the new files are not needed, since the list is rebuilt from the adapter as a
    // whole.
    updateImagesFromHost();
}

void AmplonDialog::updateImagesFromHost()
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return;
    // Clearing and refilling the list can change the current row; while updating is set
    // makeCurrent ignores that, so no image is loaded on the way.
    updating = true;
    imageList->clear();
    for (int id : adapter->imageIDs())
    {
        QString const name = adapter->imageName(id);
        imageList->addImage(id, thumbnails.value(id), name.isEmpty() ? adapter->currentImageName() : QFileInfo(name).fileName(),
                            name);
    }
    // The image shown stays current when it is still in the batch.
    for (int row = 0; row < imageList->count(); ++row)
        if (imageList->fileIndexAt(row) == shownImage && shownImage == adapter->currentImageID())
            imageList->setCurrentRow(row);
    updating = false;
    // Updating is off again by now, so choosing the first row goes through makeCurrent like a
    // click and brings that image up.
    if (imageList->count() > 0 && imageList->currentRow() < 0)
        imageList->setCurrentRow(0);
    // Has to follow setCurrentRow, which narrows an extended selection to the one row.
    imageList->selectAll();
    okButton->setEnabled(!renderRunning && imageList->count() > 0);
    showResult();
    renderNextThumbnail();
}

// Keeps a chain going: one job at a time, and each finished job calls this method again until no
// id is pending. Only ThumbnailOf runs on the pool; the flag and the cache are touched on the
// window's thread alone and need no lock.
void AmplonDialog::renderNextThumbnail()
{
    auto* standalone = qobject_cast<StandaloneHostAdapter*>(Adapter());
    if (!standalone || thumbnailRunning)
        return;
    int id = imageList->takeNearestPending();
    // Ids whose picture is already cached are passed over, so a list rebuilt by
    // updateImagesFromHost does not decode its files again.
    while (id >= 0 && thumbnails.contains(id))
        id = imageList->takeNearestPending();
    if (id < 0)
        return;
    // One file at a time on the pool, nearest to the current image first;
    // the window only draws the result.
    thumbnailRunning = true;
    // Path and side are fetched here and copied into the job, so that the pool thread touches
    // neither the adapter nor a widget.
    QString const path = standalone->imageName(id);
    int const side = imageList->maximumItemSize();
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so that a job which ends at once is not missed. The window is
    // the context object, so the lambda does not run once the window is gone.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id] {
        QImage const thumbnail = watcher->result();
        // Deleted later, not at once, because this code is running inside the watcher's own
        // signal.
        watcher->deleteLater();
        thumbnailRunning = false;
        // A file that gave no picture stays out of the cache, and the chain goes on with the next
        // one.
        if (!thumbnail.isNull())
        {
            thumbnails.insert(id, thumbnail);
            imageList->updateImage(id, thumbnail);
        }
        renderNextThumbnail();
    });
    // The job holds the abort source: it may outlive the window.
    std::shared_ptr<LowPriorityAbort> const abort = thumbnailAbort;
    watcher->setFuture(QtConcurrent::run([path, side, abort] { return ThumbnailOf(path, side, *abort); }));
}

void AmplonDialog::makeCurrent(int row)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (updating || !adapter || !general || row < 0 || row >= imageList->count())
        return;
    int const id = imageList->item(row)->data(Qt::UserRole).toInt();
    // With another image on its way, choosing the shown one must go on. Say 3 is shown and 5 is
    // being read: if the adapter is still at 3, a click on 3 clears pendingImage, and the late
    // answer for 5 is then dropped by imageReady.
    if (id == shownImage && pendingImage < 0)
        return;
    // A file is read on the pool; the window shows the image left until the
    // one asked for is there.
    auto* standalone = qobject_cast<StandaloneHostAdapter*>(adapter);
    if (standalone && adapter->currentImageID() != id)
    {
        // Set before the request, so that imageReady knows the answer even if it came during the
        // call.
        pendingImage = id;
        standalone->requestCurrentImage(id);
        return;
    }
    pendingImage = -1;
    showImage(id);
}

void AmplonDialog::imageReady(ImageID id, bool loaded)
{
    // Answers to overtaken requests are dropped: after clicks on 5 and then 7, only the answer for
    // 7 is shown.
    if (id != pendingImage)
        return;
    // Cleared before updateImagesFromHost, which may choose another row and so set pendingImage
    // anew; clearing it afterwards would lose that request.
    pendingImage = -1;
    if (!loaded)
    {
        updateImagesFromHost();
        // Nothing left to enlarge: say so before the program ends.
        if (IHostAdapter* adapter = Adapter(); adapter && adapter->imageIDs().isEmpty())
        {
            ShellMessages::warning(this, tr("None of the images could be read, so there is nothing to enlarge. "
                                            "Amplon 3 closes."));
            onCancel();
        }
        return;
    }
    showImage(id);
}

void AmplonDialog::showImage(int id)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (!adapter || !general)
        return;
    // The image left keeps its own parameters, edits made while the next
    // one was read among them; the next one shows its own, or the current
    // setting over its whole area.
    if (shownImage >= 0 && shownImage != id && adapter->imageIDs().contains(shownImage))
        adapter->setImageParameters(shownImage, parametersForImage());
    // Set before the setting is loaded, because CopyParametersToSelection, which runs on new
    // settings and on undo steps, leaves out the image named here.
    shownImage = id;
    ParameterMap const own = adapter->imageParameters(id);
    // An image seen for the first time starts from the current setting with
    // its own whole area and centre still to be measured.
    general->loadSetting(own.isEmpty() ? PasteToImage(general->parameters, ParameterMap()) : own);
    // The fields must hold this image's size before showResult runs below, since that writes the
    // fields back into the parameters.
    showSizeFrom(general->parameters);
    showPreviewOfCurrentImage();
    if (previewPane)
        previewPane->imageChanged();
    showResult();
    AddStepToUndoStack();
}

ParameterMap AmplonDialog::parametersForImage() const
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general)
        return ParameterMap();
    // Works on a copy: the GeneralFilter's parameters with the size fields applied to them.
    // Storing the answer is left to the caller.
    return sizeChoice().Applied(general->parameters, currentSize(), keptSize());
}

Vector2<int> AmplonDialog::keptSize() const
{
    GeneralFilter const* general = GeneralFilter::instance();
    Vector2<int> const whole = currentSize();
    if (!general || whole.x <= 0 || whole.y <= 0)
        return whole;
    // Sizes are reckoned from the part of the image that is kept: when a crop leaves the left half
    // of 4000 x 3000, the answer is 2000 x 3000.
    IntRect const kept = CroppedSourceArea(general->parameters, IntRect(0, 0, whole.x, whole.y), 0,
                                           Vector2<double>(0.5, 0.5));
    return kept.Size();
}

void AmplonDialog::showPreviewOfCurrentImage()
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    Vector2<int> const whole = currentSize();
    if (!adapter || !general || whole.x <= 0 || whole.y <= 0)
    {
        cropPreview->setImage(QImage());
        return;
    }
    // The longer side becomes at most 1024 and small images are not enlarged: 4000 x 3000 gives a
    // scale of 0.256 and a picture of 1024 x 768.
    double const scale = std::min(1.0, 1024.0 / std::max(whole.x, whole.y));
    // At least 1 pixel a side: 20000 x 8 at a scale of 0.0512 would otherwise round to a height of
    // 0.
    Vector2<int> const size(std::max(1, int(std::lround(whole.x * scale))), std::max(1, int(std::lround(whole.y * scale))));
    PixelOrganization const organization = adapter->inputPixelOrganization();
    Image<unsigned char> pixels(organization, IntRect(0, 0, size.x, size.y));
    // Any answer but 0 means that the pixels were not read; the view is then emptied instead of
    // keeping the picture of another image.
    if (adapter->readScaledInputPixelsFromPyramid(pixels, size, true) != 0)
    {
        cropPreview->setImage(QImage());
        return;
    }
    QImage const picture = RgbPicture(pixels, organization);
    // The centre of interest is measured once per image and kept with it.
    if (parameterAsDouble(general->parameters, keys::SmartCropCenterX) < -1e-6 ||
        parameterAsDouble(general->parameters, keys::SmartCropCenterY) < -1e-6)
    {
        // A negative coordinate stands for a centre not measured yet, and the small margin lets a
        // 0 with a rounding error count as measured. The reduced picture will do, because the
        // centre is kept as fractions of the image.
        Vector2<double> const centre = ImageFocusPoint(pixels);
        general->parameters.insert(keys::SmartCropCenterX, centre.x);
        general->parameters.insert(keys::SmartCropCenterY, centre.y);
    }
    InPreviewCropRectangle* crop = cropPreview->cropItem();
    // Put back to its starting value before the keys are set one by one, so that the edges of the
    // last image have no part in it.
    crop->setCropRect(InPreviewCropRectangle::Fractions());
    for (int key : crop->GetParameterKeys())
        crop->SetValueWithKey(key, general->parameters.value(key));
    cropPreview->setImage(picture, scale);
    cropPreview->cropItem()->setVisible(parameterAsInt(general->parameters, keys::RetargetMethod) == keys::RetargetCrop);
}

void AmplonDialog::cropEdgeChanged(int key, QVariant const& value)
{
    // Only stores the edge. The result, the modified mark and the undo step wait until the edge is
    // let go.
    if (GeneralFilter* general = GeneralFilter::instance())
        general->parameters.insert(key, value);
}

void AmplonDialog::modeChanged(int mode)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return;
    // Stored before showResult, whose kept size is worked out from the parameters and so from this
    // mode.
    general->parameters.insert(keys::RetargetMethod, mode);
    cropPreview->cropItem()->setVisible(mode == keys::RetargetCrop && currentSize().x > 0);
    showResult();
}

void AmplonDialog::OnNewSettingLoaded()
{
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        // A setting counts as unmodified when it arrives, whatever mark it was saved with;
        // markModified sets the mark on the first edit.
        general->parameters.insert(keys::SettingModified, false);
        showSizeFrom(general->parameters);
        modeSwitch->SetValueWithKey(keys::RetargetMethod, general->parameters.value(keys::RetargetMethod));
        showSharpeningFrom(general->parameters);
        // A setting of fixed pixels brings its own proportions to the crop.
        SizeChoice const choice = sizeChoice();
        if (choice.unit == SizeChoice::Pixels && !choice.linked)
        {
            // FixUpCropRectangle is handed only the parameters and a centre, so the size in the
            // fields has to be written into them first.
            general->parameters = parametersForImage();
            FixUpCropRectangle(general->parameters, cropCentre());
        }
        // The crop item takes its edges only after the fix-up above, so that it shows the
        // corrected rectangle.
        InPreviewCropRectangle* crop = cropPreview->cropItem();
        for (int key : crop->GetParameterKeys())
            crop->SetValueWithKey(key, general->parameters.value(key));
        crop->setVisible(parameterAsInt(general->parameters, keys::RetargetMethod) == keys::RetargetCrop &&
                         currentSize().x > 0);
    }
    showResult();
    UpdateWindowTitle();
    // Comes after showResult, which has put the size of the fields into the parameters by now, so
    // the selected images receive that too.
    CopyParametersToSelection();
}

AmplonDialog::~AmplonDialog()
{
    // The pane outlives this body; its reports must not reach the fields.
    if (previewPane)
        previewPane->zoomChanged = nullptr;
}

void AmplonDialog::markModified()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || copyingToControls)
        return;
    // Only the first edit after a setting was loaded sets the mark and clears both lists; later
    // ones just bring the title up to date.
    if (!general->parameters.value(keys::SettingModified, false).toBool())
    {
        general->parameters.insert(keys::SettingModified, true);
        for (SettingsTreeWidget* list : {factorySettings, userSettings})
        {
            // Blocked so that taking the highlight away is not reported as the choice of another
            // setting.
            QSignalBlocker const blocker(list);
            list->setCurrentItem(nullptr);
            list->clearSelection();
        }
    }
    UpdateWindowTitle();
}

void AmplonDialog::showSizeFrom(ParameterMap const& parameters)
{
    // A setting's resolution, at least 1 pixel per inch; a setting without
    // one keeps the resolution shown.
    if (parameters.contains(keys::ResizedResolution))
    {
        resolutionPerInch = std::max(1.0, parameterAsDouble(parameters, keys::ResizedResolution));
        showResolution();
    }
    // A setting's size: percent as such, anything else as the pixels it
    // stands for, shown in its unit; a size never set ("-1") leaves the
    // fields alone.
    int unit = parameterAsInt(parameters, keys::ResizeUnit);
    if (unit < SizeChoice::Pixels || unit > SizeChoice::Picas)
        unit = SizeChoice::Pixels;
    double w = unit == 1 ? parameterAsDouble(parameters, keys::WidthPercentage) : parameterAsDouble(parameters, keys::Width);
    double h = unit == 1 ? parameterAsDouble(parameters, keys::HeightPercentage) : parameterAsDouble(parameters, keys::Height);
    // The negated tests also catch NaN. Unit and fields then stay as they are, though the
    // resolution above may already have been taken over.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    if (ImageSize::IsPhysical(unit))
    {
        // The stored size is in pixels: 3000 pixels at 300 per inch show as 10 inches. This is why
        // the resolution is read before the size. The 0.0 fills the place of the image's side,
        // which only a percentage would need.
        w = ImageSize(SizeChoice::Pixels, 0, 0.0, w, resolutionPerInch).ValueIn(unit);
        h = ImageSize(SizeChoice::Pixels, 0, 0.0, h, resolutionPerInch).ValueIn(unit);
    }
    // Keeps sideEdited out while both fields are filled; with linked proportions, setting one
    // would otherwise overwrite the other.
    updating = true;
    widthLeads = parameters.value(keys::WidthLastTouched, true).toBool();
    shownUnit = SizeChoice::Unit(unit);
    unitBox->setCurrentIndex(unitBox->findData(int(shownUnit)));
    // Must come before the values: it sets decimals and minimum for the unit, and with those of
    // pixels a width of 0.5 inches would be raised to 1.0.
    showUnit();
    widthBox->setValue(w);
    heightBox->setValue(h);
    updating = false;
}

void AmplonDialog::fillResolutionPresets()
{
    QSignalBlocker const blocker(resolutionPresets);
    // Clearing and refilling an editable box changes its text too, so what the field held is kept
    // here and put back at the end, when no entry counts as chosen.
    QString const text = resolutionField->text();
    resolutionPresets->clear();
    if (resolutionUnitBox->currentIndex() == 1)
        resolutionPresets->addItems({QStringLiteral("28"), QStringLiteral("38"), QStringLiteral("59"),
                                     QStringLiteral("100"), QStringLiteral("118")});
    else
        resolutionPresets->addItems({QStringLiteral("72"), QStringLiteral("100"), QStringLiteral("240"),
                                     QStringLiteral("250"), QStringLiteral("300"), QStringLiteral("360")});
    resolutionPresets->setCurrentIndex(-1);
    resolutionField->setText(text);
}

void AmplonDialog::showResolution()
{
    // Only the text is rounded, while resolutionPerInch keeps its full precision, so switching the
    // unit back and forth loses nothing.
    double const shown = resolutionUnitBox->currentIndex() == 1 ? resolutionPerInch / 2.54 : resolutionPerInch;
    // At most one decimal, in the C locale: 300 per inch shows 118.1 per cm.
    double const rounded = std::round(shown * 10.0) / 10.0;
    // Kept so that resolutionEdited can tell a field that was only visited from one that was
    // changed. Whole numbers show no decimal: 240 and not 240.0.
    shownResolution = QLocale::c().toString(rounded, 'f', rounded == std::floor(rounded) ? 0 : 1);
    resolutionField->setText(shownResolution);
}

void AmplonDialog::resolutionUnitChanged(int)
{
    fillResolutionPresets();
    showResolution();
}

void AmplonDialog::resolutionEdited()
{
    QString const text = resolutionField->text().trimmed();
    // editingFinished also comes when the field only loses the focus. Reading the rounded text
    // back would then shift the value: 118.1 per centimetre is 299.97 per inch, not the 300 it was
    // made from.
    if (text == shownResolution)
        return;
    bool ok = false;
    double const typed = QLocale::c().toDouble(text, &ok);
    if (!ok)
    {
        // Nothing usable typed: the resolution stays.
        showResolution();
        return;
    }
    // The value is held per inch from here on: 100 typed per centimetre becomes 254. Anything
    // lower than 1 per inch is raised to 1.
    double const perInch = std::max(1.0, ImageSize::ResolutionToPerInch(resolutionUnitBox->currentIndex() == 1 ? 1 : 0, typed));
    // A difference of up to 0.001 in the unit shown counts as none, so typing 300.0 over 300 only
    // tidies the text and adds no undo step.
    if (std::abs(perInch - resolutionPerInch) <= 0.001 * (resolutionUnitBox->currentIndex() == 1 ? 2.54 : 1.0))
    {
        showResolution();
        return;
    }
    // The fields hold the size in their unit: a physical size stays, and so
    // its pixels follow the resolution; pixels and percent keep theirs.
    resolutionPerInch = perInch;
    showResolution();
    sizeEdited();
}

void AmplonDialog::showSharpeningFrom(ParameterMap const& parameters)
{
    // Pushed in the keys' order, amount, type, radius, so that a stored
    // radius comes after the type's own; what the view reports meanwhile is
    // not the user's.
    copyingToControls = true;
    for (int key : {keys::OutputSharpeningAmount, keys::OutputSharpeningMethod, keys::OutputSharpeningRadius})
        if (parameters.contains(key))
            sharpenView->SetValueWithKey(key, parameters.value(key));
    copyingToControls = false;
}

void AmplonDialog::addZoomControls()
{
    auto* bar = findChild<QToolBar*>(QStringLiteral("toolBar"));
    // Without a tool bar no zoom controls are made, and zoomBox and zoomField are not set here.
    if (!bar)
        return;
    QAction* fitAction = new QAction(tr("Fit"), this);
    fitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    fitAction->setToolTip(tr("Shrink the image to fit in the preview window"));
    // The zoom field, Fit and 1:1 act on the view in sight: the enlargement
    // in the preview tab, the photograph under the crop otherwise.
    auto previewShown = [this] { return previewPane && previewTabs && previewTabs->currentIndex() == 0; };
    connect(fitAction, &QAction::triggered, this, [this, previewShown] {
        if (previewShown())
            previewPane->zoomFit();
        else
            cropPreview->ZoomFit();
    });
    QAction* oneToOne = new QAction(tr("1:1"), this);
    oneToOne->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    oneToOne->setToolTip(tr("Zoom to the actual pixels"));
    // This lambda and previewShown hold only the window's pointer and are copied into the
    // connections, so they may be used after this method has returned.
    auto zoomTo = [this, previewShown](double zoom) {
        if (previewShown())
            previewPane->setZoom(zoom);
        else
            cropPreview->setZoomLevel(zoom);
    };
    connect(oneToOne, &QAction::triggered, this, [zoomTo] { zoomTo(1.0); });
    zoomBox = new QComboBox(bar);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    zoomField = new ZoomLineEdit(zoomBox);
    zoomField->setAlignment(Qt::AlignRight);
    zoomField->setMaxLength(7);
    zoomBox->setEditable(true);
    zoomBox->setLineEdit(zoomField);
    zoomBox->setInsertPolicy(QComboBox::NoInsert);
    zoomBox->addItems({QStringLiteral("12.5%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%")});
    zoomBox->setMinimumWidth(90);
    zoomBox->setToolTip(tr("Type to set a new zoom level or choose one from the menu"));
    connect(zoomBox, QOverload<int>::of(&QComboBox::activated), zoomField, &ZoomLineEdit::textModified);
    connect(zoomField, &ZoomLineEdit::NewZoomLevel, this, zoomTo);
    // Each view reports its zoom only while it is in sight; otherwise a change in the hidden one
    // would overwrite the number of the view the user sees.
    connect(cropPreview, &CropPreview::CurrentZoomChanged, this, [this, previewShown](double zoom) {
        if (!previewShown())
            zoomField->newZoomValue(zoom);
    });
    if (previewPane)
    {
        // A plain callback, not a Qt signal, so nothing disconnects it by itself; the destructor
        // has to clear it.
        previewPane->zoomChanged = [this, previewShown](double zoom) {
            if (previewShown())
                zoomField->newZoomValue(zoom);
        };
        // Reports from the hidden view were dropped, so the field catches up with the view that
        // comes into sight.
        connect(previewTabs, &QTabWidget::currentChanged, this, [this, previewShown] {
            zoomField->newZoomValue(previewShown() ? previewPane->zoom() : cropPreview->zoom());
        });
    }
    QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
    // Inserting each before the same action leaves them in the order 1:1, Fit, zoom box, ahead of
    // what the bar held. On an empty bar first is null and they are appended.
    bar->insertAction(first, oneToOne);
    bar->insertAction(first, fitAction);
    bar->insertWidget(first, zoomBox);
    // Added to the window as well, so that the shortcuts do not depend on the tool bar being
    // visible.
    addAction(fitAction);
    addAction(oneToOne);
    zoomField->newZoomValue(previewShown() ? previewPane->zoom() : cropPreview->zoom());
}

void AmplonDialog::addUploadButton()
{
    auto* bar = findChild<QToolBar*>(QStringLiteral("toolBar"));
    IHostAdapter* adapter = Adapter();
    // The button exists only when the program runs on its own; inside a host uploadButton is not
    // made.
    if (!bar || !adapter || !adapter->isStandalone())
        return;
    uploadButton = new QToolButton(bar);
    uploadButton->setObjectName(QStringLiteral("uploadButton"));
    uploadButton->setText(tr("Upload"));
    uploadButton->setToolTip(tr("Upload the image to Flickr with the current setting applied"));
    // A click leaves the keyboard focus where it was.
    uploadButton->setFocusPolicy(Qt::NoFocus);
    connect(uploadButton, &QToolButton::clicked, this, &AmplonDialog::OnToFlickrClicked);
    // Just before the help button, the bar's last.
    QList<QAction*> const actions = bar->actions();
    bar->insertWidget(actions.isEmpty() ? nullptr : actions.last(), uploadButton);
}

void AmplonDialog::OnToFlickrClicked(bool)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return;
    // The selected images are uploaded, or the whole batch when none is selected.
    QList<int> images = imageList->selectedFileIndexes();
    if (images.isEmpty())
        images = adapter->imageIDs();
    // The image shown keeps the edits made to it, and the size chosen is
    // the one the renders apply, so that the upload has them.
    if (shownImage >= 0 && adapter->imageIDs().contains(shownImage))
        adapter->setImageParameters(shownImage, parametersForImage());
    if (GeneralFilter* general = GeneralFilter::instance())
        general->sizeChoice = sizeChoice();
    // Opens over the program's active window; this window is the parent only when none is active.
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    ToFlickrDialog dialog(over, images);
    dialog.exec();
}

void AmplonDialog::toolKey(int key)
{
    if (!previewPane)
        return;
    // H takes the hand and Z the zoom tool; any other key that gets here means the in-preview
    // tool, so the caller must pass on only keys meant for tools.
    previewPane->chooseTool(key == Qt::Key_H   ? PreviewPane::HandTool
                            : key == Qt::Key_Z ? PreviewPane::ZoomTool
                                               : PreviewPane::InPreviewTool);
}

void AmplonDialog::spaceHeld(bool held)
{
    if (previewPane)
        previewPane->lendHand(held);
}

PreferencesDialog* AmplonDialog::createPreferencesDialog()
{
    auto* dialog = new AmplonPreferencesDialog(this);
    // Filled from the stored settings before it is handed out, so the caller gets a dialog that is
    // ready to show.
    dialog->LoadSettings();
    return dialog;
}

// Changes the crop only in crop mode, with an image present and with pixels typed without kept
// proportions; in every other case the rectangle stays as it was drawn.
void AmplonDialog::fitCropToOutput()
{
    GeneralFilter* general = GeneralFilter::instance();
    Vector2<int> const whole = currentSize();
    if (!general || whole.x <= 0 || parameterAsInt(general->parameters, keys::RetargetMethod) != keys::RetargetCrop)
        return;
    // Only pixels typed without the image's proportions fix another aspect.
    SizeChoice const choice = sizeChoice();
    if (choice.unit != SizeChoice::Pixels || choice.linked)
        return;
    cropPreview->cropItem()->FitCropToOutputSize(int(std::lround(choice.width)), int(std::lround(choice.height)),
                                                 whole, cropCentre());
}

Vector2<double> AmplonDialog::cropCentre() const
{
    GeneralFilter const* general = GeneralFilter::instance();
    // The middle is used unless "Crop Mode" is 0, also its default, and both coordinates were
    // measured. The setting is read on every call, so a change to it counts from the next one on.
    if (!general || QSettings().value(QStringLiteral("FilterDialog/Crop Mode"), 0).toInt() != 0 ||
        parameterAsDouble(general->parameters, keys::SmartCropCenterX) < -1e-6 ||
        parameterAsDouble(general->parameters, keys::SmartCropCenterY) < -1e-6)
        return Vector2<double>(0.5, 0.5);
    return Vector2<double>(parameterAsDouble(general->parameters, keys::SmartCropCenterX),
                           parameterAsDouble(general->parameters, keys::SmartCropCenterY));
}

void AmplonDialog::CopyParametersToSelection()
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter const* general = GeneralFilter::instance();
    // While updating is set the list or the fields are half filled, and copying would spread that
    // state to other images.
    if (!adapter || !general || updating)
        return;
    ParameterMap const source = general->parameters;
    for (QListWidgetItem const* item : imageList->selectedItems())
    {
        int const id = item->data(Qt::UserRole).toInt();
        // The shown image is left out because its live parameters are those of the GeneralFilter;
        // showImage stores them for it when another image takes its place.
        if (id != shownImage)
            adapter->setImageParameters(id, PasteToImage(source, adapter->imageParameters(id)));
    }
}

void AmplonDialog::moveToPreviousSetting()
{
    // Steps through the built-in list, even when a setting of the user's own is the one chosen;
    // moveToNextSetting does the same.
    factorySettings->movetoPreviousSetting();
}

void AmplonDialog::moveToNextSetting()
{
    factorySettings->movetoNextSetting();
}

void AmplonDialog::SaveCurrentSettings()
{
    // onSaveCurrentSetting is handed nothing, so the size in the fields has to reach the
    // GeneralFilter before it is called.
    if (GeneralFilter* general = GeneralFilter::instance())
        general->parameters = parametersForImage();
    userSettings->onSaveCurrentSetting();
}

Vector2<int> AmplonDialog::currentSize() const
{
    IHostAdapter* adapter = Adapter();
    IntRect const area = adapter ? adapter->layerArea() : IntRect();
    // A size of 0 x 0 stands for no image; callers test for it before they divide by a side or
    // scale by it.
    return area.IsEmpty() ? Vector2<int>(0, 0) : area.Size();
}

void AmplonDialog::unitChanged()
{
    if (updating)
        return;
    // The same size in the other unit, for the current image.
    SizeChoice before = sizeChoice();
    // The box already names the new unit while the fields still hold numbers in the old one, which
    // shownUnit remembers. For 4000 x 3000 at 200 percent this gives 8000 x 6000 pixels, and in
    // inches at 300 per inch 26.667 x 20.
    before.unit = shownUnit;
    Vector2<int> const image = currentSize();
    shownUnit = SizeChoice::Unit(unitBox->currentData().toInt());
    // Comes after the old size was read, because it may round or raise the numbers in the fields,
    // and before the new one is set, which needs the new decimals.
    showUnit();
    if (image.x > 0 && image.y > 0)
    {
        Vector2<int> const out = before.For(image);
        setSides(ImageSize(SizeChoice::Pixels, 0, image.x, out.x, resolutionPerInch).ValueIn(shownUnit),
                 ImageSize(SizeChoice::Pixels, 0, image.y, out.y, resolutionPerInch).ValueIn(shownUnit));
    }
    showResult();
}

void AmplonDialog::showUnit()
{
    QString suffix;
    switch (shownUnit)
    {
    case SizeChoice::Percent:
        suffix = QStringLiteral(" %");
        break;
    case SizeChoice::Pixels:
        suffix = tr(" px");
        break;
    case SizeChoice::Inches:
        suffix = tr(" in");
        break;
    case SizeChoice::Centimetres:
        suffix = tr(" cm");
        break;
    case SizeChoice::Millimetres:
        suffix = tr(" mm");
        break;
    case SizeChoice::Points:
        suffix = tr(" pt");
        break;
    case SizeChoice::Picas:
        suffix = tr(" pc");
        break;
    }
    // Physical sizes need finer steps than pixels and percent.
    bool const physical = ImageSize::IsPhysical(shownUnit);
    for (QDoubleSpinBox* box : {widthBox, heightBox})
    {
        // New decimals or a new minimum can change a box's value by themselves; blocked, so that
        // this is not taken for an edit.
        QSignalBlocker const blocker(box);
        box->setSuffix(suffix);
        box->setDecimals(physical ? 3 : 1);
        // 0.001 is the smallest size that three decimals can show, and it keeps the sides above
        // zero.
        box->setMinimum(physical ? 0.001 : 1.0);
    }
}

void AmplonDialog::widthEdited()
{
    sideEdited(true);
}

void AmplonDialog::heightEdited()
{
    sideEdited(false);
}

void AmplonDialog::sideEdited(bool width)
{
    if (updating)
        return;
    // Remembered for sizeChoice, which passes on which side was typed last.
    widthLeads = width;
    if (linkBox->isChecked())
    {
        // The other side follows: the same percentage, or the image's
        // proportions in pixels and in the physical units.
        QDoubleSpinBox* typed = width ? widthBox : heightBox;
        QDoubleSpinBox* other = width ? heightBox : widthBox;
        Vector2<int> const image = currentSize();
        // For 4000 x 3000 and a typed width of 2000 pixels, along is 4000 and across 3000, so the
        // height becomes 1500. Without an image both are 0, and only a percentage is carried over.
        double const along = width ? image.x : image.y, across = width ? image.y : image.x;
        // Setting the other field reports a change of its own; without the flag it would come back
        // here, take the lead and overwrite the number just typed.
        updating = true;
        if (shownUnit == SizeChoice::Percent)
            other->setValue(typed->value());
        else if (along > 0 && shownUnit == SizeChoice::Pixels)
            other->setValue(std::round(typed->value() * across / along));
        else if (along > 0)
            other->setValue(typed->value() * across / along);
        updating = false;
    }
    showResult();
}
// Sets both fields as one change. Neither side pulls the other along while updating is set, and
// the caller has to refresh the result itself.
void AmplonDialog::setSides(double width, double height)
{
    updating = true;
    widthBox->setValue(width);
    heightBox->setValue(height);
    updating = false;
}

// For a size changed by a button or by the resolution: the steps a typed size goes through, in the
// same order. The crop is fitted first because showResult starts from the kept part of the image.
void AmplonDialog::sizeEdited()
{
    fitCropToOutput();
    showResult();
    markModified();
    AddStepToUndoStack();
}

void AmplonDialog::swapSides()
{
    // Both values are read as arguments before either field is written, so neither is lost.
    setSides(heightBox->value(), widthBox->value());
    sizeEdited();
}

void AmplonDialog::resetSides()
{
    // The kept part of the image at its own size, in the unit shown.
    Vector2<int> const kept = keptSize();
    if (kept.x <= 0 || kept.y <= 0)
        return;
    // The output side equals the image side here: a kept part of 4000 x 3000 shows as 4000 x 3000
    // pixels, as 100 percent or, at 300 per inch, as 13.333 x 10 inches.
    setSides(ImageSize(SizeChoice::Pixels, 0, kept.x, kept.x, resolutionPerInch).ValueIn(shownUnit),
             ImageSize(SizeChoice::Pixels, 0, kept.y, kept.y, resolutionPerInch).ValueIn(shownUnit));
    sizeEdited();
}

// Besides filling the label, this stores the size fields in the GeneralFilter, so where the two
// disagree the fields win; code that loads new parameters must fill the fields first. Without an
// image the parameters stay untouched.
void AmplonDialog::showResult()
{
    Vector2<int> const image = keptSize();
    if (image.x <= 0)
    {
        resultLabel->setText(tr("No image"));
        return;
    }
    // At 200 percent, a kept part of 2000 x 1500 reads "4000 x 3000 pixels (from 2000 x 1500)".
    Vector2<int> const out = sizeChoice().For(image);
    resultLabel->setText(tr("%1 x %2 pixels (from %3 x %4)").arg(out.x).arg(out.y).arg(image.x).arg(image.y));
    // The report reads what the current parameters say.
    if (GeneralFilter* general = GeneralFilter::instance())
        general->parameters = parametersForImage();
    report->UpdateWidthFromUI(out.x, image.x);
    report->UpdateHeightFromUI(out.y, image.y);
    report->scheduleRefresh();
    if (previewPane)
        previewPane->parametersChanged();
}

} // namespace amplon
