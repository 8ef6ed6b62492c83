#include "SearchLineEdit.h"

SearchLineEdit::SearchLineEdit(QWidget* parent) : QLineEdit(parent), pause_(new QTimer(this))
{
    setClearButtonEnabled(true);
    pause_->setSingleShot(true);
    connect(pause_, &QTimer::timeout, this, &SearchLineEdit::report);
    connect(this, &QLineEdit::textEdited, this, &SearchLineEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &SearchLineEdit::report);
    // Emptied (by the clear button, say): everything shows again at once.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !settingText_)
            report();
    });
}

void SearchLineEdit::onTextEdited(const QString& text)
{
    pause_->start(text.size() == 1 ? singleCharacterDelay_ : delay_);
}

void SearchLineEdit::setSearchDelays(int singleCharacterDelay, int delay)
{
    singleCharacterDelay_ = qMax(0, singleCharacterDelay);
    delay_ = qMax(0, delay);
}

void SearchLineEdit::setSearchText(const QString& searchText)
{
    if (searchText == text())
        return;
    settingText_ = true;
    setText(searchText);
    settingText_ = false;
}

void SearchLineEdit::report()
{
    pause_->stop();
    emit searchTextChanged(text());
}
