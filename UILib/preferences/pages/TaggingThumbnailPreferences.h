#pragma once

#include "ThumbnailControlState.h"

#include <QList>
#include <QWidget>

class ActionCheckBox;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// One box of the "Controls" page: the size of the controls drawn on one
// surface's thumbnails, which of its seven controls show, and whether
// stepping through the thumbnails wraps around. It edits the surface's
// control state in place and follows changes made elsewhere.
class TaggingThumbnailPreferences : public QWidget
{
    Q_OBJECT

public:
    explicit TaggingThumbnailPreferences(QWidget* parent = nullptr);

    void bind(const QString& title, ThumbnailControlState* state);

    QLabel* titleLabel() const { return title_; }
    QRadioButton* sizeButton(ThumbnailControlState::ControlSizeMode mode) const;
    // In the state's action order.
    QList<ActionCheckBox*> controlCheckBoxes() const { return controls_; }
    QCheckBox* wraparoundCheckBox() const { return wraparound_; }

public slots:
    void onControlSizeModeChanged(ThumbnailControlState::ControlSizeMode controlSizeMode);
    void onButtonClicked(QAbstractButton* button);

private:
    QLabel* title_;
    QButtonGroup* sizeGroup_;
    QList<QRadioButton*> sizeButtons_;
    QList<ActionCheckBox*> controls_;
    QCheckBox* wraparound_;
    ThumbnailControlState* state_ = nullptr;
};
