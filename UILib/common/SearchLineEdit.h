#pragma once

#include <QLineEdit>
#include <QTimer>

// A search field that reports its text when typing pauses (longer after a
// lone first character, which matches too much to be worth it at once), when
// editing finishes and as soon as it is empty.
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

public slots:
    // Puts a text in from outside; nothing is reported.
    void setSearchText(const QString& searchText);

signals:
    void searchTextChanged(const QString& searchText);

private:
    void onTextEdited(const QString& text);
    void report();

    QTimer* pause_;
    int singleCharacterDelay_ = kSingleCharacterDelayMs;
    int delay_ = kDelayMs;
    bool settingText_ = false;
};
