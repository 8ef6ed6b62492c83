/*
 * Builds the print dialog and keeps its controls, the length model lengths_, the crop list and the
 * printer in step, with the preview beside them. An edit goes from a control into lengths_, then
 * showLengths writes all lengths back to the sliders and invalidateLayout is called. The flag
 * showing_ is up during that write-back, so the sliders' own signals do not count as edits. The
 * setup is restored in the constructor, before the controls are connected, and saved in the
 * destructor.
 */
#include "PrintDialog.h"

#include "AdjustablePrintPreviewWidget.h"
#include "Analytics.h"
#include "DoubleSliderControl.h"
#include "HiDpiPixmap.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "PicklistWidget.h"
#include "PrintPresetManager.h"
#include "PrintSettings.h"
#include "RenderManager.h"
#include "ShowInShell.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QShowEvent>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Serves as the object name and as the settings group, so a changed text would leave the saved
// setup behind.
const char* const kGroup = "PrintDialog";

// A length in the dialog's unit: two decimals, one unit a step.
DoubleSliderControl* lengthSlider(QWidget* parent, const char* name, const QString& toolTip)
{
    // The range of 0 to 100 is only a start; showLength sets the real one once the page is known.
    auto* control = new DoubleSliderControl(0, QString(), toolTip, 0, 2, 0, 100, 1);
    control->setParent(parent);
    control->setObjectName(QLatin1String(name));
    control->setFallbackDefault(0);
    return control;
}

IntSliderControl* countSlider(QWidget* parent, const char* name, const QString& toolTip)
{
    // The count starts at 1 and falls back to 1, because rows x columns is used as the number of
    // cells on a page.
    auto* control = new IntSliderControl(0, QString(), toolTip, 1, PrintLayoutLengths::MaximumCount, 0);
    control->setParent(parent);
    control->setObjectName(QLatin1String(name));
    control->setFallbackDefault(1);
    control->SetValueWithKey(0, 1);
    return control;
}

// A new range keeps the slider's positions; the value is shown again on them.
// The top is rounded up to the box's two decimals: a cell as large as it can
// be would otherwise show rounded above the top, and the box would refuse it.
void showLength(DoubleSliderControl* control, double maximum, double value)
{
    // A maximum of 8.268 gives 826.8, rounded up to 827, so the top is 8.27. The small subtraction
    // keeps a product such as 850.0000000001 at 850 instead of lifting it to 851. The range has to
    // be set before the value, which is checked against it.
    control->setRange(true, 2, 0, std::ceil(maximum * 100.0 - 1e-9) / 100.0);
    control->SetValueWithKey(0, value);
}

QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The steps build on each other. The form must exist before the settings are restored into it, the
// restored grid and One Image per Page shape the crop list, and the sliders are filled before
// connectControls, so that none of these values is taken for an edit by the user.
PrintDialog::PrintDialog(const QList<ImageMediaItemPtr>& images, RenderManager* renderManager, bool printDebug,
                         QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , renderManager_(renderManager)
    , printDebug_(printDebug)
    , printer_(QPrinter::HighResolution)
    , screenResolution_(QPrinter(QPrinter::ScreenResolution).resolution())
    , revealer_([this](const QString& file) { offerToShowPdf(file); })
{
    setObjectName(QLatin1String(kGroup));
    setWindowTitle(tr("Print"));
    // Full page puts the origin at the corner of the paper instead of the printable area. The
    // margins are then the dialog's own matter, measured from the edges of the sheet as in
    // pageInUnits.
    printer_.setFullPage(true);
    // Without a queue, the document goes to a PDF file.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer_.setOutputFormat(QPrinter::PdfFormat);
    // One thread at most, so jobs given to this pool run one after another.
    pool_.setMaxThreadCount(1);
    for (const ImageMediaItemPtr& image : images) {
        PrintItem item;
        item.item = image;
        items_.append(item);
    }
    // Through the style's image folder, at double density on a dense screen.
    placeholder_ = loadHiDpiPixmap(QStringLiteral("res:activity.png"));
    layoutTimer_.setSingleShot(true);
    layoutTimer_.setInterval(LayoutDelayMs);
    connect(&layoutTimer_, &QTimer::timeout, this, &PrintDialog::updateLayout);
    buildForm();
    populateDpiPicklist();
    // Needs the page size in the current unit, so it comes after the printer's output format is
    // settled and before a stored setup is applied.
    lengths_ = PrintLayoutLengths(pageInUnits().size());
    if (renderManager_) {
        connect(renderManager_, &RenderManager::renderSucceeded, this, &PrintDialog::onRenderSucceeded);
        connect(renderManager_, &RenderManager::renderFailed, this, &PrintDialog::onRenderFailed);
    }
    connect(this, &PrintDialog::renderingComplete, this, &PrintDialog::onRenderingComplete);
    openingPrinter_ = printer_.printerName();
    openingPaperSource_ = int(printer_.paperSource());
    // Stays false when no readable setup is stored; the margins then start at the smallest ones
    // the printer allows.
    bool restored = false;
    restoreSettings(restored);
    if (!restored)
        resetMarginsToMinimum();
    crops_.shape(items_.size(), lengths_.rows(), lengths_.columns(), repeatPerPage_->isChecked());
    // Cells without a saved crop of their own take the Crop control's.
    crops_.setAll(cropSlider_->currentValue());
    crops_.apply(storedCrops_, [this] {
        // The ids must line up with items_, since a cell finds its image by index. An item without
        // an image therefore puts a null id in its place; read never returns a crop for a null id.
        QList<QUuid> ids;
        for (const PrintItem& item : items_)
            ids.append(item.item ? item.item->id() : QUuid());
        return ids;
    }(), lengths_.rows() * lengths_.columns(), repeatPerPage_->isChecked());
    // The saved crops are needed only once; from here on crops_ holds the values.
    storedCrops_.clear();
    showLengths();
    connectControls();
    // Called by hand, because a zoom choice restored before connectControls reached no slot.
    onZoomCurrentIndexChanged(zoomPicklist_->currentIndex());
    progressBar_->setMaximum(3 * items_.size());
    setControlsTabOrder();
    // The arrow keys turn the pages from the start, without a click first.
    if (QGraphicsView* view = preview_->pageView())
        view->setFocus(Qt::OtherFocusReason);
    updateLayout();
    if (printDebug_)
        printerDebug(QStringLiteral("printer"));
}

void PrintDialog::setControlsTabOrder()
{
    // These are object names, given where the widgets are built. A name that is not found is
    // skipped and its neighbours are joined, so a renamed widget drops out of the order without a
    // message.
    static const char* const order[] = {
        "scrollArea",         "unitsPicklist", "marginResetButton", "dpiPicklist",  "watermarkPicklist",
        "printSharpeningCheckBox", "printSharpeningAmountPicklist", "printSharpeningMediaTypePicklist",
        "prevButton",         "nextButton",    "singleOverviewButton", "fitButton", "fillButton",
        "oneToOneButton",     "zoomOutButton", "zoomInButton",      "cancelButton", "pageSetupButton",
        "printButton",
    };
    // Holds the last widget that was found, not the last name tried: with a, b, c and no widget
    // for b, the tab goes from a to c.
    QWidget* previous = nullptr;
    for (const char* name : order) {
        QWidget* widget = findChild<QWidget*>(QLatin1String(name));
        if (!widget)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

PrintDialog::~PrintDialog()
{
    // Cancelling comes first, so that the wait for the pool is short; the wait then makes sure
    // that no pool job still runs while the members are destroyed. The settings are saved here
    // because the child widgets they are read from still exist in this body.
    cancelRenders();
    pool_.waitForDone();
    if (presets_ && presetHandlersOwned_)
        presets_->clearHandlers();
    saveSettings();
}

// Adds a label and an optional field as one row and moves row on, so that the caller's next row
// follows. The row just added is row - 1 afterwards, which the Zoom row relies on. A null field
// leaves the second column empty.
QLabel* PrintDialog::addGridRow(QGridLayout* grid, int& row, const QString& text, QWidget* field,
                               const QString& toolTip, bool indent, const char* labelName)
{
    auto* label = new QLabel(text, grid->parentWidget());
    label->setObjectName(QLatin1String(labelName));
    if (indent)
        label->setIndent(16);
    label->setToolTip(toolTip);
    // A field that brings its own tool tip keeps it; only the label then shows the row's text.
    if (field && field->toolTip().isEmpty())
        field->setToolTip(toolTip);
    grid->addWidget(label, row, 0);
    if (field)
        grid->addWidget(field, row, 1);
    ++row;
    return label;
}

// Wraps the field in a named holder and takes it over as its child. A stretch before the field
// pushes it to the right, one after it keeps it at the left, and without one the field may fill
// the width.
QWidget* PrintDialog::rowControls(QWidget* parent, const char* name, QWidget* field, Spacer spacer)
{
    auto* controls = new QWidget(parent);
    controls->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(controls);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacer == Spacer::Before)
        layout->addStretch(1);
    field->setParent(controls);
    layout->addWidget(field);
    if (spacer == Spacer::After)
        layout->addStretch(1);
    return controls;
}

PicklistWidget* PrintDialog::picklist(QWidget* parent, const char* name)
{
    auto* picklist = new PicklistWidget(parent);
    picklist->setObjectName(QLatin1String(name));
    picklist->setFlat(true);
    // An auto-default button in a QDialog takes the Enter key while it has the focus. Off here, so
    // that Enter stays with the Print button, the default one.
    picklist->setAutoDefault(false);
    return picklist;
}

void PrintDialog::addGridSpan(QGridLayout* grid, int& row, QWidget* widget)
{
    // One row high and two columns wide, so the widget covers the label and the field column; row
    // moves on as in addGridRow.
    grid->addWidget(widget, row++, 0, 1, 2);
}

void PrintDialog::addGridGap(QGridLayout* grid, int& row)
{
    grid->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), row++, 0, 1, 2);
}

