/*
 * Couples outside sliders with a scroll area's own bars. addScrollBar copies the bar's present
 * state and then connects both directions, while an event filter on the area refreshes page steps
 * on resize. QPointers let the area or a slider be destroyed first.
 */
#include "ScrollBarLinker.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QEvent>
#include <QGraphicsView>
#include <QResizeEvent>
#include <QScrollBar>

ScrollBarLinker::ScrollBarLinker(QAbstractScrollArea* area) : QObject(area), area_(area), watched_(area)
{
    area->installEventFilter(this);
}

ScrollBarLinker::~ScrollBarLinker()
{
    if (watched_)
        watched_->removeEventFilter(this);
}

void ScrollBarLinker::addScrollBar(QAbstractSlider* slider)
{
    if (!slider || !area_)
        return;
    QScrollBar* source =
        slider->orientation() == Qt::Horizontal ? area_->horizontalScrollBar() : area_->verticalScrollBar();
    // A graphics view scrolls by pixels: one step of the outside bar moves it
    // as far as a step of a list.
    const int factor = qobject_cast<QGraphicsView*>(area_.data()) ? 30 : 1;
    // The range goes before the value, because a slider clamps its value to the range it has at
    // that moment.
    slider->setRange(source->minimum(), source->maximum());
    slider->setValue(source->value());
    slider->setPageStep(source->pageStep());
    slider->setSingleStep(source->singleStep() * factor);
    connect(source, &QAbstractSlider::rangeChanged, slider, &QAbstractSlider::setRange);
    connect(source, &QAbstractSlider::valueChanged, slider, &QAbstractSlider::setValue);
    // The two-way link does not loop: setValue emits valueChanged only when the value really
    // changes.
    connect(slider, &QAbstractSlider::valueChanged, source, &QAbstractSlider::setValue);
    sliders_.append(slider);
}

bool ScrollBarLinker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_.data() && event->type() == QEvent::Resize) {
        // The page step becomes the area's new extent along the slider: 400 by 300 gives 400 to a
        // horizontal one and 300 to a vertical one.
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        for (const QPointer<QAbstractSlider>& slider : qAsConst(sliders_)) {
            if (slider)
                slider->setPageStep(slider->orientation() == Qt::Horizontal ? size.width() : size.height());
        }
    }
    return QObject::eventFilter(watched, event);
}
