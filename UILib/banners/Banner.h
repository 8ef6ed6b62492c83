#pragma once

#include "ClickableWidget.h"

#include <QString>

class QFrame;
class QHBoxLayout;
class QToolButton;

// One strip below the central views announcing one thing. Subclasses fill
// rowLayout() from left to right: message, stretch, "Link" buttons,
// dividers between groups, "Later" last. The host files banners by name().
class Banner : public ClickableWidget
{
    Q_OBJECT

public:
    explicit Banner(const QString& name);

    QString name() const { return name_; }
    bool bannerShown() const { return shown_; }
    void setBannerShown(bool shown);
    // Only the host calls this: the line between two visible banners.
    void setDividerVisible(bool visible);
    bool dividerVisible() const;

signals:
    void bannerShownChanged(bool bannerShown);

protected:
    QHBoxLayout* rowLayout() const { return rowLayout_; }
    void addVerticalDivider();
    // Hides the banner for this run; nothing is remembered.
    QToolButton* addLaterButton();

private:
    const QString name_;
    QHBoxLayout* rowLayout_;
    QFrame* divider_;
    bool shown_ = true;
};
