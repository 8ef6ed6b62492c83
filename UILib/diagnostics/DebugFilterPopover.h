#pragma once

#include "Popover.h"

#include <QSet>
#include <QString>

class ContextGrabber;
class DebugConsole;
class QListWidget;
class QStackedWidget;
class QToolButton;

// Edits the debug console's filters; its second page offers the recent
// assertions to be taken as filters.
class DebugFilterPopover : public Popover
{
    Q_OBJECT

public:
    explicit DebugFilterPopover(DebugConsole* console);
    ~DebugFilterPopover() override;

    // The filter page's texts, empty ones left out.
    QSet<QString> filters() const;

private:
    void showPage(int page);
    void addFilter(const QString& text);

    ContextGrabber* deleteGrabber_;
    QStackedWidget* stack_;
    QListWidget* filterList_;
    QListWidget* recentList_;
    QToolButton* newButton_;
    QToolButton* removeButton_;
    QToolButton* addButton_;
};
