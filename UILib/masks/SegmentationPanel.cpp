#include "SegmentationPanel.h"
#include "HelpPageAddresses.h"
#include "PlatformHelpers.h"

#include "PolygonPreviewControl.h"
#include "PolygonTools.h"
#include "CoordinatePolygon.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "ParameterRegistry.h"
#include "PicklistWidget.h"
#include "PolygonChooserWidget.h"
#include "IntSliderControl.h"
#include "SegmentationModel.h"
#include "SegmentationRegion.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A tool's button: its action, the action's text as its tool tip.
QToolButton* toolButtonFor(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(24, 24);
    button->setProperty("FilterButton", true);
    return button;
}

// A thin sunken line between the panel's groups.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("SubHorizontalDivider", true);
    return line;
}

} // namespace

SegmentationPanel::SegmentationPanel(PolygonPreviewControl* polygons, QWidget* parent)
    : QWidget(parent), polygonControl(polygons)
{
    setObjectName(QStringLiteral("SegmentationPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(0, 0, 0, 0);
    helpRow->setSpacing(0);
    auto* hint = new QLabel(tr("Draw a polygon that covers the edges"), this);
    hint->setProperty("Information", true);
    helpRow->addWidget(hint);
    helpRow->addStretch(1);
    help = new QToolButton(this);
    help->setObjectName(QStringLiteral("selectionHelpButton"));
    help->setToolTip(tr("Get help on using the Selection tools"));
    QIcon helpIcon(QStringLiteral("res:help-normal.png"));
    helpIcon.addFile(QStringLiteral("res:help-active.png"), QSize(), QIcon::Active);
    help->setIcon(helpIcon);
    help->setIconSize(QSize(18, 18));
    help->setFixedSize(22, 22);
    help->setAutoRaise(true);
    help->setProperty("MenuIndicator", false);
    connect(help, &QToolButton::clicked, this, [this] { openHelp(helpAddress()); });
    helpRow->addWidget(help);
    layout->addLayout(helpRow);
    // One row of the seven tools, in the palette's order. Each action says
    // what it draws; a property it does not carry reads as 0 or false.
    struct Tool
    {
        const char* text;
        int type, regionType;
        QVariant include, markerSubType;
        const char *off, *on, *objectName;
    };
    const Tool table[ToolCount] = {
        { QT_TR_NOOP("Polygon Include"), CoordinatePolygon::PolygonType, CoordinatePolygon::StandardRegion, true, {},
          "polygon_include-normal", "polygon_include-active", "polygonButton" },
        { QT_TR_NOOP("Polygon Exclude"), CoordinatePolygon::PolygonType, CoordinatePolygon::StandardRegion, false, {},
          "polygon_exclude-normal", "polygon_exclude-active", "polygonExcludeButton" },
        { QT_TR_NOOP("Marker Include"), CoordinatePolygon::MarkerType, CoordinatePolygon::StandardRegion, {},
          int(CoordinatePolygon::Include), "marker-include-normal", "marker-include-active", "markerButton" },
        { QT_TR_NOOP("Marker Exclude"), CoordinatePolygon::MarkerType, CoordinatePolygon::StandardRegion, {},
          int(CoordinatePolygon::Exclude), "marker-exclude-normal", "marker-exclude-active", "markerExcludeButton" },
        { QT_TR_NOOP("Marker Border"), CoordinatePolygon::MarkerType, CoordinatePolygon::StandardRegion, {},
          int(CoordinatePolygon::Border), "marker-border-normal", "marker-border-active", "markerBorderButton" },
        { QT_TR_NOOP("Difference"), CoordinatePolygon::MarkerType, CoordinatePolygon::DifferenceRegion, {},
          int(CoordinatePolygon::Border), "brush-normal", nullptr, "differenceButton" },
        { QT_TR_NOOP("Lasso"), CoordinatePolygon::MarkerType, CoordinatePolygon::StandardRegion, {},
          int(CoordinatePolygon::Lasso), "marker-lasso-normal", "marker-lasso-active", "markerLassoButton" },
    };
    toolGroup = new QActionGroup(this);
    toolGroup->setExclusive(true);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    tools->addWidget(new QLabel(tr("Tool:"), this));
    tools->addSpacing(4);
    QToolButton** buttons[ToolCount] = { &include, &exclude, &markerInclude, &markerExclude,
                                         &markerBorder, &difference, &lasso };
    for (int index = 0; index < ToolCount; ++index) {
        const Tool& tool = table[index];
        QIcon icon(QStringLiteral("res:%1.png").arg(QLatin1String(tool.off)));
        if (tool.on)
            icon.addFile(QStringLiteral("res:%1.png").arg(QLatin1String(tool.on)), QSize(), QIcon::Normal, QIcon::On);
        auto* action = new QAction(icon, tr(tool.text), toolGroup);
        action->setCheckable(true);
        action->setData(index);
        action->setProperty("type", tool.type);
        action->setProperty("regionType", tool.regionType);
        if (tool.include.isValid())
            action->setProperty("include", tool.include);
        if (tool.markerSubType.isValid())
            action->setProperty("markerSubType", tool.markerSubType);
        QToolButton* button = toolButtonFor(action, this);
        button->setObjectName(QLatin1String(tool.objectName));
        *buttons[index] = button;
        tools->addWidget(button);
    }
    // The difference brush is unfinished: shown only to those who ask.
    difference->setVisible(QSettings().value(QStringLiteral("Debug/ShowDifferenceBrush"), false).toBool());
    toolAction(0)->setChecked(true);
    tools->addStretch(1);
    clearAll = new QToolButton(this);
    clearAll->setObjectName(QStringLiteral("clearButton"));
    clearAll->setText(tr("Clear"));
    remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("removeButton"));
    QIcon trash(QStringLiteral("res:trash-icon-normal.png"));
    trash.addFile(QStringLiteral("res:trash-icon-active.png"), QSize(), QIcon::Active);
    trash.addFile(QStringLiteral("res:trash-icon-disabled.png"), QSize(), QIcon::Disabled);
    remove->setIcon(trash);
    remove->setIconSize(QSize(20, 20));
    remove->setAutoRaise(true);
    overlayOptions = new PolygonTools(polygons, this);
    // While the overlay options are open the polygons stay shown.
    connect(overlayOptions, &PolygonTools::popupInProgressChanged, this, &SegmentationPanel::popupInProgressChanged);
    tools->addWidget(overlayOptions);
    layout->addLayout(tools);
    layout->addWidget(divider(this));
    // The row of the entry being edited: which, and of what kind.
    auto* chooserRow = new QHBoxLayout;
    chooserRow->setContentsMargins(0, 0, 0, 0);
    chooserRow->setSpacing(0);
    polygonChooser = new PolygonChooserWidget(this);
    chooserRow->addWidget(polygonChooser);
    chooserRow->addSpacing(8);
    polygonType = new PicklistWidget(this);
    polygonType->setObjectName(QStringLiteral("polygonTypePicklist"));
    polygonType->addItem(tr("Include"), true);
    polygonType->addItem(tr("Exclude"), false);
    markerType = new PicklistWidget(this);
    markerType->setObjectName(QStringLiteral("markerTypePicklist"));
    markerType->addItem(tr("Include"), int(CoordinatePolygon::Include));
    markerType->addItem(tr("Exclude"), int(CoordinatePolygon::Exclude));
    markerType->addItem(tr("Border"), int(CoordinatePolygon::Border));
    markerType->addItem(tr("Lasso"), int(CoordinatePolygon::Lasso));
    chooserRow->addWidget(polygonType);
    chooserRow->addWidget(markerType);
    chooserRow->addStretch(1);
    // The entry's own remove button beside it; Clear goes with Enabled.
    chooserRow->addWidget(remove);
    layout->addLayout(chooserRow);
    polygonType->hide();
    markerType->hide();
    connect(polygonType, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!polygonControl || polygonControl->currentRow() < 0)
            return;
        flushBulkChange();
        const bool include = polygonType->currentData().toBool();
        // The entry changes kind; the tool stays as chosen.
        polygonControl->setCurrentInclude(include);
        refresh();
        publish(step("Polygon", "Change Include"));
    });
    connect(markerType, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!polygonControl || polygonControl->currentRow() < 0)
            return;
        flushBulkChange();
        const int subType = markerType->currentData().toInt();
        if (subType == CoordinatePolygon::Lasso) {
            // One lasso at a time: one standing elsewhere is committed
            // first, keeping what it traced; its trace and its Clear and
            // Commit would otherwise act on the wrong one.
            const QPersistentModelIndex entry = polygonControl->model()->index(polygonControl->currentRow(), 0);
            const int standing = polygonControl->finishedLasso();
            if (standing >= 0 && standing != entry.row()) {
                polygonControl->removeLassoMarker();
                polygonControl->setCurrentRow(entry.row());
            }
        }
        // The entry changes kind; the tool stays as chosen.
        polygonControl->setCurrentMarkerSubType(subType);
        refresh();
        publish(step("Polygon", "Change Type"));
    });
    connect(polygonChooser, &PolygonChooserWidget::selectedIndexChanged, this, [this](int row) {
        if (!polygonControl)
            return;
        // Any choice in the chooser keeps what a standing lasso traced: the
        // lasso is committed.
        const int lasso = polygonControl->finishedLasso();
        if (lasso >= 0) {
            flushBulkChange();
            polygonControl->removeLassoMarker();
            polygonControl->setCurrentRow(row > lasso ? row - 1 : row);
            refresh();
            publish(tr("Commit"));
            return;
        }
        polygonControl->setCurrentRow(row);
    });
    connect(polygonChooser, &PolygonChooserWidget::popupInProgressChanged, this,
            &SegmentationPanel::popupInProgressChanged);
    if (polygonControl)
        connect(polygonChooser, &PolygonChooserWidget::overrideIndexChanged, polygonControl,
                &PolygonPreviewControl::setOverrideIndex);
    // A lasso stays drawn until it is taken back or kept.
    auto* lassoRow = new QHBoxLayout;
    lassoRow->setContentsMargins(0, 0, 0, 0);
    lassoRow->setSpacing(0);
    lassoClear = new QToolButton(this);
    lassoClear->setObjectName(QStringLiteral("lassoClearButton"));
    lassoClear->setText(tr("Clear"));
    lassoCommit = new QToolButton(this);
    lassoCommit->setObjectName(QStringLiteral("lassoCommitButton"));
    lassoCommit->setText(tr("Commit"));
    lassoRow->addWidget(lassoClear);
    lassoRow->addStretch(1);
    lassoRow->addWidget(lassoCommit);
    lassoClear->hide();
    lassoCommit->hide();
    // Each step comes back from the control: "Clear" as its change, the
    // commit as a removal.
    connect(lassoClear, &QToolButton::clicked, this, [this] {
        if (polygonControl)
            polygonControl->clearLasso();
    });
    connect(lassoCommit, &QToolButton::clicked, this, [this] {
        if (polygonControl)
            polygonControl->commitLasso();
    });
    buildOptions(layout, lassoRow);

    // Each tool click draws what it says: an entry of its kind becomes
    // current (Polygon Include draws its first polygon itself).
    connect(toolGroup, &QActionGroup::triggered, this, &SegmentationPanel::onToolTriggered);
    connect(remove, &QToolButton::clicked, this, &SegmentationPanel::removeSelectedPolygon);
    connect(clearAll, &QToolButton::clicked, this, [this] {
        if (!polygonControl || polygonControl->region().polygons().isEmpty())
            return;
        flushBulkChange();
        polygonControl->clearPolygons();
        refresh();
        publish(step("Polygon", "Clear"));
    });
    if (polygonControl) {
        connect(polygonControl, &PolygonPreviewControl::removeSelectedPolygon, this,
                &SegmentationPanel::removeSelectedPolygon);
        connect(polygonControl, &PolygonPreviewControl::currentRowChanged, this, &SegmentationPanel::refresh);
        // A press on another entry's handle chooses that entry.
        connect(polygonControl, &PolygonPreviewControl::selectPolygon, this, [this](int row) {
            polygonControl->setCurrentRow(row);
            refresh();
        });
        connect(polygonControl->model()->coordinateSelectionModel(), &QItemSelectionModel::currentChanged, this,
                &SegmentationPanel::refresh);
    }
    bulkTimer = new QTimer(this);
    bulkTimer->setSingleShot(true);
    bulkTimer->setInterval(1000);
    connect(bulkTimer, &QTimer::timeout, this, &SegmentationPanel::flushBulkChange);
    // A stopped control makes no more of a run: its step is taken at once.
    if (polygonControl)
        connect(polygonControl, &PolygonPreviewControl::runningChanged, this, [this](bool running) {
            if (!running && bulkTimer->isActive())
                flushBulkChange();
        });
    if (polygonControl) {
        connect(polygonControl, &PolygonPreviewControl::markerAdded, this, &SegmentationPanel::markerAdded);
        // The tool the user chose comes back, as a click on its button.
        // Only the include and exclude markers come back, and only when not
        // already chosen: a click on a chosen marker tool readies a new marker.
        connect(polygonControl, &PolygonPreviewControl::requestMarkerSubType, this, [this](int subType) {
            if (subType != CoordinatePolygon::Include && subType != CoordinatePolygon::Exclude)
                return;
            QAction* action = toolAction(subType == CoordinatePolygon::Include ? 2 : 3);
            if (!action->isChecked())
                action->trigger();
        });
        connect(polygonControl, &PolygonPreviewControl::segmentationChanged, this,
                [this](const QString& description, bool bulkChange) {
                    // An empty polygon, as the tools ready one, is no content yet.
                    const QList<CoordinatePolygon*>& before = region.polygons();
                    const bool hadContent =
                        !(before.isEmpty() || (before.size() == 1 && before.first()->coordinateCount() == 0));
                    region = polygonControl->region();
                    refresh();
                    if (region.polygons().size() == 1 && !hadContent)
                        emit requestShowMask();
                    if (bulkChange) {
                        if (description != pendingDescription)
                            flushBulkChange();
                        pendingDescription = description;
                        bulkTimer->start();
                        return;
                    }
                    flushBulkChange();
                    publish(description);
                });
    }
    refresh();
}

