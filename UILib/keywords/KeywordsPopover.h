#pragma once

#include "Popover.h"
#include "VirtualPath.h"

#include <QSet>

class KeywordManager;
class KeywordsExtendedWidget;
class QLineEdit;
class QMenu;
class QShowEvent;
class QToolButton;

// Picks keywords for something else than the library: typed with
// completion, all removed or a set applied from the menu, or clicked in the
// embedded library. It changes nothing itself; every pick is a signal, and
// the host pushes the new keywords back with setKeywords.
class KeywordsPopover : public Popover
{
    Q_OBJECT

public:
    KeywordsPopover(const QString& title, KeywordManager* manager, QWidget* parent = nullptr);
    ~KeywordsPopover() override;

    QLineEdit* lineEdit() const { return line_; }
    QMenu* menu() const { return menu_; }
    KeywordsExtendedWidget* library() const { return library_; }

signals:
    void addKeywordsRequested(QSet<VirtualPath> keywords);
    void removeKeywordsRequested(QSet<VirtualPath> keywords);

public slots:
    void setKeywords(const QSet<VirtualPath>& keywords);
    void onLineEditingFinished();
    void onCompleterActivated(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSet<VirtualPath> parsed(const QString& text) const;

    KeywordManager* manager_;
    QLineEdit* line_;
    QToolButton* button_;
    QMenu* menu_;
    QMenu* applySet_;
    KeywordsExtendedWidget* library_;
};
