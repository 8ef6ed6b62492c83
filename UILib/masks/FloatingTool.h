#pragma once

#include <QDialog>
#include <QPoint>

class QVBoxLayout;

// A small frameless tool window above the main window, dragged by its
// body, that comes back where it was left and closes through its collapse
// button.
class FloatingTool : public QDialog
{
    Q_OBJECT

public:
    explicit FloatingTool(QWidget* parent = nullptr);

    void setWidget(QWidget* widget);
    QWidget* widget() const { return content; }

signals:
    void opened();
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* contentLayout = nullptr;
    QWidget* content = nullptr;
    QPoint dragOffset;
};
