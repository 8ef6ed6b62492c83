#pragma once

#include "ClickableWidget.h"
#include "VirtualPath.h"

#include <QPoint>
#include <QVariant>

class QLabel;
class QToolButton;

// One keyword as a chip, in check mode from the start. In select mode it
// shows a remove button (made on entering the mode, deleted on leaving) and asks
// its owner to select it (a plain click), toggle it (Ctrl-click) or extend
// the selection to it (Shift-click); in check mode a click asks to add the
// keyword to the images (unchecked) or to remove it (checked). A left-button
// drag past the drag distance asks the owner to start a keyword drag.
class KeywordWidget : public ClickableWidget
{
    Q_OBJECT

public:
    explicit KeywordWidget(QWidget* parent = nullptr);

    void setKeyword(const VirtualPath& keyword);
    VirtualPath keyword() const { return keyword_; }
    void setCheckable(bool checkable);
    bool isCheckable() const { return checkable_; }
    void setChecked(bool checked);
    bool isChecked() const { return property("checked").toBool(); }
    void setSelected(bool selected);
    bool isSelected() const { return property("selected").toBool(); }
    QString text() const;
    // What the remove button's tool tip says it removes: the keyword of one
    // image or of the selected images, or the images from a collection.
    void setSingleImage(bool singleImage);
    bool isSingleImage() const { return singleImage_; }
    void setCollection(bool collection);
    bool isCollection() const { return collection_; }
    // Flow layouts ask often: computed once per keyword and mode.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void addKeywordRequested();
    void removeKeywordRequested();
    void selectRequested();
    void toggleSelectRequested();
    void extendSelectRequested();
    void dragRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void onClicked();
    void onToggleClicked();
    void onExtendClicked();

private:
    void restyle();
    void updateRemoveToolTip();
    void forgetSizeHints();

    VirtualPath keyword_;
    QLabel* label_;
    QToolButton* remove_ = nullptr;
    bool checkable_ = true;
    // (0, 0): no left-button press pending.
    QPoint pressPos_;
    bool singleImage_ = false;
    bool collection_ = false;
    mutable QSize sizeHint_{-1, -1};
    mutable QSize minimumSizeHint_{-1, -1};
};
