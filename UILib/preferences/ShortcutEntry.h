#pragma once

#include <QKeySequence>
#include <QWidget>

class QLabel;
class QToolButton;

// One key sequence in the shortcut editor's list, with buttons to move it
// and to remove it, and a warning when another action uses it.
class ShortcutEntry : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutEntry(QWidget* parent = nullptr);

    void setEntry(int index, const QKeySequence& sequence);
    int index() const { return index_; }
    void setUpEnabled(bool enabled);
    void setDownEnabled(bool enabled);
    // Shown exactly when the text is not empty.
    void setWarning(const QString& text);

    QLabel* shortcutLabel() const { return shortcutLabel_; }
    QLabel* warningLabel() const { return warningLabel_; }
    QToolButton* moveUpButton() const { return moveUpButton_; }
    QToolButton* moveDownButton() const { return moveDownButton_; }
    QToolButton* removeButton() const { return removeButton_; }

signals:
    void upClicked(int index);
    void downClicked(int index);
    void removeClicked(int index);

private:
    QLabel* warningLabel_;
    QLabel* shortcutLabel_;
    QToolButton* moveUpButton_;
    QToolButton* moveDownButton_;
    QToolButton* removeButton_;
    int index_ = -1;
};
