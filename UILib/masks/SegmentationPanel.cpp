#include "SegmentationPanel.h"

#include "PolygonPreviewControl.h"
#include "PolygonTools.h"
#include "CoordinatePolygon.h"
#include "DoubleSliderControl.h"
#include "PicklistWidget.h"
#include "PolygonChooserWidget.h"
#include "IntSliderControl.h"
#include "SegmentationModel.h"
#include "SegmentationRegion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QToolButton* checkable(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setProperty("FilterButton", true);
    return button;
}

} // namespace

SegmentationPanel::SegmentationPanel(PolygonPreviewControl* polygons, QWidget* parent)
    : QWidget(parent), polygonControl(polygons)
{
    setObjectName(QStringLiteral("SegmentationPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* tools = new QHBoxLayout;
    include = checkable(tr("Include"),
                        tr("Draw a polygon around what the selection includes (Alt-drag draws a freehand run)"),
                        this);
    exclude = checkable(tr("Exclude"),
                        tr("Draw a polygon around what the selection leaves out (Alt-drag draws a freehand run)"),
                        this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(include);
    group->addButton(exclude);
    // The markers' buttons say which marker by their row.
    markerInclude = checkable(tr("Include"),
                              tr("Marker Include: paint over what the selection takes (hold Alt for Marker Exclude)"),
                              this);
    markerExclude = checkable(tr("Exclude"),
                              tr("Marker Exclude: paint over what the selection leaves out (hold Alt for Marker "
                                 "Include)"),
                              this);
    markerBorder = checkable(tr("Border"), tr("Marker Border: paint along the edge of the subject"), this);
    markerInclude->setObjectName(QStringLiteral("markerButton"));
    markerExclude->setObjectName(QStringLiteral("markerExcludeButton"));
    markerBorder->setObjectName(QStringLiteral("markerBorderButton"));
    for (QToolButton* button : { markerInclude, markerExclude, markerBorder })
        group->addButton(button);
    include->setChecked(true);
    const int labelWidth = std::max(fontMetrics().horizontalAdvance(tr("Polygon:")),
                                    fontMetrics().horizontalAdvance(tr("Marker:")));
    auto* polygonLabel = new QLabel(tr("Polygon:"), this);
    polygonLabel->setFixedWidth(labelWidth);
    tools->addWidget(polygonLabel);
    tools->addWidget(include);
    tools->addWidget(exclude);
    tools->addStretch(1);
    layout->addLayout(tools);
    tools = new QHBoxLayout;
    auto* markerLabel = new QLabel(tr("Marker:"), this);
    markerLabel->setFixedWidth(labelWidth);
    tools->addWidget(markerLabel);
    tools->addWidget(markerInclude);
    tools->addWidget(markerExclude);
    tools->addWidget(markerBorder);
    tools->addStretch(1);
    clearAll = new QToolButton(this);
    clearAll->setText(tr("Clear"));
    clearAll->setToolTip(tr("Remove every polygon of the selection"));
    tools->addWidget(clearAll);
    remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setIcon(QIcon(QStringLiteral("res:trash-icon-normal.png")));
    remove->setText(tr("Remove"));
    remove->setToolTip(tr("Remove the current polygon or marker"));
    remove->setAutoRaise(true);
    tools->addWidget(remove);
    overlayOptions = new PolygonTools(polygons, this);
    tools->addWidget(overlayOptions);
    layout->addLayout(tools);
    // The row of the entry being edited: which, and of what kind.
    auto* chooserRow = new QHBoxLayout;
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
    chooserRow->addWidget(polygonType);
    chooserRow->addWidget(markerType);
    chooserRow->addStretch(1);
    layout->addLayout(chooserRow);
    polygonType->hide();
    markerType->hide();
    connect(polygonType, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!polygonControl || polygonControl->currentRow() < 0)
            return;
        flushBulkChange();
        const bool include = polygonType->currentData().toBool();
        polygonControl->setCurrentInclude(include);
        // The tool follows the polygon.
        (include ? this->include : exclude)->setChecked(true);
        refresh();
        emit segmentationChanged(step("Polygon", "Change Include"));
    });
    connect(markerType, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!polygonControl || polygonControl->currentRow() < 0)
            return;
        flushBulkChange();
        const int subType = markerType->currentData().toInt();
        polygonControl->setCurrentMarkerSubType(subType);
        if (QToolButton* button = markerButton(subType))
            button->setChecked(true);
        refresh();
        emit segmentationChanged(step("Polygon", "Change Type"));
    });
    connect(polygonChooser, &PolygonChooserWidget::selectedIndexChanged, this, [this](int row) {
        if (polygonControl)
            polygonControl->setCurrentRow(row);
    });
    connect(polygonChooser, &PolygonChooserWidget::popupInProgressChanged, this,
            &SegmentationPanel::popupInProgressChanged);
    if (polygonControl)
        connect(polygonChooser, &PolygonChooserWidget::overrideIndexChanged, polygonControl,
                &PolygonPreviewControl::setOverrideIndex);
    // A lasso stays drawn until it is taken back or kept.
    auto* lassoRow = new QHBoxLayout;
    lassoClear = new QToolButton(this);
    lassoClear->setObjectName(QStringLiteral("lassoClearButton"));
    lassoClear->setText(tr("Clear"));
    lassoClear->setToolTip(tr("Remove the lasso and what it traced"));
    lassoCommit = new QToolButton(this);
    lassoCommit->setObjectName(QStringLiteral("lassoCommitButton"));
    lassoCommit->setText(tr("Commit"));
    lassoCommit->setToolTip(tr("Keep what the lasso traced and remove the lasso"));
    lassoRow->addWidget(lassoClear);
    lassoRow->addStretch(1);
    lassoRow->addWidget(lassoCommit);
    layout->addLayout(lassoRow);
    lassoClear->hide();
    lassoCommit->hide();
    connect(lassoClear, &QToolButton::clicked, this, [this] {
        flushBulkChange();
        if (polygonControl && polygonControl->clearLasso()) {
            refresh();
            emit segmentationChanged(step("Lasso", "Clear"));
        }
    });
    connect(lassoCommit, &QToolButton::clicked, this, [this] {
        flushBulkChange();
        if (polygonControl && polygonControl->commitLasso()) {
            refresh();
            emit segmentationChanged(step("Lasso", "Commit"));
        }
    });
    count = new QLabel(this);
    count->setProperty("Information", true);
    count->setWordWrap(true);
    layout->addWidget(count);
    buildOptions(layout);

    // A tool of the panel ends the lasso the palette may have chosen.
    const auto endLasso = [this] {
        if (polygonControl)
            polygonControl->setLassoMode(false);
    };
    const std::pair<QToolButton*, int> toolNumbers[] = { { include, 5 },       { exclude, 6 },      { markerInclude, 7 },
                                                   { markerExclude, 8 }, { markerBorder, 9 } };
    for (const auto& tool : toolNumbers)
        connect(tool.first, &QToolButton::clicked, this, [this, endLasso, number = tool.second] {
            endLasso();
            emit toolChosen(number);
        });
    connect(include, &QToolButton::toggled, this, [this](bool on) {
        if (polygonControl && on)
            polygonControl->setInclude(true);
    });
    connect(exclude, &QToolButton::toggled, this, [this](bool on) {
        if (polygonControl && on)
            polygonControl->setInclude(false);
    });
    const std::pair<QToolButton*, int> markers[] = { { markerInclude, CoordinatePolygon::Include },
                                                     { markerExclude, CoordinatePolygon::Exclude },
                                                     { markerBorder, CoordinatePolygon::Border } };
    for (const auto& marker : markers)
        connect(marker.first, &QToolButton::toggled, this, [this, subType = marker.second](bool on) {
            if (polygonControl && on)
                polygonControl->setMarkerTool(subType);
        });
    connect(remove, &QToolButton::clicked, this, &SegmentationPanel::removeSelectedPolygon);
    connect(clearAll, &QToolButton::clicked, this, [this] {
        if (!polygonControl || polygonControl->region().polygons().isEmpty())
            return;
        flushBulkChange();
        polygonControl->clear();
        refresh();
        emit segmentationChanged(tr("%1;;%2").arg(tr("Selection"), tr("Clear")));
    });
    if (polygonControl) {
        connect(polygonControl, &PolygonPreviewControl::removeSelectedPolygon, this,
                &SegmentationPanel::removeSelectedPolygon);
        connect(polygonControl, &PolygonPreviewControl::currentRowChanged, this, &SegmentationPanel::refresh);
        connect(polygonControl->model()->coordinateSelectionModel(), &QItemSelectionModel::currentChanged, this,
                &SegmentationPanel::refresh);
    }
    bulkTimer = new QTimer(this);
    bulkTimer->setSingleShot(true);
    bulkTimer->setInterval(1000);
    connect(bulkTimer, &QTimer::timeout, this, &SegmentationPanel::flushBulkChange);
    if (polygonControl)
        connect(polygonControl, &PolygonPreviewControl::segmentationChanged, this,
                [this](const QString& description, bool bulkChange) {
                    refresh();
                    const QString text =
                        description.isEmpty() ? QString() : tr("%1;;%2").arg(tr("Selection"), description);
                    if (bulkChange) {
                        if (text != pendingDescription)
                            flushBulkChange();
                        pendingDescription = text;
                        bulkTimer->start();
                        return;
                    }
                    flushBulkChange();
                    emit segmentationChanged(text);
                });
    refresh();
}

