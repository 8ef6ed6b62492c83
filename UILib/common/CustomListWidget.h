#pragma once

#include <QListWidget>

class AutoScrollDetector;

// A list that scrolls by itself while something is dragged near its top or
// bottom edge.
class CustomListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CustomListWidget(QWidget* parent = nullptr);

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

protected slots:
    void onScrollUp();
    void onScrollDown();

private:
    AutoScrollDetector* detector_;
};
