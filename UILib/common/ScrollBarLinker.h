#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QAbstractSlider;

// Lets sliders or scroll bars outside a scroll area drive and follow the
// area's own scroll bar of the same orientation: range, value and page step
// stay in step both ways. Parented to the area, so it goes with it.
class ScrollBarLinker : public QObject
{
    Q_OBJECT

public:
    explicit ScrollBarLinker(QAbstractScrollArea* area);
    ~ScrollBarLinker() override;

    // A null slider is ignored.
    void addScrollBar(QAbstractSlider* slider);

protected:
    // Resizes of the area give the linked sliders their new page step.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractScrollArea> area_;
    // The same object for comparing and unhooking: the area may be half
    // destroyed (only its QObject left) when those happen.
    QPointer<QObject> watched_;
    QList<QPointer<QAbstractSlider>> sliders_;
};