// Creates all widgets and gives them their start values; apart from the margin Reset button their
// signals are connected later, in connectControls. The object names matter beyond this method, as
// setControlsTabOrder finds the widgets by them.
void PrintDialog::buildForm()
{
    // The layout controls scroll on the left; the pages fill the right. The
    // holders carry the properties the style sheet gives the dialog's
    // background by.
    setProperty("PrintDialog", true);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("PrintDialog", true);
    auto* printControls = new QWidget(holder);
    printControls->setObjectName(QStringLiteral("printControls"));
    printControls->setProperty("WatermarkControls", true);
    auto* top = new QHBoxLayout(printControls);
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(12);
    top->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(printControls);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFixedWidth(420);
    // Lets the contents follow the width of the scroll area; the fixed width above keeps the
    // preview as the part that grows with the dialog.
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget(scrollArea);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setSpacing(4);
    column->setContentsMargins(20, 12, 20, 12);
    controlsHolder_ = new QWidget(contents);
    controlsHolder_->setObjectName(QStringLiteral("controlsHolder"));
    auto* grid = new QGridLayout(controlsHolder_);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    column->addWidget(controlsHolder_);
    column->addStretch(1);
    scrollArea->setWidget(contents);
    top->addWidget(scrollArea);

    auto* previewHolder = new QWidget(printControls);
    previewHolder->setObjectName(QStringLiteral("previewHolder"));
    auto* previewColumn = new QVBoxLayout(previewHolder);
    previewColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    previewColumn->setSpacing(4);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    auto* pageHolder = new QWidget(previewHolder);
    pageHolder->setObjectName(QStringLiteral("printPreviewWidgetHolder"));
    auto* pageLayout = new QVBoxLayout(pageHolder);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The preview works on the dialog's own printer_, so a page layout or resolution set there is
    // also the one the preview uses.
    preview_ = new AdjustablePrintPreviewWidget(&printer_, pageHolder);
    preview_->setObjectName(QStringLiteral("previewWidget"));
    preview_->setMinimumSize(360, 420);
    pageLayout->addWidget(preview_);
    previewColumn->addWidget(pageHolder, 1);
    QWidget* previewControls = buildPreviewControls();
    previewControls->setParent(previewHolder);
    previewColumn->addWidget(previewControls);
    top->addWidget(previewHolder, 1);

    int row = 2; // rows 0 and 1 take the preset row and its line
    unitPicklist_ = picklist(controlsHolder_, "unitsPicklist");
    // The unit travels as the entry's data and onUnitEdited reads it from there, so the order of
    // the entries carries no meaning.
    unitPicklist_->addItem(tr("Inches"), int(QPageLayout::Inch));
    unitPicklist_->addItem(tr("Millimeters"), int(QPageLayout::Millimeter));
    unitPicklist_->addItem(tr("Points"), int(QPageLayout::Point));
    addGridRow(grid, row, tr("Units"), rowControls(controlsHolder_, "unitsControls", unitPicklist_, Spacer::Before),
               tr("Show margin, grid spacing, and cell size measurements in Inches, Millimeters, or Points"), false,
               "unitsLabel");

    auto* marginsTitle = new QWidget(controlsHolder_);
    marginsTitle->setObjectName(QStringLiteral("widget_2"));
    auto* marginsRow = new QHBoxLayout(marginsTitle);
    marginsRow->setSpacing(0);
    marginsRow->setContentsMargins(0, 0, 0, 0);
    auto* marginsLabel = new QLabel(tr("Margins"), marginsTitle);
    marginsLabel->setObjectName(QStringLiteral("label_10"));
    marginsRow->addWidget(marginsLabel);
    marginsRow->addStretch(1);
    auto* reset = new QToolButton(marginsTitle);
    marginReset_ = reset;
    reset->setObjectName(QStringLiteral("marginResetButton"));
    reset->setText(tr("Reset"));
    reset->setToolTip(tr("Reset margins to the default printable regions specified by your printer"));
    marginsRow->addWidget(reset);
    addGridSpan(grid, row, marginsTitle);
    connect(reset, &QToolButton::clicked, this, [this] {
        {
            // With the signal blocked, the toggled handler does not run halfway through the reset.
            // lengths_ therefore has to be told directly below; without that, showLengths would
            // tick the box again from the old state.
            const QSignalBlocker blocker(keepSquare_);
            keepSquare_->setChecked(false);
        }
        lengths_.setKeepSquare(false);
        resetMarginsToMinimum();
        showLengths();
        invalidateLayout(false);
    });
    // All five arrays run left, right, top, bottom. The index is cast to PrintLayoutLengths::Side
    // elsewhere, and showLengths takes the first two as horizontal, so the order must be kept in
    // all of them.
    const char* marginNames[4] = { "leftMargin", "rightMargin", "topMargin", "bottomMargin" };
    const char* marginSides[4] = { "left", "right", "top", "bottom" };
    const QString marginTexts[4] = { tr("Left"), tr("Right"), tr("Top"), tr("Bottom") };
    const char* marginLabels[4] = { "marginLeftLabel", "marginRightLabel", "marginTopLabel", "marginBottomLabel" };
    const char* marginControls[4] = { "leftMarginControls", "rightMarginControls", "topMarginControls",
                                      "bottomMarginControls" };
    for (int side = 0; side < 4; ++side) {
        const QString tip = tr("Empty space to leave at the %1 edge of each page").arg(marginTexts[side]);
        margins_[side] = lengthSlider(controlsHolder_, marginNames[side], tip);
        margins_[side]->setProperty("margin", QLatin1String(marginSides[side]));
        // A double-click asks for the printer's own margin.
        margins_[side]->setCenteredStyleDisabled(true);
        addGridRow(grid, row, marginTexts[side],
                   rowControls(controlsHolder_, marginControls[side], margins_[side], Spacer::None), tip, true,
                   marginLabels[side]);
    }
    addGridGap(grid, row);

    // A titled pair of slider rows; each label takes its slider's tool tip.
    struct SliderRow {
        QString text;
        SliderControl* control;
        const char* label;
        const char* controls;
    };
    // Captures by reference, so each pair moves the shared row counter on: one row for the title,
    // two for the sliders and one for the gap. It must be called in the order in which the pairs
    // are to appear.
    const auto addSliderPair = [&](const QString& title, const char* titleName, const SliderRow& first,
                                   const SliderRow& second) {
        auto* titleLabel = new QLabel(title, controlsHolder_);
        titleLabel->setObjectName(QLatin1String(titleName));
        addGridSpan(grid, row, titleLabel);
        for (const SliderRow& slider : { first, second })
            addGridRow(grid, row, slider.text, rowControls(controlsHolder_, slider.controls, slider.control, Spacer::None),
                       slider.control->toolTip(), true, slider.label);
        addGridGap(grid, row);
    };
    rows_ = countSlider(controlsHolder_, "row", tr("Number of Rows of images per page"));
    columns_ = countSlider(controlsHolder_, "column", tr("Number of Columns of images per page"));
    addSliderPair(tr("Grid"), "label_12", { tr("Rows"), rows_, "gridRowsLabel", "rowControls" },
                  { tr("Columns"), columns_, "gridColumnsLabel", "columnControls" });
    rowSpacing_ = lengthSlider(controlsHolder_, "rowSpacing", tr("Empty space to leave between adjacent Rows"));
    columnSpacing_ =
        lengthSlider(controlsHolder_, "columnSpacing", tr("Empty space to leave between adjacent Columns"));
    addSliderPair(tr("Grid Spacing"), "label_11",
                  { tr("Rows"), rowSpacing_, "gridSpacingRowsLabel", "rowSpacingControls" },
                  { tr("Columns"), columnSpacing_, "gridSpacingColumnsLabel", "columnSpacingControls" });
    cellHeight_ = lengthSlider(controlsHolder_, "cellHeight",
                               tr("The desired Height of each image (automatically adjusts other settings)"));
    cellWidth_ = lengthSlider(controlsHolder_, "cellWidth",
                              tr("The desired Width of each image (automatically adjusts other settings)"));
    // As with the margins, a reset of a cell size has its own meaning and is handled in
    // onCellSizeReset.
    for (DoubleSliderControl* cell : { cellHeight_, cellWidth_ })
        cell->setCenteredStyleDisabled(true);
    addSliderPair(tr("Cell Size"), "label_16", { tr("Height"), cellHeight_, "cellSizeHeightLabel", "cellHeightControls" },
                  { tr("Width"), cellWidth_, "cellSizeWidthLabel", "cellWidthControls" });

    auto* cellOptions = new QLabel(tr("Cell Options"), controlsHolder_);
    cellOptions->setObjectName(QStringLiteral("label_17"));
    addGridSpan(grid, row, cellOptions);
    // The first entry, Fit, needs no crop; this matches the crop controls being hidden at the end
    // of this block.
    zoomPicklist_ = picklist(controlsHolder_, "zoomPicklist");
    zoomPicklist_->addItem(tr("Fit"), int(Fit));
    zoomPicklist_->addItem(tr("Fill"), int(Fill));
    auto* zoomRow = new QWidget(controlsHolder_);
    zoomRow->setObjectName(QStringLiteral("widget_3"));
    auto* zoomLayout = new QHBoxLayout(zoomRow);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(4);
    zoomLayout->addWidget(zoomPicklist_);
    fillAdjusterControls_ = new QWidget(zoomRow);
    fillAdjusterControls_->setObjectName(QStringLiteral("fillAdjusterControls"));
    auto* fillLayout = new QHBoxLayout(fillAdjusterControls_);
    fillLayout->setContentsMargins(8, 0, 0, 0);
    fillLayout->setSpacing(4);
    auto* cropLabel = new QLabel(tr("Crop"), fillAdjusterControls_);
    cropLabel->setObjectName(QStringLiteral("fillCropLabel"));
    cropLabel->setToolTip(tr("Adjust what part of the image is retained and what is cropped due to the zoom"));
    // The range of -1 to 1 is the same one PrintCropAdjustments bounds its values to, with 0 for
    // centred.
    cropSlider_ = new DoubleSliderControl(0, QString(), cropLabel->toolTip(), 0, 2, -1, 1, 0.1);
    cropSlider_->setParent(fillAdjusterControls_);
    cropSlider_->setObjectName(QStringLiteral("fillAdjuster"));
    cropSlider_->setFallbackDefault(0);
    cropSlider_->setValueQuietly(0);
    fillLayout->addWidget(cropLabel);
    fillLayout->addWidget(cropSlider_, 1);
    // An empty widget with the same stretch as the crop controls. It takes up the free width of
    // the row while they are hidden, so the picklist is not stretched or moved.
    fillAdjusterFiller_ = new QWidget(zoomRow);
    fillAdjusterFiller_->setObjectName(QStringLiteral("fillAdjusterFiller"));
    auto* fillerLayout = new QHBoxLayout(fillAdjusterFiller_);
    fillerLayout->setContentsMargins(0, 0, 0, 0);
    fillerLayout->addSpacerItem(new QSpacerItem(144, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    zoomLayout->addWidget(fillAdjusterControls_, 1);
    zoomLayout->addWidget(fillAdjusterFiller_, 1);
    fillAdjusterControls_->hide();
    // The tool tip is left empty here because the field is the whole row, crop slider included. A
    // tip given here would also be set on that holder.
    addGridRow(grid, row, tr("Zoom"), zoomRow, QString(), true, "dpiLabel_2");
    const QString zoomTip = tr("Fit the whole image within the cell, or crop as necessary to fill the entire cell");
    zoomPicklist_->setToolTip(zoomTip);
    // addGridRow has already moved row on, so the label of the Zoom row is found at row - 1.
    grid->itemAtPosition(row - 1, 0)->widget()->setToolTip(zoomTip);
    matchOrientation_ = checkBox(tr("Match Orientation"), controlsHolder_, "matchOrientationCheckBox");
    matchOrientation_->setChecked(true);
    matchOrientation_->setToolTip(tr("Rotate image if necessary to match the orientation of the cell"));
    repeatPerPage_ = checkBox(tr("One Image per Page"), controlsHolder_, "repeatPerPageCheckBox");
    repeatPerPage_->setToolTip(tr("For each page, fill all cells with the same image"));
    keepSquare_ = checkBox(tr("Keep Square"), controlsHolder_, "keepSquareCheckBox");
    keepSquare_->setToolTip(tr("Force Cell Height and Width the be the same"));
    // Pairs each box with the name of the holder made for it, in the order the rows appear.
    const std::pair<QCheckBox*, const char*> boxes[] = {
        { matchOrientation_, "widget" }, { repeatPerPage_, "widget_4" }, { keepSquare_, "widget_5" }
    };
    for (const auto& [box, holderName] : boxes) {
        auto* indented = new QWidget(controlsHolder_);
        indented->setObjectName(QLatin1String(holderName));
        auto* indentLayout = new QHBoxLayout(indented);
        indentLayout->setSpacing(0);
        // The 16 equals the label indent in addGridRow, so the boxes line up with the indented
        // labels.
        indentLayout->setContentsMargins(16, 0, 0, 0);
        box->setParent(indented);
        indentLayout->addWidget(box);
        addGridSpan(grid, row, indented);
    }
    addGridGap(grid, row);

    dpiPicklist_ = picklist(controlsHolder_, "dpiPicklist");
    dpiPicklist_->setToolTip(tr("The resolution setting of your printer (pixels per inch)"));
    addGridRow(grid, row, tr("PPI"), rowControls(controlsHolder_, "dpiControls", dpiPicklist_, Spacer::After),
               tr("The resolution setting of your printer (dots per inch)"), false, "dpiLabel");
    buildOutputRows(grid, row);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* bottom = new QHBoxLayout(buttonHolder);
    bottom->setObjectName(QStringLiteral("horizontalLayout_12"));
    bottom->setSpacing(8);
    bottom->setContentsMargins(0, 0, 0, 0);
    cancelButton_ = new LvPushButton(tr("Close"), buttonHolder);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    progressBar_ = new QProgressBar(buttonHolder);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    pageSetupButton_ = new LvPushButton(tr("Page Setup..."), buttonHolder);
    pageSetupButton_->setObjectName(QStringLiteral("pageSetupButton"));
    pageSetupButton_->setAutoDefault(false);
    // Page setup needs a print queue; without one PDF is the path.
    pageSetupButton_->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
    progressLabel_ = new QLabel(tr("Will print when images are ready"), buttonHolder);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    progressLabel_->setProperty("Information", true);
    progressLabel_->hide();
    printButton_ = new LvPushButton(tr("Print"), buttonHolder);
    printButton_->setObjectName(QStringLiteral("printButton"));
    printButton_->setDefault(true);
    bottom->addWidget(cancelButton_);
    bottom->addStretch(1);
    bottom->addWidget(progressBar_);
    bottom->addWidget(pageSetupButton_);
    bottom->addWidget(progressLabel_);
    bottom->addWidget(printButton_);

    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    holderLayout->setSpacing(8);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(printControls, 1);
    holderLayout->addWidget(buttonHolder);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder);
    // Only a first size: restoreSettings later applies the saved geometry, or the size hint if
    // there is none. The minimum size stays in force.
    resize(800, 476);
    setMinimumSize(800, 450);
}

// Meant to run once, after the restored values are shown. A second call would connect each slot
// twice, and an earlier one would let the restored values arrive as edits.
void PrintDialog::connectControls()
{
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &PrintDialog::onPaintRequested);
    connect(preview_, &AdjustablePrintPreviewWidget::hoverMoved, this, &PrintDialog::onHoverMoved);
    connect(preview_, &AdjustablePrintPreviewWidget::hoverLeft, this, [this] { preview_->unsetCursor(); });
    connect(preview_, &AdjustablePrintPreviewWidget::dragStarted, this, &PrintDialog::onDragStarted);
    connect(preview_, &AdjustablePrintPreviewWidget::dragMoved, this, &PrintDialog::onDragMoved);
    connect(preview_, &AdjustablePrintPreviewWidget::dragEnded, this, &PrintDialog::onDragEnded);
    connect(preview_, &AdjustablePrintPreviewWidget::doubleClicked, this, &PrintDialog::onDoubleClicked);
    connect(printButton_, &QPushButton::clicked, this, &PrintDialog::print);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(pageSetupButton_, &QPushButton::clicked, this, &PrintDialog::pageSetup);
    connect(unitPicklist_, &PicklistWidget::currentIndexEdited, this, &PrintDialog::onUnitEdited);
    connect(dpiPicklist_, &PicklistWidget::currentIndexEdited, this, &PrintDialog::onDpiEdited);
    connect(zoomPicklist_, &PicklistWidget::currentIndexEdited, this, &PrintDialog::onZoomEdited);
    connect(zoomPicklist_, &PicklistWidget::currentIndexChanged, this,
            &PrintDialog::onZoomCurrentIndexChanged);
    connect(cropSlider_, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { onFillAdjusterSliderChanged(value.toDouble()); });
    // These eight share one slot, which tells them apart by sender(), so a new length slider needs
    // a place in this list and a branch in onControlEdited.
    for (DoubleSliderControl* control : { margins_[0], margins_[1], margins_[2], margins_[3], rowSpacing_,
                                          columnSpacing_, cellHeight_, cellWidth_ })
        connect(control, &ParameterControl::ValueChanged, this, &PrintDialog::onControlEdited);
    for (DoubleSliderControl* margin : margins_)
        connect(margin, &SliderControl::resetRequested, this, &PrintDialog::onMarginSliderReset);
    for (DoubleSliderControl* cell : { cellHeight_, cellWidth_ })
        connect(cell, &SliderControl::resetRequested, this, &PrintDialog::onCellSizeReset);
    connect(rows_, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { onRowsEdited(value.toInt()); });
    connect(columns_, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { onColumnsEdited(value.toInt()); });
    // showLengths sets this box again from lengths_. Setting a box to the state it already has
    // emits no toggled signal, so this does not go round in circles.
    connect(keepSquare_, &QCheckBox::toggled, this, [this](bool keep) {
        lengths_.setKeepSquare(keep);
        showLengths();
    });
    connect(matchOrientation_, &QCheckBox::toggled, this, [this] { invalidateLayout(false); });
    connect(repeatPerPage_, &QCheckBox::toggled, this, &PrintDialog::onRepeatToggled);
}

