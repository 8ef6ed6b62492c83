#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace amplon {

// One page of controls that scrolls up and down, never sideways, over the
// pane's own background.
class TabWidget : public QScrollArea
{
    Q_OBJECT

public:
    TabWidget();

    // Where the page's controls go, one under the other.
    QVBoxLayout* controlsLayout() const { return inner; }

private:
    QVBoxLayout* inner;
};

} // namespace amplon