void SegmentationPanel::regionLoaded()
{
    if (polygonControl)
        region = polygonControl->region();
    refresh();
}

void SegmentationPanel::refresh()
{
    const int n = polygonControl ? polygonControl->region().polygons().size() : 0;
    clearAll->setEnabled(n > 0);
    remove->setEnabled(polygonControl && polygonControl->currentRow() >= 0);
    if (polygonControl && polygonChooser)
        polygonChooser->setSegmentation(polygonControl->region(), polygonControl->currentRow());
    // While a tool is being chosen the entry follows the tool, not the other way round.
    if (polygonControl && !choosingTool && polygonControl->currentRow() != toolFollowedRow) {
        toolFollowedRow = polygonControl->currentRow();
        followCurrentEntry();
    }
    if (polygonType) {
        const bool entry = polygonControl && polygonControl->currentRow() >= 0;
        const bool marker = entry && polygonControl->currentIsMarkerEntry();
        const int subType = marker ? polygonControl->currentMarkerSubType() : -1;
        polygonType->setVisible(entry && !marker);
        markerType->setVisible(marker);
        if (entry && !marker)
            polygonType->setCurrentIndex(polygonType->findData(polygonControl->currentInclude()));
        const int at = markerType->findData(subType);
        if (marker && at >= 0)
            markerType->setCurrentIndex(at);
    }
    if (lassoClear) {
        // The lasso's own controls while it is the entry chosen; Clear and
        // Commit need a drawn lasso.
        const int row = polygonControl ? polygonControl->currentRow() : -1;
        const bool lasso = row >= 0 && polygonControl->currentIsMarkerEntry()
            && polygonControl->currentMarkerSubType() == CoordinatePolygon::Lasso;
        const bool drawn = lasso && polygonControl->region().polygons().at(row)->coordinateCount() > 0;
        lassoClear->setVisible(lasso);
        lassoCommit->setVisible(lasso);
        lassoClear->setEnabled(drawn);
        lassoCommit->setEnabled(drawn);
        if (sensitivity)
            sensitivity->setVisible(lasso);
    }
    if (!polygonControl || !baseWidth)
        return;
    // The options of the current polygon or marker, and of the whole region.
    const bool entry = polygonControl->currentRow() >= 0;
    const bool marker = entry && polygonControl->currentIsMarkerEntry();
    const int subType = polygonControl->currentMarkerSubType();
    // A lasso has no outline width: its Sensitivity stands instead.
    baseWidth->setVisible(!(marker && subType == CoordinatePolygon::Lasso));
    baseWidth->showValue(polygonControl->currentWidth());
    borderWidth->setVisible(marker && (subType == CoordinatePolygon::Include || subType == CoordinatePolygon::Exclude));
    borderWidth->showValue(polygonControl->currentBorderWidth());
    const bool point = polygonControl->model()->coordinateSelectionModel()->currentIndex().isValid();
    pointsDivider->setVisible(!marker);
    selectedPoints->setVisible(!marker);
    selectedWidth->setVisible(!marker);
    selectedPoints->setEnabled(point);
    selectedWidth->setEnabled(point);
    selectedWidth->showValue(polygonControl->currentPointWidth());
    const SegmentationRegion& region = polygonControl->region();
    expand->showValue(region.expand());
    matting->showValue(region.matting());
    opacity->showValue(region.opacity());
    const QSignalBlocker blocker(enabled);
    enabled->setChecked(region.enabled());
}