void PrintDialog::populateDpiPicklist()
{
    const int current = printer_.resolution();
    QList<int> resolutions = printer_.supportedResolutions();
    // A PDF has no resolution of its own: offer the usual ones.
    if (printer_.outputFormat() == QPrinter::PdfFormat)
        resolutions = { 150, 300, 600, 1200 };
    // Without the blocker, clearing the list and choosing an entry could come back as changes of
    // the resolution, and onDpiEdited itself calls this method.
    const QSignalBlocker blocker(dpiPicklist_);
    dpiPicklist_->clear();
    for (int dpi : resolutions) {
        dpiPicklist_->addItem(QString::number(dpi), dpi);
        if (dpi == current)
            dpiPicklist_->setCurrentIndex(dpiPicklist_->count() - 1);
    }
    // The resolution in use is offered even if it is not in the list. With 150, 300, 600, 1200 and
    // a current 720, the entry 720 is added at the end and chosen, so the picklist does not show a
    // value the printer is not set to.
    if (!resolutions.contains(current)) {
        dpiPicklist_->addItem(QString::number(current), current);
        dpiPicklist_->setCurrentIndex(dpiPicklist_->count() - 1);
    }
}

QRectF PrintDialog::pageInUnits() const
{
    // The whole sheet, margins included, in the unit the user chose. It depends on unit_, so a
    // change of unit has to be stored before this is called.
    return printer_.pageLayout().fullRect(unit_);
}

