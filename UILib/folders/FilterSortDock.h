#pragma once

#include <QWidget>

class DockScrollArea;
class FilterSortBar;
class ScrollButtons;

// The fixed-height strip under the library grid holding the filter and sort
// bar, scrolled sideways by a pair of buttons when the bar does not fit.
class FilterSortDock : public QWidget
{
    Q_OBJECT

public:
    explicit FilterSortDock(QWidget* parent = nullptr);

    FilterSortBar* filterSortBar() const { return m_bar; }
    DockScrollArea* scrollArea() const { return m_scrollArea; }
    ScrollButtons* scrollButtons() const { return m_buttons; }

private:
    DockScrollArea* m_scrollArea = nullptr;
    FilterSortBar* m_bar = nullptr;
    ScrollButtons* m_buttons = nullptr;
};
