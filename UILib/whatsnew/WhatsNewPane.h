#pragma once

#include <QString>
#include <QWidget>

// One page of the introduction of a version's new features.
class WhatsNewPane : public QWidget
{
    Q_OBJECT

public:
    WhatsNewPane(int majorVersion, int minorVersion, int index, const QString& title);

    int majorVersion() const { return majorVersion_; }
    int minorVersion() const { return minorVersion_; }
    int index() const { return index_; }
    QString title() const { return title_; }

    // Shows the content, replacing any earlier one. "{Ctrl+K}" in a label's
    // text becomes that key sequence as the desktop writes it.
    void setContent(QWidget* content);
    static QString expandShortcutTokens(const QString& text);

private:
    const int majorVersion_;
    const int minorVersion_;
    const int index_;
    const QString title_;
};