void PrintDialog::resetMarginsToMinimum()
{
    const QMarginsF minimum = minimumMargins();
    lengths_.setMargins(minimum.left(), minimum.right(), minimum.top(), minimum.bottom());
}

void PrintDialog::marginsFromPageLayout()
{
    // pageLayout returns a copy. Changing its units converts the margins for reading and leaves
    // the printer's own layout as it was.
    QPageLayout layout = printer_.pageLayout();
    layout.setUnits(unit_);
    const QMarginsF margins = layout.margins();
    lengths_.setMargins(margins.left(), margins.right(), margins.top(), margins.bottom());
}

void PrintDialog::showEvent(QShowEvent* event)
{
    // Centres the dialog over its parent as any dialog.
    QDialog::showEvent(event);
    // A dialog can be shown more than once; with the window handle already known, the tracking and
    // the connection below are not repeated.
    if (windowHandle_)
        return;
    Analytics::track(QStringLiteral("Print"), QStringLiteral("Opened"));
    // The native window exists only once the dialog is being shown, which is why the display
    // profile is not read in the constructor.
    windowHandle_ = window()->windowHandle();
    if (!windowHandle_)
        return;
    displayProfile_ = ColorManager::displayProfileForView(windowHandle_->winId());
    connect(windowHandle_.data(), &QWindow::screenChanged, this, &PrintDialog::onScreenChanged);
    invalidateLayout(false);
}

