#include "SegmentationPanel.h"

#include "PolygonPreviewControl.h"
#include "PolygonTools.h"
#include "CoordinatePolygon.h"
#include "SegmentationRegion.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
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
    include = checkable(tr("Include"), tr("Draw a polygon around what the selection includes"), this);
    exclude = checkable(tr("Exclude"), tr("Draw a polygon around what the selection leaves out"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(include);
    group->addButton(exclude);
    // The markers' buttons say which marker by their row.
    markerInclude = checkable(tr("Include"), tr("Marker Include: paint over what the selection takes"), this);
    markerExclude = checkable(tr("Exclude"), tr("Marker Exclude: paint over what the selection leaves out"), this);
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
    count = new QLabel(this);
    count->setProperty("Information", true);
    count->setWordWrap(true);
    layout->addWidget(count);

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
        polygonControl->clear();
        refresh();
        emit segmentationChanged(tr("%1;;%2").arg(tr("Selection"), tr("Clear")));
    });
    if (polygonControl) {
        connect(polygonControl, &PolygonPreviewControl::removeSelectedPolygon, this,
                &SegmentationPanel::removeSelectedPolygon);
        connect(polygonControl, &PolygonPreviewControl::currentRowChanged, this, &SegmentationPanel::refresh);
    }
    if (polygonControl)
        connect(polygonControl, &PolygonPreviewControl::segmentationChanged, this,
                [this](const QString& description, bool) {
                    refresh();
                    emit segmentationChanged(description.isEmpty()
                                                 ? QString()
                                                 : tr("%1;;%2").arg(tr("Selection"), description));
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
    if (!polygonControl || !polygonControl->removeCurrent())
        return;
    refresh();
    emit segmentationChanged(tr("%1;;%2").arg(tr("Polygon"), tr("Remove")));
}