void SegmentationPanel::followCurrentEntry()
{
    // Another entry became current (chosen, pressed on or loaded): its tool
    // is checked, without adding anything, and the next press draws with it.
    SegmentationModel* model = polygonControl->model();
    const int row = polygonControl->currentRow();
    if (!toolButton(0))
        return;
    if (row < 0 && model->rowCount() > 0)
        return;
    const QModelIndex entry = row >= 0 ? model->index(row, 0) : QModelIndex();
    const bool marker = model->data(entry, SegmentationModel::SegmentationType).toInt() == CoordinatePolygon::MarkerType;
    const int regionType = model->data(entry, SegmentationModel::SegmentationRegionType).toInt();
    int tool = -1;
    if (row < 0) {
        // An empty selection (another layer, or none yet) starts over with
        // Polygon Include, the one tool that needs no entry readied.
        tool = 0;
    } else if (!marker) {
        tool = model->data(entry, SegmentationModel::SegmentationInclude).toBool() ? 0 : 1;
    } else {
        switch (model->data(entry, SegmentationModel::SegmentationSubType).toInt()) {
        case CoordinatePolygon::Border:
            tool = regionType != CoordinatePolygon::StandardRegion ? 5 : 4;
            break;
        case CoordinatePolygon::Include:
            tool = 2;
            break;
        case CoordinatePolygon::Exclude:
            tool = 3;
            break;
        case CoordinatePolygon::Lasso:
            tool = ToolCount - 1;
            break;
        default:
            return;
        }
    }
    const int before = currentTool();
    if (QAction* action = toolAction(tool))
        action->setChecked(true);
    polygonControl->setLassoMode(tool == ToolCount - 1);
    if (tool == 0 || tool == 1)
        polygonControl->setInclude(tool == 0);
    else if (tool != ToolCount - 1)
        polygonControl->setMarkerTool(model->data(entry, SegmentationModel::SegmentationSubType).toInt(), regionType);
    if (currentTool() != before)
        emit toolChanged();
}

