#pragma once

#include <QScrollArea>

// A scroll area for horizontal strips (the filmstrip, the filter bar): a
// mostly vertical wheel turn scrolls it sideways.
class DockScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit DockScrollArea(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