void SegmentationPanel::refresh()
{
    const int n = polygonControl ? polygonControl->region().polygons().size() : 0;
    count->setText(n == 0 ? tr("Click on the image to place the points of a polygon; click its first point or "
                               "double-click to close it. Markers are painted.")
                          : tr("%n mark(s)", nullptr, n));
    count->setToolTip(tr("Drag a point to move it, or an edge to add one; Ctrl-click or drag a rectangle to select "
                         "points; Delete removes the selected points, the arrows move them."));
    clearAll->setEnabled(n > 0);
    remove->setEnabled(polygonControl && polygonControl->currentRow() >= 0);
    if (polygonControl && polygonChooser)
        polygonChooser->setSegmentation(polygonControl->region(), polygonControl->currentRow());
    if (polygonType) {
        const bool entry = polygonControl && polygonControl->currentRow() >= 0;
        const bool marker = entry && polygonControl->currentIsMarkerEntry();
        const int subType = marker ? polygonControl->currentMarkerSubType() : -1;
        polygonType->setVisible(entry && !marker);
        markerType->setVisible(marker && subType != CoordinatePolygon::Lasso);
        if (entry && !marker)
            polygonType->setCurrentIndex(polygonType->findData(polygonControl->currentInclude()));
        const int at = markerType->findData(subType);
        if (marker && at >= 0)
            markerType->setCurrentIndex(at);
    }
    if (lassoClear) {
        const bool lasso = polygonControl && polygonControl->hasLasso();
        lassoClear->setVisible(lasso);
        lassoCommit->setVisible(lasso);
    }
    if (!polygonControl || !baseWidth)
        return;
    // The options of the current polygon or marker, and of the whole region.
    const bool entry = polygonControl->currentRow() >= 0;
    const bool marker = entry && polygonControl->currentIsMarkerEntry();
    const int subType = polygonControl->currentMarkerSubType();
    baseWidth->showValue(polygonControl->currentWidth());
    borderWidth->setVisible(marker && (subType == CoordinatePolygon::Include || subType == CoordinatePolygon::Exclude));
    borderWidth->showValue(polygonControl->currentBorderWidth());
    const bool point = polygonControl->model()->coordinateSelectionModel()->currentIndex().isValid();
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

QString SegmentationPanel::step(const char* what, const char* change) const
{
    return tr("%1;;%2").arg(tr(what), tr(change));
}

void SegmentationPanel::buildOptions(QVBoxLayout* layout)
{
    auto fit = [this](const QStringList& labels) {
        int width = 0;
        for (const QString& label : labels)
            width = std::max(width, fontMetrics().horizontalAdvance(label));
        return width + 6;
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
    for (QWidget* widget : std::initializer_list<QWidget*>{ baseWidth, borderWidth, selectedPoints, selectedWidth })
        layout->addWidget(widget);
    layout->addWidget(new QLabel(tr("Edge Options:"), this));
    for (QWidget* widget : std::initializer_list<QWidget*>{ expand, matting, opacity })
        layout->addWidget(widget);
    enabled = new QCheckBox(tr("Enabled"), this);
    enabled->setObjectName(QStringLiteral("enabledCheckBox"));
    enabled->setChecked(true);
    layout->addWidget(enabled);
    borderWidth->hide();

    // Widths go to the control as they move; the step is taken at the end.
    connect(baseWidth, &ParameterControl::ValueChanged, this, [this](int, const QVariant& value) {
        if (polygonControl->ensureEntry()) {
            refresh();
            emit segmentationChanged(QString());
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
                emit segmentationChanged(text);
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
            emit segmentationChanged(QString());
        });
        connect(row.first, &SliderControl::AddUndoStep, this,
                [this, text = row.second] { emit segmentationChanged(text); });
    }
    connect(enabled, &QCheckBox::clicked, this, [this](bool on) {
        storeEdgeOptions();
        emit segmentationChanged(on ? step("Polygon", "Enabled") : step("Polygon", "Disabled"));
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
    if (!polygonControl || !polygonControl->removeCurrent())
        return;
    refresh();
    emit segmentationChanged(tr("%1;;%2").arg(tr("Polygon"), tr("Remove")));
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
    emit segmentationChanged(text);
}

void SegmentationPanel::hideEvent(QHideEvent* event)
{
    // Leaving the Selection sub-panel records what the wheel changed.
    flushBulkChange();
    QWidget::hideEvent(event);
}
