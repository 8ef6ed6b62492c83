#pragma once

#include <QGraphicsItem>

#include "ParameterControl.h"

namespace amplon {

// The base of the controls that draw over the preview scene (the
// enlargement's crop rectangle among them): a parameter control and a
// graphics item of the scene at once, the item made without a parent
// item. It adds nothing else; a Qt cast reaches the item part.
class InPreviewParameterControl : public ParameterControl, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit InPreviewParameterControl(QWidget* parent = nullptr);
};

} // namespace amplon