void PrintDialog::onScreenChanged()
{
    if (!windowHandle_)
        return;
    // Another screen can have another colour profile, so the profile is read again before the
    // layout is asked for anew.
    displayProfile_ = ColorManager::displayProfileForView(windowHandle_->winId());
    invalidateLayout(false);
}

void PrintDialog::showLengths()
{
    // Raised for the whole write-back. Each SetValueWithKey below can emit ValueChanged, and
    // without the flag onControlEdited and editGrid would feed half-updated sliders back into
    // lengths_.
    showing_ = true;
    const QSizeF page = lengths_.page();
    for (int side = 0; side < 4; ++side) {
        // Left and right margins are limited by the page width, top and bottom by its height.
        const double extent = side < 2 ? page.width() : page.height();
        showLength(margins_[side], extent, lengths_.margin(PrintLayoutLengths::Side(side)));
    }
    rows_->SetValueWithKey(0, lengths_.rows());
    columns_->SetValueWithKey(0, lengths_.columns());
    // A single row has no gap between rows, so its spacing slider is disabled and gets a plain
    // range up to 100 instead of a computed maximum; the same holds for a single column.
    rowSpacing_->setEnabled(lengths_.rows() > 1);
    columnSpacing_->setEnabled(lengths_.columns() > 1);
    showLength(rowSpacing_, lengths_.rows() > 1 ? lengths_.rowSpacingMaximum() : 100, lengths_.rowSpacing());
    showLength(columnSpacing_, lengths_.columns() > 1 ? lengths_.columnSpacingMaximum() : 100,
               lengths_.columnSpacing());
    // The limits are asked from lengths_ each time, because they depend on the other lengths and
    // on the grid.
    showLength(cellHeight_, lengths_.cellHeightMaximum(), lengths_.cellHeight());
    showLength(cellWidth_, lengths_.cellWidthMaximum(), lengths_.cellWidth());
    keepSquare_->setChecked(lengths_.keepSquare());
    showing_ = false;
}

// Shared slot of the margin, spacing and cell size sliders. It works only when called through a
// signal, since a direct call has no sender and returns without doing anything.
void PrintDialog::onControlEdited()
{
    if (showing_)
        return;
    auto* control = qobject_cast<DoubleSliderControl*>(sender());
    if (!control)
        return;
    const double value = control->currentValue();
    for (int side = 0; side < 4; ++side) {
        if (control == margins_[side])
            lengths_.editMargin(PrintLayoutLengths::Side(side), value);
    }
    if (control == rowSpacing_)
        lengths_.editRowSpacing(value);
    else if (control == columnSpacing_)
        lengths_.editColumnSpacing(value);
    else if (control == cellHeight_)
        lengths_.editCellHeight(value);
    else if (control == cellWidth_)
        lengths_.editCellWidth(value);
    // All sliders are written again, not just the edited one, because lengths_ may have moved
    // other lengths to make the new value fit.
    showLengths();
    invalidateLayout(true);
}

QMarginsF PrintDialog::minimumMargins() const
{
    // Works on a copy as in marginsFromPageLayout, so the result is in the dialog's unit whatever
    // unit the printer's layout uses.
    QPageLayout layout = printer_.pageLayout();
    layout.setUnits(unit_);
    return layout.minimumMargins();
}

void PrintDialog::onMarginSliderReset()
{
    auto* control = qobject_cast<DoubleSliderControl*>(sender());
    const QMarginsF minimum = minimumMargins();
    // In the order of PrintLayoutLengths::Side, like margins_. Only the slider that sent the
    // request goes to its minimum; the Reset button does this for all four at once.
    const double sides[4] = { minimum.left(), minimum.right(), minimum.top(), minimum.bottom() };
    for (int side = 0; side < 4; ++side) {
        if (control && control == margins_[side])
            lengths_.editMargin(PrintLayoutLengths::Side(side), sides[side]);
    }
    showLengths();
    invalidateLayout(true);
}

void PrintDialog::onCellSizeReset()
{
    // Square cells go back to the printer's margins as a whole.
    if (keepSquare_->isChecked()) {
        // Runs the whole handler of the Reset button, which also switches Keep Square off and
        // updates the layout, so nothing is left to do here.
        marginReset_->click();
        return;
    }
    const QMarginsF minimum = minimumMargins();
    if (sender() == cellHeight_) {
        // The largest height comes from giving up the space around the cells. Several rows give up
        // the gaps between them and keep the margins. A single row has no gaps, so its top and
        // bottom margins go to the printer's minimum instead.
        if (lengths_.rows() > 1) {
            lengths_.editRowSpacing(0);
        } else {
            lengths_.editMargin(PrintLayoutLengths::Top, minimum.top());
            lengths_.editMargin(PrintLayoutLengths::Bottom, minimum.bottom());
        }
    } else if (sender() == cellWidth_) {
        // The same for the width, with the column gaps or the left and right margins.
        if (lengths_.columns() > 1) {
            lengths_.editColumnSpacing(0);
        } else {
            lengths_.editMargin(PrintLayoutLengths::Left, minimum.left());
            lengths_.editMargin(PrintLayoutLengths::Right, minimum.right());
        }
    }
    showLengths();
    invalidateLayout(true);
}

