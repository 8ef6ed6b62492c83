/*
 * Builds a page of two TaggingThumbnailPreferences boxes, one bound to the grid's control state
 * and one to the filmstrip's, plus an optional scroll bar row that writes to the PanelMaster.
 * Settings and panels may each be null: without settings the boxes get only their titles, without
 * panels the row is not made. The boxes follow their states by themselves, whereas the scroll bar
 * picklist is read from the registry when the page shows.
 */
#include "TaggingPreferences.h"

#include "FilterSortSettings.h"
#include "LvPushButton.h"
#include "PanelMaster.h"
#include "PicklistWidget.h"
#include "TaggingThumbnailPreferences.h"
#include "ThumbnailControlState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TaggingPreferences::TaggingPreferences(FilterSortSettings* settings, PanelMaster* panels, QWidget* parent)
    : PreferencesPane(parent), settings_(settings), panels_(panels)
{
    setObjectName(QStringLiteral("TaggingPreferences"));
    setWindowTitle(tr("Controls"));
    resize(236, 132);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    layout->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    auto* thumbnails = new QWidget(holder);
    thumbnails->setObjectName(QStringLiteral("thumbnailHolder"));
    auto* boxes = new QHBoxLayout(thumbnails);
    boxes->setSpacing(40);
    boxes->setContentsMargins(0, 0, 0, 0);
    grid_ = new TaggingThumbnailPreferences(thumbnails);
    grid_->setObjectName(QStringLiteral("gridPreferences"));
    filmstrip_ = new TaggingThumbnailPreferences(thumbnails);
    filmstrip_->setObjectName(QStringLiteral("filmstripPreferences"));
    boxes->addWidget(grid_);
    boxes->addWidget(filmstrip_);
    boxes->addStretch(1);
    column->addWidget(thumbnails);
    column->addSpacing(8);
    // scrollbarPositionPicklist_ is made here or stays null, so the other methods test that
    // pointer before they use panels_.
    if (panels_) {
        auto* scrollbarHolder = new QWidget(holder);
        scrollbarHolder->setObjectName(QStringLiteral("scrollbarPositionHolder"));
        auto* row = new QHBoxLayout(scrollbarHolder);
        row->setSpacing(4);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(tr("Scrollbar Position:"), scrollbarHolder));
        scrollbarPositionPicklist_ = new PicklistWidget(scrollbarHolder);
        scrollbarPositionPicklist_->setObjectName(QStringLiteral("scrollbarPositionPicklist"));
        scrollbarPositionPicklist_->addItem(tr("Outside"), 0);
        scrollbarPositionPicklist_->addItem(tr("Inside"), 1);
        scrollbarPositionPicklist_->addItem(tr("Left"), 2);
        scrollbarPositionPicklist_->addItem(tr("Right"), 3);
        row->addWidget(scrollbarPositionPicklist_);
        row->addStretch(1);
        column->addWidget(scrollbarHolder);
        // The number sent is the item's data and not its row, so the entries can be reordered
        // without changing what each one means. The registry's current position is not selected
        // here; showEvent does that.
        connect(scrollbarPositionPicklist_, &PicklistWidget::currentIndexEdited, this, [this] {
            panels_->setScrollbarPosition(scrollbarPositionPicklist_->currentData().toInt());
        });
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 24, 0, 0);
    factoryDefaultsButton_ = new LvPushButton(tr("Reset to Defaults"), holder);
    factoryDefaultsButton_->setObjectName(QStringLiteral("factoryDefaultsButton"));
    factoryDefaultsButton_->setFlat(true);
    buttons->addWidget(factoryDefaultsButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    grid_->bind(tr("Grid Controls"), settings_ ? settings_->centerGridState() : nullptr);
    filmstrip_->bind(tr("Filmstrip Controls"), settings_ ? settings_->filmstripState() : nullptr);
    connect(factoryDefaultsButton_, &QPushButton::clicked, this, &TaggingPreferences::restoreDefaults);
}

void TaggingPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    // The registry's position now, not what an earlier opening picked.
    if (!scrollbarPositionPicklist_)
        return;
    // A position that none of the entries carries gives -1 and leaves the picklist as it was.
    const int current = scrollbarPositionPicklist_->findData(panels_->scrollbarPosition());
    if (current >= 0)
        scrollbarPositionPicklist_->setCurrentIndex(current);
}

// Acts on the states and the registry directly instead of through the boxes, so it does not depend
// on the page having been shown. A null state is skipped.
void TaggingPreferences::restoreDefaults()
{
    if (settings_) {
        for (ThumbnailControlState* state : { settings_->centerGridState(), settings_->filmstripState() })
            if (state)
                state->restoreDefaultVisibility();
    }
    if (scrollbarPositionPicklist_) {
        // 0 is the "Outside" entry. The picklist is set as well because it does not follow the
        // registry while the page is open.
        panels_->setScrollbarPosition(0);
        scrollbarPositionPicklist_->setCurrentIndex(scrollbarPositionPicklist_->findData(0));
    }
}
