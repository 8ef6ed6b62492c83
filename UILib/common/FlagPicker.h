#pragma once

#include <QToolButton>

class RotatorButton;

// An image's pick flag as a tool button: a click steps Unset, Pick,
// Reject; the context menu offers all three. It stores no value of its own;
// the host applies what it reports.
class FlagPicker : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(FlagPicker::FlagState flagState READ flagState WRITE setFlagState NOTIFY flagStateChanged)

public:
    enum FlagState { FlagUnset = 0, FlagPick = 1, FlagReject = 2 };
    Q_ENUM(FlagState)

    explicit FlagPicker(QWidget* parent = nullptr);

    FlagState flagState() const;
    RotatorButton* rotator() const { return rotator_; }
    // Adds the three states to a rotator, in the order of the click cycle.
    static void addItems(RotatorButton* rotator);
    // Choosing the shown state again still counts as a pick.
    void setAlwaysNotify(bool alwaysNotify);

public slots:
    void setFlagState(FlagPicker::FlagState flagState);

signals:
    void flagStateChanged(FlagPicker::FlagState flagState);
    void clicked(FlagPicker::FlagState flagState);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RotatorButton* rotator_;
};
