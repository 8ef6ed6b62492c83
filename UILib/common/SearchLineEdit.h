#pragma once

#include <QLineEdit>
#include <QTimer>

class QToolButton;

// A search field that reports its text when typing pauses (longer after a
// lone first character, which matches too much to be worth it at once) and
// when editing finishes. The button at its right end shows a magnifier while
// the field is empty and clears the field while it holds text.
class SearchLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchLineEdit(QWidget* parent = nullptr);

    static constexpr int kSingleCharacterDelayMs = 2000;
    static constexpr int kDelayMs = 500;

    // Shorter pauses for fields whose filtering is cheap (a folder tree).
    void setSearchDelays(int singleCharacterDelay, int delay);
    int singleCharacterDelay() const { return singleCharacterDelay_; }
    int delay() const { return delay_; }
    QToolButton* clearButton() const { return clearButton_; }

public slots:
    // Puts a text in from outside; nothing is reported.
    void setSearchText(const QString& searchText);

signals:
    void searchTextChanged(const QString& searchText);

protected slots:
    void updateCloseButton();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void onEditingFinished();
    void onClearClicked();
    void onTextEdited(const QString& text);

private:
    QTimer* pause_;
    QToolButton* clearButton_;
    int singleCharacterDelay_ = kSingleCharacterDelayMs;
    int delay_ = kDelayMs;
};
