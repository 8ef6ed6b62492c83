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
    static void addItems(RotatorButton* rotator, int devicePixelRatio = 1);
    // The six flag pictures (20 and 12 px), made once and shared.
    static void loadIcons();
    static QIcon flagIcon(FlagState state, bool small);
    // "Unset", "Pick", "Reject"; empty for anything else.
    static QString flagStateName(FlagState state);
    static QString flagStateDisplayName(FlagState state);
    // Exactly "Pick" or "Reject"; anything else is unset.
    static FlagState flagStateFromString(const QString& text);

    // Clicks and the menu do nothing; setFlagState still works.
    void setReadOnly(bool readOnly);
    // Choosing the shown state from the menu is reported again.
    void setNotifyUnchanged(bool notify);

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
