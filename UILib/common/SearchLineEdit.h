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

signals:
    void searchTextChanged(const QString& searchText);

private:
    void onTextEdited(const QString& text);
    void report();

    QTimer* pause_;
};
