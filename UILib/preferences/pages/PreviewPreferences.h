#pragma once

#include "PreferencesPane.h"

#include <QIcon>
#include <QPointer>

class CustomListCoordinator;
class CustomListWidget;
class CustomSlider;
class DisplayStatePicklist;
class LvPushButton;
class MainWidget;
class PicklistWidget;
class QWidget;

// The "Preview" page: when the preview's info overlay shows and which
// fields it shows in which order (dragged between two lists), the grey of
// the preview's ground and how often the warning about editing several
// selected images shows. It keeps nothing itself: every change goes to the
// preview at once, which keeps it. Without an info overlay only the ground
// and the warning are offered.
class PreviewPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit PreviewPreferences(MainWidget* mainWidget, QWidget* parent = nullptr);

    QWidget* infoOverlaySection() const { return infoOverlaySection_; }
    DisplayStatePicklist* displayStatePicklist() const { return displayStatePicklist_; }
    CustomListWidget* shownFields() const { return shownFields_; }
    CustomListWidget* notShownFields() const { return notShownFields_; }
    CustomSlider* backgroundColorSlider() const { return backgroundColorSlider_; }
    PicklistWidget* editMultiplePicklist() const { return editMultiplePicklist_; }
    LvPushButton* factoryDefaultsButton() const { return factoryDefaultsButton_; }
    CustomListCoordinator* coordinator() const { return coordinator_; }

public slots:
    void onResetClicked();
    // The shown list, top down, becomes the overlay's fields.
    void updateFields();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setUpOverlaySection();
    void fillFields(bool defaults);
    void emptyFields();
    void addField(CustomListWidget* list, int field);

    CustomListCoordinator* coordinator_;
    QIcon icon_;
    QPointer<MainWidget> mainWidget_;
    bool overlayFieldsEnabled_ = false;
    bool armed_ = false;
    // A drag not handed to the preview yet.
    bool pending_ = false;
    QWidget* infoOverlaySection_ = nullptr;
    DisplayStatePicklist* displayStatePicklist_ = nullptr;
    CustomListWidget* shownFields_ = nullptr;
    CustomListWidget* notShownFields_ = nullptr;
    CustomSlider* backgroundColorSlider_ = nullptr;
    PicklistWidget* editMultiplePicklist_ = nullptr;
    LvPushButton* factoryDefaultsButton_ = nullptr;
};
