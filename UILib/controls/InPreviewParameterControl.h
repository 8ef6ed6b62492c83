#pragma once

#include "ParameterControl.h"

#include <QGraphicsItem>

// The base of the controls that draw over the preview: a parameter control
// and a graphics item of the preview's scene at once. The preview item
// adopts the item part as a child; what being active means (filters,
// connections, visibility) is each tool's business.
class InPreviewParameterControl : public ParameterControl, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit InPreviewParameterControl(QWidget* parent = nullptr);

    bool isActive() const { return active; }
    // Emits activeChanged only when the flag really changes.
    void setActive(bool active);
    // The preview that carries the control changed its zoom; tools whose
    // outlines follow the scale redraw them.
    virtual void previewZoomChanged() {}

signals:
    // The control became active or inactive on the preview.
    void activeChanged(bool active);

private:
    bool active = false;
};
