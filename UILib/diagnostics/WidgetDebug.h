#pragma once

#include <QDialog>

class QMediaPlayer;
class QMenu;
class QSlider;
class QToolButton;
class QVideoWidget;

// One of each of the program's controls under the current style sheet, with
// a small video player, to check their look and behaviour in one place.
class WidgetDebug : public QDialog
{
    Q_OBJECT

public:
    explicit WidgetDebug(QWidget* parent = nullptr);
    ~WidgetDebug() override;

    QMenu* dropDownMenu() const { return menu_; }

public slots:
    void showMessage();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildPlayer();

    QMenu* menu_;
    QVideoWidget* video_ = nullptr;
    QMediaPlayer* player_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QSlider* playerSlider_ = nullptr;
};
