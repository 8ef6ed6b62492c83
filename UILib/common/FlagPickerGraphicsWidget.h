#pragma once

#include "FlagPicker.h"
#include "RotatorGraphicsWidget.h"

// The pick flag as a graphics-scene item, for the library grid's thumbnail
// controls: a click steps Unset, Pick, Reject.
class FlagPickerGraphicsWidget : public RotatorGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(FlagPicker::FlagState flagState READ flagState WRITE setFlagState NOTIFY flagStateChanged)

public:
    explicit FlagPickerGraphicsWidget(QGraphicsItem* parent = nullptr);

    FlagPicker::FlagState flagState() const;

public slots:
    void setFlagState(FlagPicker::FlagState flagState);

signals:
    void flagStateChanged(FlagPicker::FlagState flagState);
    void clicked(FlagPicker::FlagState flagState);

private slots:
    void onValueChanged(int value);
    void onClicked(int value);
};
