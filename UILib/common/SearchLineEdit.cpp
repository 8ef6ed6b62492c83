/*
 * Delays search reports while the user types. Each user edit restarts one single-shot timer, and
 * its timeout and editingFinished both lead to onEditingFinished, which sends the current text.
 * Clearing by the button skips the wait, and the button's picture follows text and focus.
 */
#include "SearchLineEdit.h"

#include "HiDpiPixmap.h"

#include <QStyle>
#include <QToolButton>

SearchLineEdit::SearchLineEdit(QWidget* parent)
    : QLineEdit(parent), pause_(new QTimer(this)), clearButton_(new QToolButton(this))
{
    pause_->setSingleShot(true);
    clearButton_->setObjectName(QStringLiteral("clearButton"));
    clearButton_->setIcon(QIcon(loadHiDpiPixmap(QStringLiteral("res:search.png"))));
    clearButton_->setIconSize(QSize(17, 17));
    clearButton_->setCursor(Qt::ArrowCursor);
    connect(this, &QLineEdit::textChanged, this, &SearchLineEdit::updateCloseButton);
    // The text stays clear of the button.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Frame 2 and a button 24 wide reserve 27 px, the same distance resizeEvent uses to place the
    // button.
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; } ")
                      .arg(frame + clearButton_->sizeHint().width() + 1));
    connect(this, &QLineEdit::editingFinished, this, &SearchLineEdit::onEditingFinished);
    connect(clearButton_, &QToolButton::clicked, this, &SearchLineEdit::onClearClicked);
    // textEdited comes from user edits only, so setText, and with it setSearchText, starts no
    // pause.
    connect(this, &QLineEdit::textEdited, this, &SearchLineEdit::onTextEdited);
    connect(pause_, &QTimer::timeout, this, &SearchLineEdit::onEditingFinished);
}

void SearchLineEdit::onTextEdited(const QString& text)
{
    // Starting a running timer restarts it, so only the last keystroke of a burst counts. An
    // emptied field has size 0 and takes the normal delay.
    pause_->start(text.size() == 1 ? singleCharacterDelay_ : delay_);
}

void SearchLineEdit::setSearchDelays(int singleCharacterDelay, int delay)
{
    singleCharacterDelay_ = qMax(0, singleCharacterDelay);
    delay_ = qMax(0, delay);
}

void SearchLineEdit::setSearchText(const QString& searchText)
{
    // Setting an equal text again would needlessly move the cursor and drop the undo history.
    if (searchText != text())
        setText(searchText);
}

// A pending pause still reports when it ends: the owners filter again on
// the same text, which costs nothing visible.
void SearchLineEdit::onEditingFinished()
{
    emit searchTextChanged(text());
}

void SearchLineEdit::onClearClicked()
{
    // A pause still running from earlier typing would report the empty text a second time.
    pause_->stop();
    clear();
    emit searchTextChanged(text());
}

void SearchLineEdit::updateCloseButton()
{
    QString picture = QStringLiteral("res:clear.png");
    if (text().isEmpty())
        picture = hasFocus() ? QStringLiteral("res:search-active.png") : QStringLiteral("res:search.png");
    clearButton_->setIcon(QIcon(loadHiDpiPixmap(picture)));
}

void SearchLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const QSize hint = clearButton_->sizeHint();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    clearButton_->move(rect().right() - frame - hint.width() - 1, (height() - hint.height()) / 2 - 1);
}

void SearchLineEdit::focusInEvent(QFocusEvent* event)
{
    // Qt moves the focus before sending this event, so hasFocus() already gives the new state.
    updateCloseButton();
    QLineEdit::focusInEvent(event);
}

void SearchLineEdit::focusOutEvent(QFocusEvent* event)
{
    updateCloseButton();
    QLineEdit::focusOutEvent(event);
}
