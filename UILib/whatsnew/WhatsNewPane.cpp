/*
 * Keeps one page's version, place and title, and takes in a content widget after writing out the
 * shortcut tokens in its labels.
 */
#include "WhatsNewPane.h"

#include "WindowUtils.h"

#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

WhatsNewPane::WhatsNewPane(int majorVersion, int minorVersion, int index, const QString& title)
    : majorVersion_(majorVersion)
    , minorVersion_(minorVersion)
    , index_(index)
    , title_(title)
{
}

QString WhatsNewPane::expandShortcutTokens(const QString& text)
{
    QString result = text;
    int from = 0;
    while (true) {
        // In "Press {Ctrl+K} now" the token spans 6 to 13. Replaced by the six characters
        // "Ctrl+K", it lets the search resume at 12, so inserted text is not scanned again. A
        // brace that is never closed stays as written.
        const int open = result.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        const int close = result.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const QString keys = QKeySequence::fromString(result.mid(open + 1, close - open - 1), QKeySequence::NativeText)
                                 .toString(QKeySequence::NativeText);
        result.replace(open, close - open + 1, keys);
        from = open + keys.size();
    }
    return result;
}

void WhatsNewPane::setContent(QWidget* content)
{
    if (!content)
        return;
    if (!layout()) {
        auto* box = new QVBoxLayout(this);
        box->setSpacing(0);
        box->setContentsMargins(0, 0, 0, 0);
    } else {
        clearLayout(layout());
    }
    for (QLabel* label : content->findChildren<QLabel*>())
        label->setText(expandShortcutTokens(label->text()));
    layout()->addWidget(content);
}