QString SegmentationPanel::step(const char* what, const char* change) const
{
    return tr("%1;;%2").arg(tr(what), tr(change));
}

void SegmentationPanel::buildOptions(QVBoxLayout* layout, QHBoxLayout* lassoRow)
{
    // The window's measure, so these labels line up with every other panel's.
    auto fit = [](const QStringList& labels) {
        EditWindowServices* window = EditWindowServices::installed();
        return window ? window->sliderLabelWidth(labels) : EditWindowServices::measuredSliderLabelWidth(labels);
    };
    const int polygonLabels = fit({ tr("Base Width"), tr("Border Width"), tr("Relative Width") });
    baseWidth = new DoubleSliderControl(0, tr("Base Width"), tr("Width of the polygon outline"), polygonLabels, 2, 0.1,
                                        10.0, 0.01);
    baseWidth->setObjectName(QStringLiteral("widthSlider"));
    baseWidth->setPivot(0.5, 1.0);
    baseWidth->setStepSizes(0.01, 0.1, 1);
    baseWidth->setFallbackDefault(1);
    borderWidth = new DoubleSliderControl(0, tr("Border Width"), QString(), polygonLabels, 2, 0.0, 20.0, 0.1);
    borderWidth->setObjectName(QStringLiteral("borderWidthSlider"));
    borderWidth->setStepSizes(0.01, 0.1, 1);
    borderWidth->setFallbackDefault(10);
    selectedPoints = new QLabel(tr("Selected Points:"), this);
    selectedWidth = new DoubleSliderControl(0, tr("Relative Width"), tr("Width of the polygon outline"),
                                            polygonLabels, 2, 0.01, 2.0, 0.01);
    selectedWidth->setObjectName(QStringLiteral("selectedWidthSlider"));
    selectedWidth->setStepSizes(0.01, 0.05, 0.25);
    selectedWidth->setFallbackDefault(1);
    sensitivity = new DoubleSliderControl(fourCharCode("BRls"), tr("Sensitivity"),
                                          tr("Control how sensitive the lasso is to changes at the edge"),
                                          fit({ tr("Sensitivity") }), 1, 0.0, 100.0, 0.01);
    sensitivity->setObjectName(QStringLiteral("lassoSensitivitySlider"));
    sensitivity->setStepSizes(0.1, 1, 10);
    const QVariant sensitivityDefault = ParameterRegistry::instance().defaultValue(fourCharCode("BRls"));
    sensitivity->setFallbackDefault(sensitivityDefault.isValid() ? sensitivityDefault.toDouble() : 50.0);
    sensitivity->hide();
    const int edgeLabels = fit({ tr("Expand"), tr("Matting"), tr("Opacity") });
    expand = new DoubleSliderControl(0, tr("Expand"), tr("Expand or contract the mask"), edgeLabels, 2, -11.0, 11.0,
                                     0.01);
    expand->setObjectName(QStringLiteral("expandSlider"));
    expand->setStepSizes(0.01, 0.1, 1);
    expand->setFallbackDefault(0);
    matting = new IntSliderControl(0, tr("Matting"), QString(), 0, 5, edgeLabels);
    matting->setObjectName(QStringLiteral("mattingSlider"));
    matting->setStepSizes(1, 1, 2);
    matting->setFallbackDefault(1);
    opacity = new IntSliderControl(0, tr("Opacity"), QString(), -100, 100, edgeLabels);
    opacity->setObjectName(QStringLiteral("opacitySlider"));
    opacity->setStepSizes(1, 5, 15);
    opacity->setFallbackDefault(100);
    pointsDivider = divider(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{ baseWidth, borderWidth, pointsDivider, selectedPoints,
                                                            selectedWidth, sensitivity })
        layout->addWidget(widget);
    layout->addLayout(lassoRow);
    layout->addWidget(divider(this));
    layout->addWidget(new QLabel(tr("Edge Options:"), this));
    layout->addWidget(expand);
    layout->addWidget(matting);
    layout->addSpacing(8);
    layout->addWidget(opacity);
    enabled = new QCheckBox(tr("Enabled"), this);
    enabled->setObjectName(QStringLiteral("enabledCheckBox"));
    enabled->setChecked(true);
    auto* switches = new QHBoxLayout;
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(0);
    switches->addWidget(enabled);
    switches->addStretch(1);
    switches->addWidget(clearAll);
    layout->addLayout(switches);
    borderWidth->hide();

    // A drag of a width or of the sensitivity is a scrub from its first
    // change to its undo step.
    for (SliderControl* slider : std::initializer_list<SliderControl*>{ baseWidth, borderWidth, selectedWidth,
                                                                         sensitivity }) {
        connect(slider, &ParameterControl::ValueChanged, this, [this] { setScrubbing(true); });
        connect(slider, &SliderControl::AddUndoStep, this, [this] { setScrubbing(false); });
    }
    // Widths go to the control as they move; the step is taken at the end.
    connect(baseWidth, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        if (polygonControl->ensureEntry()) {
            refresh();
            publish(QString());
        }
        polygonControl->setWidth(value.toDouble());
    });
    connect(borderWidth, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { polygonControl->setBorderWidth(value.toDouble()); });
    connect(selectedWidth, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& value) { polygonControl->setSelectedWidth(value.toDouble()); });
    const std::pair<SliderControl*, QString> widthSteps[] = { { baseWidth, step("Polygon", "Change Width") },
                                                              { borderWidth, step("Polygon", "Change Border") },
                                                              { selectedWidth, step("Polygon", "Change Width") } };
    for (const auto& row : widthSteps)
        connect(row.first, &SliderControl::AddUndoStep, this, [this, text = row.second] {
            if (polygonControl->currentRow() >= 0)
                publish(text);
        });
    // The edge options reach the mask while they move: one step at the end.
    const std::pair<SliderControl*, QString> edgeSteps[] = { { expand, step("Expand", "Changed") },
                                                             { matting, step("Matting", "Changed") },
                                                             { opacity, step("Opacity", "Changed") } };
    for (const auto& row : edgeSteps) {
        connect(row.first, &ParameterControl::ValueChanged, this, [this, slider = row.first](int, const QVariant& value) {
            // The moved slider's own value: its display may lag behind.
            slider->showValue(value.toDouble());
            storeEdgeOptions();
            publish(QString());
        });
        connect(row.first, &SliderControl::AddUndoStep, this,
                [this, text = row.second] { publish(text); });
    }
    connect(enabled, &QCheckBox::clicked, this, [this](bool on) {
        storeEdgeOptions();
        publish(on ? step("Polygon", "Enabled") : step("Polygon", "Disabled"));
    });
}

