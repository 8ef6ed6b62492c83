#pragma once

#include <QTreeView>

// A tree that activates its current item on Return or Enter (and lets the
// key on to a dialog's default button), and ignores presses and drags that
// do not start on an item.
class CustomTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CustomTreeView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressOnItem_ = false;
};
