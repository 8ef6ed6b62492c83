#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

class LvPushButton;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ShortcutManager;

// The shortcut editor of one action: turns the keys pressed into a key
// sequence, warns when another action uses it, and keeps a working list of
// sequences (first one primary) that reaches the action only when accepted.
class KeySequenceCapture : public QWidget
{
    Q_OBJECT

public:
    explicit KeySequenceCapture(ShortcutManager* manager, QWidget* parent = nullptr);

    void setAction(const QString& identifier, const QString& description, const QList<QKeySequence>& shortcuts,
                   const QList<QKeySequence>& defaultShortcuts);
    QList<QKeySequence> shortcuts() const { return shortcuts_; }
    QKeySequence pendingSequence() const { return pendingSequence_; }

    QLabel* descriptionLabel() const { return descriptionLabel_; }
    QLabel* shortcutLabel() const { return shortcutLabel_; }
    QLabel* warningLabel() const { return warningLabel_; }
    QWidget* warningHolder() const { return warningHolder_; }
    QToolButton* addButton() const { return addButton_; }
    LvPushButton* resetButton() const { return resetButton_; }
    LvPushButton* cancelButton() const { return cancelButton_; }
    LvPushButton* okButton() const { return okButton_; }
    QVBoxLayout* entryLayout() const { return shortcutEntryLayout_; }

signals:
    void sizeChanged();
    void accepted();
    void rejected();

public slots:
    void onAddClicked();
    void onResetClicked();
    void onOkClicked();
    void onUpClicked(int index);
    void onDownClicked(int index);
    void onRemoveClicked(int index);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPending(const QKeySequence& sequence);
    void clearPending();
    void updateWarning();
    void rebuildEntries();
    void clearEntries();
    // The descriptions of the other actions bound to the sequence.
    QStringList otherHolders(const QKeySequence& sequence) const;

    ShortcutManager* manager_;
    QString identifier_;
    QList<QKeySequence> shortcuts_;
    QList<QKeySequence> defaultShortcuts_;
    QKeySequence pendingSequence_;

    QLabel* descriptionLabel_;
    QLabel* shortcutLabel_;
    QToolButton* addButton_;
    QWidget* warningHolder_;
    QLabel* warningLabel_;
    QVBoxLayout* shortcutEntryLayout_;
    LvPushButton* resetButton_;
    LvPushButton* cancelButton_;
    LvPushButton* okButton_;
};