void SegmentationPanel::storeEdgeOptions()
{
    if (polygonControl->ensureEntry())
        refresh();
    polygonControl->setEdgeOptions(expand->sliderValue(), int(std::lround(matting->sliderValue())),
                                   int(std::lround(opacity->sliderValue())), enabled->isChecked());
}

QToolButton* SegmentationPanel::markerButton(int markerSubType) const
{
    switch (markerSubType) {
    case CoordinatePolygon::Include:
        return markerInclude;
    case CoordinatePolygon::Exclude:
        return markerExclude;
    case CoordinatePolygon::Border:
        return markerBorder;
    default:
        return nullptr;
    }
}

void SegmentationPanel::removeSelectedPolygon()
{
    flushBulkChange();
    if (!polygonControl)
        return;
    // The lasso taken away right after what it traced keeps the trace: that
    // is the lasso's commit.
    const QList<CoordinatePolygon*>& entries = polygonControl->region().polygons();
    const int row = polygonControl->currentRow();
    const bool commit = row >= 0 && row < entries.size() && entries.size() >= 2
        && entries.at(row)->type() == CoordinatePolygon::MarkerType
        && entries.at(row)->subType() == CoordinatePolygon::Lasso
        && entries.last()->type() == CoordinatePolygon::PolygonType
        && entries.last()->identifier() == entries.at(row)->identifier();
    if (!polygonControl->removeCurrent())
        return;
    refresh();
    publish(commit ? step("Lasso", "Commit") : step("Polygon", "Remove"));
}

