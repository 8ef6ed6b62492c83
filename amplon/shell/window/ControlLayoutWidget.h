#pragma once

#include <QWidget>

class QTabWidget;
class QVBoxLayout;

namespace amplon {

// The controls pane: the filter's control pages as tabs, or, in the single
// page mode (1), one under the other in a column.
class ControlLayoutWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SinglePage = 1;

    explicit ControlLayoutWidget(int mode);

    int mode() const { return layoutMode; }
    void AddPage(QWidget* page, QString const& title);
    // 0 in the single page mode.
    int currentTab() const;
    // Ignored in the single page mode.
    void setCurrentTab(int index);
    QTabWidget* tabs() const { return tabWidget; }

signals:
    void currentChanged(int index);

private slots:
    void currentTabChanged(int index);

private:
    int layoutMode;
    QTabWidget* tabWidget = nullptr;
    QVBoxLayout* pageColumn = nullptr;
};

} // namespace amplon
