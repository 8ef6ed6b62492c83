#pragma once

#include "MainScene.h"

#include <QPointer>
#include <QWidget>

class MainWidget;
class QAction;
class QActionGroup;
class LvPushButton;
class QToolButton;

// Three buttons over the preview: "Before" shows the original while held,
// the split button's menu chooses how the preview splits into before and
// after, and the audition button starts and stops auditioning presets. The
// preview area holds all three states; the strip mirrors them.
class BeforeAfterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BeforeAfterWidget(QWidget* parent = nullptr);

    // Once; later calls and null are ignored.
    void setMainWidget(MainWidget* mainWidget);
    void setSplitButtonVisible(bool visible);
    LvPushButton* beforeButton() const { return beforeButton_; }
    QToolButton* splitButton() const { return splitButton_; }
    QToolButton* auditionButton() const { return auditionButton_; }
    QList<QAction*> splitActions() const;
    // The split mode whose icon the split button shows; -1 before any.
    int shownSplitMode() const { return shownSplitMode_; }

public slots:
    void splitTriggered(QAction* action);
    void onSplitModeChanged(MainScene::SPLITMODE splitMode);

private:
    QActionGroup* splitModeGroup_ = nullptr;
    LvPushButton* beforeButton_ = nullptr;
    QToolButton* splitButton_ = nullptr;
    QToolButton* auditionButton_ = nullptr;
    QPointer<MainWidget> mainWidget_;
    int shownSplitMode_ = -1;
};