void SegmentationPanel::publish(const QString& description)
{
    // The working copy takes what the panel's own operations left in the
    // control before the mask reads it.
    if (polygonControl)
        region = polygonControl->region();
    emit segmentationChanged(description);
}

void SegmentationPanel::setBulkDelay(int milliseconds)
{
    bulkTimer->setInterval(milliseconds);
}

bool SegmentationPanel::isBulkChangePending() const
{
    return !pendingDescription.isEmpty();
}

void SegmentationPanel::flushBulkChange()
{
    bulkTimer->stop();
    if (pendingDescription.isEmpty())
        return;
    const QString text = pendingDescription;
    pendingDescription.clear();
    publish(text);
}

void SegmentationPanel::hideEvent(QHideEvent* event)
{
    // Leaving the Selection sub-panel records what the wheel changed.
    flushBulkChange();
    QWidget::hideEvent(event);
}

QString SegmentationPanel::helpAddress()
{
    return HelpPageAddresses::selecting();
}

void SegmentationPanel::openHelp(const QString& address)
{
    const QUrl url(address);
    // A translation could name anything: only a web page opens.
    if (!HelpPageAddresses::isWebPage(url)) {
        LogToConsole(QStringLiteral("[Warning] - SegmentationPanel: the help address \"%1\" is not an https "
                                    "address; nothing opens").arg(address));
        return;
    }
    if (helpOpener)
        helpOpener(url);
    else if (!openUrlInDesktop(url))
        LogToConsole(QStringLiteral("[Warning] - SegmentationPanel: no browser opened %1").arg(address));
}

