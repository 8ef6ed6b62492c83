#pragma once

#include <QLabel>

// A label of the about box that reports a left click (press and release on
// it); the box closes on most of them.
class AboutBoxLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AboutBoxLabel(QWidget* parent = nullptr);
    AboutBoxLabel(const QString& text, QWidget* parent = nullptr);
    ~AboutBoxLabel() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
