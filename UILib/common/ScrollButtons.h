#pragma once

#include <QWidget>

class QScrollArea;
class QToolButton;

// Left and right arrows that step a horizontally overflowing strip, shown
// only while the strip's content does not fit.
class ScrollButtons : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollButtons(QWidget* parent = nullptr);

    void attach(QWidget* watched, QScrollArea* area);
    QToolButton* leftButton() const { return left_; }
    QToolButton* rightButton() const { return right_; }

public slots:
    void updateVisibility();
    void updateEnabled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void stepLeft();
    void stepRight();

private:
    QToolButton* left_;
    QToolButton* right_;
    QWidget* watched_ = nullptr;
    QScrollArea* area_ = nullptr;
};
