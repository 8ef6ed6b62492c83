#pragma once

#include <QWidget>

class QGraphicsView;
class SettingsScene;

// Holds the preset browser's search, tabs and view; a new width is the
// width the scene lays its tiles out in.
class PresetsContainerWidget : public QWidget
{
    Q_OBJECT

public:
    PresetsContainerWidget(SettingsScene* scene, QWidget* parent = nullptr);
    void setView(QGraphicsView* view) { view_ = view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsScene* scene_;
    QGraphicsView* view_ = nullptr;
};