void PrintDialog::onRowsEdited(int rows)
{
    editGrid([this, rows] { lengths_.editRows(rows); });
}

void PrintDialog::onColumnsEdited(int columns)
{
    editGrid([this, columns] { lengths_.editColumns(columns); });
}

// Common path of the row and column sliders; the caller passes the one edit that differs, so the
// guard and the order of the steps stay in one place.
void PrintDialog::editGrid(const std::function<void()>& edit)
{
    if (showing_)
        return;
    // Must come before shape, which needs the new grid. With One Image per Page, going from 2 x 2
    // to 3 x 2 makes the crop blocks grow from 4 to 6 entries, while each image keeps its first
    // four crops.
    edit();
    crops_.shape(items_.size(), lengths_.rows(), lengths_.columns(), repeatPerPage_->isChecked());
    showLengths();
    invalidateLayout(true);
}

void PrintDialog::onRepeatToggled(bool repeat)
{
    // The grid stays and only the mode changes: switching on copies an image's crop to all its
    // cells, switching off keeps that of its first cell. No length changes, so the sliders need no
    // update.
    crops_.shape(items_.size(), lengths_.rows(), lengths_.columns(), repeat);
    invalidateLayout(false);
}

void PrintDialog::onZoomEdited(int)
{
    invalidateLayout(false);
}

void PrintDialog::onUnitEdited(int index)
{
    const auto unit = QPageLayout::Unit(unitPicklist_->itemData(index).toInt());
    if (unit == unit_)
        return;
    // Has to be set before pageInUnits is called, which measures the page in this unit. A page 8.5
    // inches wide is then passed on as 215.9 millimetres.
    unit_ = unit;
    // The sheet itself is the same, only measured differently, so this is not setPage, which
    // pageSetup uses for a page that really changed.
    lengths_.changeUnit(pageInUnits().size());
    showLengths();
    invalidateLayout(false);
}

void PrintDialog::onDpiEdited(int index)
{
    printer_.setResolution(dpiPicklist_->itemData(index).toInt());
    if (printDebug_)
        printerDebug(QStringLiteral("Resolution Changed"));
    // Reads the resolution back from the printer, so the picklist shows what the printer took and
    // not merely what was chosen.
    populateDpiPicklist();
    invalidateLayout(false);
}

void PrintDialog::pageSetup()
{
    // Kept in a member because open() returns at once; the finished handler compares with it long
    // after this method has ended.
    layoutBeforeDialog_ = printer_.pageLayout();
    auto* dialog = new QPageSetupDialog(&printer_, this);
    // The dialog deletes itself when closed, so nothing here may hold on to the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [this] {
        // Closing the page setup without a change leaves lengths, margins and picklist alone,
        // including margins the user has set in this dialog.
        if (!(printer_.pageLayout() == layoutBeforeDialog_)) {
            // The new page size goes in first, as the margins read next belong to that page.
            lengths_.setPage(pageInUnits().size());
            marginsFromPageLayout();
            showLengths();
            populateDpiPicklist();
            invalidateLayout(false);
        }
        if (printDebug_)
            printerDebug(QStringLiteral("printer"));
    });
    dialog->open();
}

// Collects the page, margins and grid into one input and builds a new geometry from it. Margins
// and spacings are in the chosen unit, which must be the unit of pageUnits too.
void PrintDialog::calculateGeometry()
{
    PrintPageGeometry::Input input;
    input.pageUnits = pageInUnits();
    // The same sheet in device pixels at the current resolution: 8.5 inches are 2550 pixels at 300
    // and 5100 at 600. The geometry is therefore out of date after a change of resolution.
    input.pagePixels = printer_.pageLayout().fullRectPixels(printer_.resolution());
    input.left = lengths_.margin(PrintLayoutLengths::Left);
    input.right = lengths_.margin(PrintLayoutLengths::Right);
    input.top = lengths_.margin(PrintLayoutLengths::Top);
    input.bottom = lengths_.margin(PrintLayoutLengths::Bottom);
    input.rows = lengths_.rows();
    input.columns = lengths_.columns();
    input.rowSpacing = lengths_.rowSpacing();
    input.columnSpacing = lengths_.columnSpacing();
    input.resolution = printer_.resolution();
    input.screenResolution = screenResolution_;
    // Replaces and destroys the former geometry, so no pointer or reference into it may be kept
    // across this call.
    geometry_ = std::make_unique<PrintPageGeometry>(input);
    if (printDebug_)
        geometryDebug(input);
}

// Reads geometry_, so it may be called only after calculateGeometry has made it.
void PrintDialog::geometryDebug(const PrintPageGeometry::Input& input) const
{
    const auto line = [](const char* name, const QString& value) {
        LogToConsole(QLatin1String(name) + QLatin1Char(' ') + value);
    };
    LogToConsole(QStringLiteral("[---------- PrintDialog::calculatePrintableRects ----------]"));
    line("unit", QString::number(int(unit_)));
    line("unitRect (units)", rectText(input.pageUnits));
    line("finalPrintableRect (pixels)", rectText(input.pagePixels));
    const QRectF units = geometry_->printableUnits();
    const QRectF pixels = geometry_->printablePixels();
    // The margins are worked out as the distance between the page and the printable area on each
    // side, not taken from the input. A page starting at 0 and an area starting at 0.5 give a left
    // margin of 0.5.
    line("unitMargins (units)",
         marginsText(QMarginsF(units.left() - input.pageUnits.left(), units.top() - input.pageUnits.top(),
                               input.pageUnits.right() - units.right(), input.pageUnits.bottom() - units.bottom())));
    line("pixelMargins (pixels)",
         marginsText(QMarginsF(pixels.left() - input.pagePixels.left(), pixels.top() - input.pagePixels.top(),
                               input.pagePixels.right() - pixels.right(), input.pagePixels.bottom() - pixels.bottom())));
    line("finalPrintableRect margins removed (pixels)", rectText(pixels));
}

