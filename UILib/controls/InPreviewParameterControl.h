#pragma once

#include "ParameterControl.h"

#include <QGraphicsItem>

// The base of the controls that draw over the preview: a parameter control
// and a graphics item of the preview's scene at once.
class InPreviewParameterControl : public ParameterControl, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit InPreviewParameterControl(QWidget* parent = nullptr);

signals:
    // The control became active or inactive on the preview.
    void activeChanged(bool active);
};
