#include "TaggingPreferences.h"

#include "FilterSortSettings.h"
#include "LogToConsole.h"
#include "LvPushButton.h"
#include "TaggingThumbnailPreferences.h"
#include "ThumbnailControlState.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TaggingPreferences::TaggingPreferences(FilterSortSettings* settings, QWidget* parent)
    : PreferencesPane(parent), settings_(settings)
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
    // The panel groups keep no scroll bar position of their own yet, so the
    // page has no row for it.
    LogToConsole(QStringLiteral("[Warning] - TaggingPreferences: the panel groups' scroll bar position is not "
                                "built; the page leaves it out"));
    connect(factoryDefaultsButton_, &QPushButton::clicked, this, &TaggingPreferences::restoreDefaults);
}

void TaggingPreferences::restoreDefaults()
{
    if (!settings_)
        return;
    for (ThumbnailControlState* state : { settings_->centerGridState(), settings_->filmstripState() })
        if (state)
            state->restoreDefaultVisibility();
}