int PrintDialog::pageCount() const
{
    // The second argument is the number of cells on a page, 6 for 3 rows of 2 columns.
    return PrintPageGeometry::pageCount(items_.size(), lengths_.rows() * lengths_.columns(),
                                        repeatPerPage_->isChecked());
}

// Sets restored only when a stored setup could be read. The window geometry and the saved crops
// are taken up in either case, as they do not depend on the setup.
void PrintDialog::restoreSettings(bool& restored)
{
    restored = false;
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint());
    // Only parked here. The crop list has no cells yet, so the constructor applies these after
    // shaping it for the restored grid.
    storedCrops_ = PrintCropAdjustments::read(settings.value(QStringLiteral("CropAdjustments")).toByteArray());
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(settings.value(QStringLiteral("PrintSettings")).toByteArray(), &error);
    // Nothing stored reads as an empty byte array, which is no valid JSON, so a first run ends
    // here too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    // The stored setup is checked key by key; what is out of range keeps
    // its default, and margins are kept inside the page.
    PrintSettings stored;
    stored.fromJson(document.object());
    applySettings(stored);
    stored.toJson(restoredSetup_);
    restored = true;
}

// Called from the destructor, so the setup is kept however the dialog was closed, with or without
// printing.
void PrintDialog::saveSettings()
{
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    const PrintSettings current = currentSettings();
    QJsonObject object;
    current.toJson(object);
    settings.setValue(QStringLiteral("PrintSettings"), QJsonDocument(object).toJson(QJsonDocument::Compact));
    // One id per item, with a null id for an item without an image, so that the indices used in
    // store match items_. Entries under a null id are dropped again by read.
    QList<QUuid> ids;
    for (const PrintItem& item : items_)
        ids.append(item.item ? item.item->id() : QUuid());
    settings.setValue(QStringLiteral("CropAdjustments"),
                      crops_.store(ids, lengths_.rows() * lengths_.columns(), repeatPerPage_->isChecked()));
}

// Writes the printer's state to the log under the given label. Its callers check printDebug_
// first; this method does not check it itself.
void PrintDialog::printerDebug(const QString& label)
{
    const int res = printer_.resolution();
    const QPageLayout layout = printer_.pageLayout();
    const QPageSize size = layout.pageSize();
    QStringList resolutions;
    for (int dpi : printer_.supportedResolutions())
        resolutions << QString::number(dpi);
    const auto line = [](const char* name, const QString& value) {
        LogToConsole(QLatin1String(name) + QLatin1Char(' ') + value);
    };
    line("[---------- PrintDialog::printerDebug ----------]", label);
    line("Printer Name", printer_.printerName());
    line("Paper Source", QString::number(int(printer_.paperSource())));
    line("Full Page", printer_.fullPage() ? QStringLiteral("true") : QStringLiteral("false"));
    line("unit", QString::number(int(unit_)));
    line("Paper Rect (pixels)", rectText(printer_.paperRect(QPrinter::DevicePixel)));
    line("Page Rect (pixels)", rectText(printer_.pageRect(QPrinter::DevicePixel)));
    line("Resolution (dpi)", QString::number(res));
    line("Supported resolutions (dpi)", QLatin1Char('(') + resolutions.join(QStringLiteral(", ")) + QLatin1Char(')'));
    line("Margins (mm)", marginsText(layout.margins(QPageLayout::Millimeter)));
    line("Page Size", QString::number(int(size.id())));
    line("Page Size (mm)", sizeText(size.size(QPageSize::Millimeter)));
    line("Page Layout Mode", QString::number(int(layout.mode())));
    line("Page Layout Orientation", QString::number(int(layout.orientation())));
    line("Page Layout Full Rect (units)", rectText(layout.fullRect(unit_)));
    line("Page Layout Full Rect (pixels)", rectText(layout.fullRectPixels(res)));
    line("Page Layout Paint Rect (units)", rectText(layout.paintRect(unit_)));
    line("Page Layout Paint Rect (pixels)", rectText(layout.paintRectPixels(res)));
    line("Page Layout Margins (units)", marginsText(layout.margins(unit_)));
    line("Page Layout Margins (pixels)", marginsText(layout.marginsPixels(res)));
    // The layout is not converted to unit_ here, so these margins are in the layout's own unit and
    // may not compare directly with the margins logged in units above.
    line("Page Layout Minimum Margins (?)", marginsText(layout.minimumMargins()));
    line("Page Layout Page Size Name", size.name());
    line("Page Layout Page Size ID", QString::number(int(size.id())));
    line("Page Layout Page Size Definition Size", sizeText(size.definitionSize()));
    line("Page Layout Page Size Definition Units", QString::number(int(size.definitionUnits())));
    LogToConsole(QStringLiteral("PrintDialog::printerDebug end"));
}

QString PrintDialog::rectText(const QRectF& rect)
{
    // A page of 8.5 by 11 at the origin reads "(0, 0 8.5 x 11)". Each arg call fills the lowest
    // marker still open, so the calls must stay in this order.
    return QStringLiteral("(%1, %2 %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString PrintDialog::sizeText(const QSizeF& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

QString PrintDialog::marginsText(const QMarginsF& margins)
{
    // The order left, right, top, bottom differs from the QMarginsF constructor, which takes left,
    // top, right, bottom, as in geometryDebug.
    return QStringLiteral("left %1 right %2 top %3 bottom %4")
        .arg(margins.left())
        .arg(margins.right())
        .arg(margins.top())
        .arg(margins.bottom());
}
