#pragma once

#include "Popover.h"
#include "VirtualPath.h"

#include <QSet>

class KeywordManager;
class KeywordSetView;
class QPushButton;

// Picks a new parent for a keyword from the library's tree: one keyword
// checked and Select, or Clear for the top level. It moves nothing; its
// host reads the answer after exec.
class KeywordParentPopover : public Popover
{
    Q_OBJECT

public:
    KeywordParentPopover(KeywordManager* manager, QWidget* parent = nullptr);

    // The keyword's present parent: checked, its branch opened, and Clear
    // offered.
    void setCurrentParents(const QSet<VirtualPath>& parents);
    bool isAccepted() const { return accepted_; }
    bool isCleared() const { return cleared_; }
    QSet<VirtualPath> selectedKeywords() const;
    KeywordSetView* setView() const { return view_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* clearButton() const { return clear_; }

private:
    KeywordManager* manager_;
    KeywordSetView* view_;
    QPushButton* select_;
    QPushButton* clear_;
    bool accepted_ = false;
    bool cleared_ = false;
};
