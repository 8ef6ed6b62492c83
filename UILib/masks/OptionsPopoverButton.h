#pragma once

#include <QToolButton>

#include <functional>

class PicklistWidget;

// The small settings button of the mask and selection options: a click
// lends its content widget to a popover under it (or, asked so, a modal
// dialog), and a click within 500 ms of the close opens nothing. The
// button owns the content, which has no parent between openings.
class OptionsPopoverButton : public QToolButton
{
    Q_OBJECT

public:
    OptionsPopoverButton(const QString& objectName, const QString& toolTip, QWidget* parent);
    ~OptionsPopoverButton() override;

    // The options' widget: 270 pixels wide at least, a vertical layout.
    QWidget* content() const { return contentWidget; }
    void setDialogMode(std::function<bool()> asDialog) { dialogMode = std::move(asDialog); }
    // The "Color" (false) or "Black && White" (true) choice of the options.
    static PicklistWidget* makeColourOptionPicklist(QWidget* parent);
    // The label width shared by the options' "Hue", "Greyscale" and "Opacity" sliders.
    static int sliderLabelWidth(const QWidget* widget);

signals:
    // Just before the content shows: bring it up to date.
    void aboutToOpen();
    void popupInProgressChanged(bool popupInProgress);

public slots:
    void open();
    void closePopover();

private:
    QWidget* contentWidget = nullptr;
    QWidget* shownIn = nullptr;
    bool inProgress = false;
    std::function<bool()> dialogMode;
};