void SegmentationPanel::commitPendingLasso()
{
    if (!polygonControl)
        return;
    // Only a finished lasso directly before what it traced: a lasso whose
    // trace has not come back yet would lose it.
    const QList<CoordinatePolygon*>& entries = polygonControl->region().polygons();
    const int lasso = polygonControl->finishedLasso();
    if (entries.size() < 2 || lasso != entries.size() - 2)
        return;
    const CoordinatePolygon* traced = entries.last();
    if (traced->type() != CoordinatePolygon::PolygonType || traced->identifier() != entries.at(lasso)->identifier())
        return;
    polygonControl->setCurrentRow(lasso);
    polygonControl->commitLasso();
}

void SegmentationPanel::brushPanelToggled(bool shown)
{
    if (!shown)
        commitPendingLasso();
}

void SegmentationPanel::setScrubbing(bool on)
{
    if (scrubbing == on)
        return;
    scrubbing = on;
    emit scrubInProgressChanged(on);
}

QToolButton* SegmentationPanel::toolButton(int index) const
{
    QToolButton* const buttons[ToolCount] = { include, exclude, markerInclude, markerExclude, markerBorder,
                                              difference, lasso };
    return index >= 0 && index < ToolCount ? buttons[index] : nullptr;
}

QAction* SegmentationPanel::toolAction(int index) const
{
    const QList<QAction*> actions = toolGroup ? toolGroup->actions() : QList<QAction*>();
    return index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
}

