#include "SegmentationPanel.h"

#include "PolygonPreviewControl.h"
#include "PolygonTools.h"
#include "SegmentationRegion.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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
    include->setChecked(true);
    tools->addWidget(include);
    tools->addWidget(exclude);
    tools->addStretch(1);
    clearAll = new QToolButton(this);
    clearAll->setText(tr("Clear"));
    clearAll->setToolTip(tr("Remove every polygon of the selection"));
    tools->addWidget(clearAll);
    overlayOptions = new PolygonTools(polygons, this);
    tools->addWidget(overlayOptions);
    layout->addLayout(tools);
    count = new QLabel(this);
    count->setProperty("Information", true);
    count->setWordWrap(true);
    layout->addWidget(count);

    connect(include, &QToolButton::toggled, this, [this](bool on) {
        if (polygonControl)
            polygonControl->setInclude(on);
    });
    connect(clearAll, &QToolButton::clicked, this, [this] {
        if (!polygonControl || polygonControl->region().polygons().isEmpty())
            return;
        polygonControl->clear();
        refresh();
        emit segmentationChanged(tr("%1;;%2").arg(tr("Selection"), tr("Clear")));
    });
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
                               "double-click to close it.")
                          : tr("%n polygon(s)", nullptr, n));
    clearAll->setEnabled(n > 0);
}