int SegmentationPanel::currentTool() const
{
    for (int index = 0; index < ToolCount - 1; ++index)
        if (toolAction(index)->isChecked())
            return index;
    return ToolCount - 1;
}

void SegmentationPanel::setCurrentTool(int index)
{
    // As a click would: the hidden difference button's action still works.
    if (QAction* action = toolAction(index))
        action->trigger();
}

void SegmentationPanel::onToolTriggered(QAction* action)
{
    const int index = toolGroup->actions().indexOf(action);
    if (index < 0)
        return;
    flushBulkChange();
    if (!polygonControl)
        return;
    choosingTool = true;
    chooseTool(index);
    choosingTool = false;
    toolFollowedRow = polygonControl->currentRow();
}

void SegmentationPanel::chooseTool(int index)
{
    // What the tool draws, as its action carries it.
    struct Kind
    {
        int type, regionType;
        bool include;
        int subType;
    };
    const QAction* action = toolAction(index);
    const int type = action->property("type").toInt();
    // A marker carries no include flag of its own; its entry keeps the
    // stored default, true.
    const Kind kind { type, action->property("regionType").toInt(),
                      type == CoordinatePolygon::MarkerType || action->property("include").toBool(),
                      action->property("markerSubType").toInt() };
    const bool marker = kind.type == CoordinatePolygon::MarkerType;
    const auto chosen = [this] { emit toolChanged(); };
    // The lasso readies its marker as the other marker tools do; the drag
    // draws into it.
    const bool lasso = index == ToolCount - 1;
    SegmentationModel* model = polygonControl->model();
    const int row = polygonControl->currentRow();
    const QModelIndex entry = row >= 0 ? model->index(row, 0) : QModelIndex();
    const bool empty = model->rowCount() == 0;
    // A marker tool clicked again readies a fresh marker (or rewrites an
    // empty one): only a polygon tool can already be what is drawn.
    const bool same = !marker && entry.isValid()
        && model->data(entry, SegmentationModel::SegmentationType).toInt() == kind.type
        && model->data(entry, SegmentationModel::SegmentationRegionType).toInt() == kind.regionType
        && model->data(entry, SegmentationModel::SegmentationInclude).toBool() == kind.include;
    const bool blank = entry.isValid() && model->rowCount(entry) == 0;
    polygonControl->setLassoMode(lasso);
    // The next press draws with the tool; the entry is made below.
    if (marker && !lasso)
        polygonControl->setMarkerTool(kind.subType, kind.regionType);
    else if (!marker)
        polygonControl->setInclude(kind.include);
    if (empty && index == 0) {
        chosen();
        return;
    }
    if (same) {
        // The current entry already is this kind: nothing changes.
        return;
    }
    if (blank) {
        polygonControl->setCurrentRow(row);
        polygonControl->changeEmptyEntry(kind.type, kind.regionType, kind.include, kind.subType);
        refresh();
        publish(step("Polygon", "Mode"));
        chosen();
        return;
    }
    const bool lassoRemoved = polygonControl->removeLassoMarker();
    if (!(lassoRemoved && index == 0))
        polygonControl->addEntry(kind.type, kind.regionType, kind.include, kind.subType, empty);
    else
        // What the lasso traced stays the one edited.
        polygonControl->setCurrentRow(model->rowCount() - 1);
    refresh();
    publish(step("Polygon", "Add"));
    chosen();
}
