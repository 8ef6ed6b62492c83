/*
 * Builds the controls for metadata removal and watermark choice and keeps them in step with two
 * values of its own, the set of keyword set names and the watermark id. Loading goes through
 * setSaveOptions, which loadFromPreset also uses; getSaveOptions and saveToPreset read the
 * controls and those two values back. While loading_ is set the handlers still update the controls
 * but do not announce a change, so a load ends in one dataChanged. The watermark menu is rebuilt
 * from whichever manager watermarks() returns, so a host sets the managers before it hands over
 * the example item.
 */
#include "MetadataExportWidget.h"
#include "MenuText.h"

#include "ClickableWidget.h"
#include "ExportSectionParts.h"
#include "GearButton.h"
#include "HoverButton.h"
#include "ImageMediaItem.h"
#include "ImageSaveOptions.h"
#include "MetadataExportPreset.h"
#include "MetadataExportPresetManager.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "WatermarkPresetManager.h"
#include "WatermarkPreview.h"
#include "WindowUtils.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QSet has no fixed order, so the names are sorted before they are shown or stored; otherwise
// the same sets could appear in a different order each time. The collator orders them by the rules
// of the user's locale rather than by character code.
QStringList sortedNames(const QSet<QString>& names)
{
    QStringList list = names.values();
    QCollator collator;
    std::sort(list.begin(), list.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return list;
}

}  // namespace

MetadataExportWidget::MetadataExportWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MetadataExportWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* includeRow = new QHBoxLayout;
    includeRow->setSpacing(8);
    includeRow->addWidget(new QLabel(tr("Include:"), this));
    metadataPicklist_ = ExportSectionParts::flatPicklist(this, "metadataPicklist");
    // The number given with each row is the value that goes into metadataStripping, and it differs
    // from the row's position: the second row holds 2, the third 4 and the last 3. Rows may be
    // moved as long as each keeps its number.
    metadataPicklist_->addItem(tr("All Metadata"), 0);
    metadataPicklist_->addItem(tr("Copyright Only"), 2);
    metadataPicklist_->addItem(tr("Copyright and Contact Info Only"), 4);
    metadataPicklist_->addItem(tr("None"), 3);
    metadataPicklist_->setCurrentIndex(0);
    includeRow->addWidget(metadataPicklist_);
    includeRow->addStretch(1);
    presetButton_ = makeGearButton(this, QStringLiteral("metadataExportPresetButton"), tr("Manage metadata presets"));
    // Stays hidden until setPresetManager is given a manager, since there is nothing to manage
    // before that.
    presetButton_->hide();
    includeRow->addWidget(presetButton_);
    layout->addLayout(includeRow);
    // No manager is set yet when this menu is attached. The lambda reads presetManager_ each time
    // it is called, so it also sees a manager that is set or replaced later.
    presetMenu_ = attachPresetMenu(presetButton_, QStringLiteral("metadataExportPresetMenu"),
                                   [this]() -> PresetManager* { return presetManager_; });

    auto* locationRow = new QHBoxLayout;
    locationRemoveCheckBox_ = new QCheckBox(tr("Remove Location Info"), this);
    locationRemoveCheckBox_->setObjectName(QStringLiteral("locationRemoveCheckBox"));
    locationRow->addWidget(locationRemoveCheckBox_);
    locationRow->addStretch(1);
    layout->addLayout(locationRow);

    auto* keywordsRow = new QHBoxLayout;
    keywordsRow->setSpacing(8);
    removeKeywordsCheckBox_ = new QCheckBox(tr("Remove Keywords"), this);
    removeKeywordsCheckBox_->setObjectName(QStringLiteral("removeKeywordsCheckBox"));
    removeKeywordsPicklist_ = ExportSectionParts::flatPicklist(this, "removeKeywordsPicklist");
    // These rows carry no data; their positions have the meaning. Row 0 removes all keywords and
    // row 1 those of chosen sets, and setSaveOptions, setRemoveKeywordSets and
    // onRemoveKeywordsToggled rely on these positions, so a new row must not shift them.
    removeKeywordsPicklist_->addItem(tr("All Keywords"));
    removeKeywordsPicklist_->addItem(tr("Keywords in Sets"));
    removeKeywordsPicklist_->setCurrentIndex(0);
    removeKeywordsPicklist_->hide();
    // The whole sets field opens the keyword-sets menu.
    auto* selectSets = new ClickableWidget(this);
    selectSetsWidget_ = selectSets;
    selectSetsWidget_->setObjectName(QStringLiteral("selectSetsWidget"));
    auto* setsLayout = new QHBoxLayout(selectSetsWidget_);
    setsLayout->setSpacing(0);
    setsLayout->setContentsMargins(0, 0, 0, 0);
    setsLineEdit_ = new QLineEdit(selectSetsWidget_);
    setsLineEdit_->setObjectName(QStringLiteral("setsLineEdit"));
    // The text is only a display of removeKeywordSets_, written by setRemoveKeywordSets; typing
    // into it would not change the sets.
    setsLineEdit_->setReadOnly(true);
    setsLineEdit_->setPlaceholderText(tr("Select Sets..."));
    // Mouse events pass through the line edit to the ClickableWidget around it. Without this the
    // edit would take the clicks itself and a click on the text would not open the menu.
    setsLineEdit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setsMenuButton_ = new QToolButton(selectSetsWidget_);
    setsMenuButton_->setObjectName(QStringLiteral("setsMenuButton"));
    setsMenuButton_->setFixedSize(20, 20);
    QIcon setsIcon(QStringLiteral(":/res/manage_preset.png"));
    setsIcon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled);
    setsIcon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active);
    setsMenuButton_->setIcon(setsIcon);
    setsMenuButton_->setIconSize(QSize(16, 16));
    // With InstantPopup a press shows the menu at once, without a delay and without an action of
    // the button's own. The click forwarded from the surrounding field depends on this.
    setsMenuButton_->setPopupMode(QToolButton::InstantPopup);
    setsMenuButton_->setAutoRaise(true);
    setsMenuButton_->setProperty("MenuIndicator", false);
    // Left empty here: onSetsMenuAboutToShow fills it each time it opens.
    setsMenu_ = new QMenu(this);
    setsMenuButton_->setMenu(setsMenu_);
    setsLayout->addWidget(setsLineEdit_);
    setsLayout->addWidget(setsMenuButton_);
    connect(selectSets, &ClickableWidget::clicked, setsMenuButton_, &QToolButton::click);
    selectSetsWidget_->hide();
    keywordsRow->addWidget(removeKeywordsCheckBox_);
    keywordsRow->addWidget(removeKeywordsPicklist_);
    keywordsRow->addWidget(selectSetsWidget_, 1);
    // Holds the row's width while the sets field is hidden, so the section
    // does not narrow when "All Keywords" is chosen.
    removeKeywordsSpacer_ = new QWidget(this);
    removeKeywordsSpacer_->setObjectName(QStringLiteral("removeKeywordsSpacer"));
    removeKeywordsSpacer_->setMinimumWidth(123);
    auto* spacerLayout = new QHBoxLayout(removeKeywordsSpacer_);
    spacerLayout->setSpacing(0);
    spacerLayout->setContentsMargins(0, 0, 0, 0);
    spacerLayout->addStretch(1);
    keywordsRow->addWidget(removeKeywordsSpacer_, 1);
    layout->addLayout(keywordsRow);

    auto* collectionsRow = new QHBoxLayout;
    keepCollectionsCheckBox_ = new QCheckBox(tr("Keep Collections"), this);
    keepCollectionsCheckBox_->setObjectName(QStringLiteral("keepCollectionsCheckBox"));
    keepCollectionsCheckBox_->setToolTip(tr("Exported files name the collections their photos are in"));
    collectionsRow->addWidget(keepCollectionsCheckBox_);
    collectionsRow->addStretch(1);
    layout->addLayout(collectionsRow);

    auto* watermarkRow = new QHBoxLayout;
    watermarkRow->setSpacing(8);
    watermarkRow->addWidget(new QLabel(tr("Watermark:"), this));
    watermarkPicklist_ = new Picklist(this);
    watermarkPicklist_->setObjectName(QStringLiteral("watermarkPicklist"));
    watermarkPicklist_->setFlat(true);
    watermarkPicklist_->setAutoDefault(false);
    watermarkMenu_ = new QMenu(watermarkPicklist_);
    watermarkMenu_->setObjectName(QStringLiteral("watermarkMenu"));
    watermarkActionGroup_ = new QActionGroup(watermarkPicklist_);
    watermarkActionGroup_->setExclusive(true);
    // This action and the edit action below belong to the widget and not to the menu, so they
    // survive the clear() in updateWatermarkMenu and can be added again after each rebuild.
    noWatermarkAction_ = new QAction(tr("No Watermark"), this);
    noWatermarkAction_->setCheckable(true);
    noWatermarkAction_->setChecked(true);
    // A null id as data lets "No Watermark" be handled like a preset: the triggered handler reads
    // the id from the action, and a search of the menu for a null watermarkPreset_ finds this row.
    noWatermarkAction_->setData(QVariant::fromValue(QUuid()));
    // Not a choice: it opens the editor and the choice stays.
    editWatermarksAction_ = new QAction(tr("Edit Watermarks..."), this);
    watermarkPicklist_->setMenu(watermarkMenu_);
    watermarkRow->addWidget(watermarkPicklist_);
    previewHoverButton_ = new HoverButton(this);
    previewHoverButton_->setObjectName(QStringLiteral("previewHoverButton"));
    previewHoverButton_->setFixedSize(20, 20);
    previewHoverButton_->setIcon(QIcon(QStringLiteral(":/res/magnifying_glass_24_normal.png")));
    previewHoverButton_->setIconSize(QSize(16, 16));
    previewHoverButton_->setCheckable(false);
    previewHoverButton_->hide();
    watermarkRow->addWidget(previewHoverButton_);
    watermarkRow->addStretch(1);
    layout->addLayout(watermarkRow);

    // Loading also changes this index, so the handler checks loading_ first; setSaveOptions
    // announces the whole load itself once it is done.
    connect(metadataPicklist_, &PicklistWidget::currentIndexChanged, this, [this] {
        if (!loading_)
            emit dataChanged();
    });
    connect(locationRemoveCheckBox_, &QCheckBox::stateChanged, this, [this] {
        if (!loading_)
            emit dataChanged();
    });
    connect(removeKeywordsCheckBox_, &QCheckBox::toggled, this, &MetadataExportWidget::onRemoveKeywordsToggled);
    connect(keepCollectionsCheckBox_, &QCheckBox::toggled, this, [this] {
        if (!loading_)
            emit dataChanged();
    });
    // The handler clears the chosen sets and does not look at loading_, so it is tied to the
    // edited signal and not to currentIndexChanged as for the include list above.
    connect(removeKeywordsPicklist_, &PicklistWidget::currentIndexEdited, this,
            &MetadataExportWidget::onRemoveKeywordsIndexEdited);
    connect(setsMenu_, &QMenu::aboutToShow, this, &MetadataExportWidget::onSetsMenuAboutToShow);
    // Qt flips a checkable action before it emits triggered, so isChecked already tells the new
    // state. With {A} chosen, ticking B gives {A, B} and the field reads "A, B"; unticking A then
    // leaves {B}. An action without a name in its data, such as the "No Sets Defined" row, changes
    // nothing.
    connect(setsMenu_, &QMenu::triggered, this, [this](QAction* action) {
        const QString name = action->data().toString();
        if (name.isEmpty())
            return;
        QSet<QString> sets = removeKeywordSets_;
        if (action->isChecked())
            sets.insert(name);
        else
            sets.remove(name);
        setRemoveKeywordSets(sets);
        emit dataChanged();
    });
    // The group emits triggered when the user picks a row or when trigger() is called, but not on
    // setChecked. Code that restores a check mark with setChecked therefore does not run the
    // handler and has to set the id and the caption itself.
    connect(watermarkActionGroup_, &QActionGroup::triggered, this,
            &MetadataExportWidget::onWatermarkActionGroupTriggered);
    // The request is only passed on; the host opens the editor and afterwards loads the result
    // through setSaveOptions.
    connect(editWatermarksAction_, &QAction::triggered, this, &MetadataExportWidget::editWatermarksRequested);
}

MetadataExportWidget::~MetadataExportWidget()
{
    // The preview is created without a parent, so this pointer alone owns it and no parent widget
    // deletes it. Once it is gone, a late signal from the hover button ends at the null test in
    // onPreviewActivatedChanged.
    watermarkPreview_.reset();
    // Moving from the current manager to none takes this widget off the manager it was attached
    // to, so the manager does not go on with an editor that no longer exists. The cast gives the
    // null the same pointer type as the member.
    ExportSectionParts::moveEditor(presetManager_, decltype(presetManager_)(nullptr), this);
}

void MetadataExportWidget::setPresetManager(MetadataExportPresetManager* manager)
{
    // The move has to come first: the lines below read presetManager_ and must find the new
    // manager there. The watermark list is rebuilt too, because watermarks() may take its presets
    // from this manager.
    ExportSectionParts::moveEditor(presetManager_, manager, this);
    presetButton_->setVisible(presetManager_ != nullptr);
    showWatermarkPresets();
}

void MetadataExportWidget::setWatermarkPresetManager(WatermarkPresetManager* manager)
{
    // Passing null goes back to the watermark presets of the metadata preset manager, as
    // watermarks() decides on each call.
    watermarkPresetManager_ = manager;
    showWatermarkPresets();
}

void MetadataExportWidget::showWatermarkPresets()
{
    // A page shown before any options are loaded still lists the presets.
    updateWatermarkMenu();
    // The rebuild made new actions, so the row of the current id has to be checked again.
    // setChecked is used and not trigger(), which would run the triggered handler and announce a
    // change although the value is the same.
    if (QAction* chosen = Picklist::actionWithData(watermarkMenu_, QVariant::fromValue(watermarkPreset_)))
        chosen->setChecked(true);
    watermarkPicklist_->updateText();
}

WatermarkPresetManager* MetadataExportWidget::watermarks() const
{
    // A manager set directly takes precedence over the one that comes with the metadata presets.
    // With neither, the result is null, and the menu then offers no presets.
    if (watermarkPresetManager_)
        return watermarkPresetManager_;
    return presetManager_ ? presetManager_->watermarkPresetManager() : nullptr;
}

void MetadataExportWidget::updateWatermarkMenu()
{
    // The old preset rows leave the exclusive group before new ones join it. They are deleted
    // later and not at once, because a rebuild can be started while one of these actions is still
    // delivering its signal. The "No Watermark" row is kept and used again.
    for (QAction* action : watermarkActionGroup_->actions()) {
        watermarkActionGroup_->removeAction(action);
        if (action != noWatermarkAction_)
            action->deleteLater();
    }
    // QMenu::clear does not delete sub-menus, so the category menus are released here. This must
    // happen before the clear, while the menu's actions still lead to them.
    for (QAction* action : watermarkMenu_->actions()) {
        if (QMenu* category = action->menu())
            category->deleteLater();
    }
    watermarkMenu_->clear();
    watermarkMenu_->addAction(noWatermarkAction_);
    watermarkActionGroup_->addAction(noWatermarkAction_);
    if (WatermarkPresetManager* manager = watermarks()) {
        // The manager first fills a temporary menu, which is then copied into the real one with
        // its rows in the widget's own group. The scratch group is declared after the menu that is
        // its parent, so it is destroyed first and has left the menu's children by the time the
        // menu goes.
        QMenu presets;
        QActionGroup scratch(&presets);
        // No preset is marked as chosen here. setWatermarkPreset and showWatermarkPresets set the
        // check mark after the rebuild.
        manager->addActionsTo(presets, &scratch, [](Preset*) { return false; });
        watermarkMenu_->addSeparator();
        PresetManager::copyMenu(&presets, watermarkMenu_, watermarkActionGroup_);
    }
    watermarkMenu_->addSeparator();
    watermarkMenu_->addAction(editWatermarksAction_);
}

void MetadataExportWidget::setExampleMediaItem(const ImageMediaItem& item)
{
    // The preview is created with the first example item, and its signal is connected in the same
    // step, so a second call does not connect it twice.
    if (!watermarkPreview_) {
        watermarkPreview_ = std::make_unique<WatermarkPreview>();
        connect(previewHoverButton_, &HoverButton::activatedChanged, this,
                &MetadataExportWidget::onPreviewActivatedChanged);
    }
    // The preview gets the manager that watermarks() returns at this moment. A manager set
    // afterwards does not reach it unless this method is called again, which is why the managers
    // come first.
    watermarkPreview_->initialize(watermarks(), item);
    // From here on the button follows the choice: hidden with "No Watermark", visible with a
    // preset. hasSample_ keeps the connection single, and the line after this block sets the state
    // for the current choice, since toggled reports only later changes.
    if (!hasSample_) {
        hasSample_ = true;
        connect(noWatermarkAction_, &QAction::toggled, previewHoverButton_,
                [this](bool checked) { previewHoverButton_->setVisible(!checked); });
    }
    previewHoverButton_->setVisible(!noWatermarkAction_->isChecked());
}

QPoint MetadataExportWidget::previewPosition(const QRect& button, const QSize& preview, const QRect& available)
{
    // For a 20 x 20 button at (100, 100) and a 200 x 100 preview, the right place starts at x =
    // 100 + 20 + 4 = 124 and y = 100 - 50 = 50. With room on the screen the result is (124, 50).
    const QRect right(QPoint(button.left() + button.width() + 4, button.top() - preview.height() / 2), preview);
    const QRect first = constrainToAvailableGeometry(right, available);
    if (!first.contains(button))
        return first.topLeft();
    // With the same button at x = 1880 on a screen 1920 wide, the right place would start at 1904;
    // pushed back to end at the screen edge it starts at 1720 and holds the button. The left place
    // starts at 1880 - 200 - 4 = 1676 and ends before the button, so it is taken.
    const QRect left(QPoint(button.left() - preview.width() - 4, button.top()), preview);
    const QRect second = constrainToAvailableGeometry(left, available);
    if (!second.contains(button))
        return second.topLeft();
    // Both places would cover the button, so the right one is used as first computed, without
    // being moved onto the screen.
    return right.topLeft();
}

void MetadataExportWidget::onPreviewActivatedChanged(bool activated)
{
    if (!watermarkPreview_)
        return;
    if (!activated) {
        watermarkPreview_->hide();
        return;
    }
    // The id is handed over each time the preview opens, so a change of watermark while it is
    // hidden needs no update.
    watermarkPreview_->setPresetId(watermarkPreset_);
    const QRect button(previewHoverButton_->mapToGlobal(QPoint(0, 0)), previewHoverButton_->size());
    const QScreen* shown = screen();
    // Without a screen a large area starting at the button stands in, so the position can still be
    // computed.
    const QRect available = shown ? shown->availableGeometry() : QRect(button.topLeft(), QSize(4096, 4096));
    watermarkPreview_->move(previewPosition(button, watermarkPreview_->size(), available));
    watermarkPreview_->show();
}

void MetadataExportWidget::setSaveOptions(const ImageSaveOptions& options)
{
    // Two guards work together. loading_ keeps the handlers from announcing each field, and the
    // blocker silences what this widget would emit without checking loading_. Only this object's
    // signals are blocked: those of the child controls still arrive, so their handlers keep
    // visibility and sets in step.
    loading_ = true;
    {
        const QSignalBlocker blocker(this);
        // A value the list does not know leaves the choice as it was.
        const int include = metadataPicklist_->findData(options.metadataStripping);
        if (include >= 0)
            metadataPicklist_->setCurrentIndex(include);
        locationRemoveCheckBox_->setChecked(options.stripGps);
        removeKeywordsCheckBox_->setChecked(options.keywordStrip);
        // Called directly because toggled is emitted only when the box changes. Loading "off" into
        // a box that is already off would otherwise leave the picklist and the sets as they were.
        onRemoveKeywordsToggled(options.keywordStrip);
        const QSet<QString> sets(options.keywordStripSets.begin(), options.keywordStripSets.end());
        // The index is set before the sets, because setRemoveKeywordSets decides from it whether
        // the field or the spacer is shown. With removal on and one set "Places", row 1 is chosen,
        // the field reads "Places" and the spacer is hidden.
        removeKeywordsPicklist_->setCurrentIndex(sets.isEmpty() ? 0 : 1);
        setRemoveKeywordSets(options.keywordStrip ? sets : QSet<QString>());
        keepCollectionsCheckBox_->setChecked(options.keepCollections);
        setWatermarkPreset(options.watermarkPreset);
    }
    loading_ = false;
    // Sent after the inner block, once the blocker is gone and all values are in place, so a host
    // that reads back on this signal gets a complete record.
    emit dataChanged();
}

void MetadataExportWidget::getSaveOptions(ImageSaveOptions& options) const
{
    // Only the fields of this section are written. The rest of the record, such as file type and
    // sizes, stays as the caller had it.
    options.metadataStripping = includeMetadata();
    options.stripGps = removeLocationInfo();
    options.keywordStrip = removeKeywords();
    options.keywordStripSets = sortedNames(removeKeywordSets_);
    options.keepCollections = keepCollections();
    options.watermarkPreset = watermarkPreset_;
}

void MetadataExportWidget::loadFromPreset(Preset* preset)
{
    // The cast gives null for another kind of preset and for a null pointer; the controls then
    // stay untouched.
    auto* p = qobject_cast<MetadataExportPreset*>(preset);
    if (!p)
        return;
    ImageSaveOptions options;
    options.metadataStripping = p->includeMetadata();
    options.stripGps = p->removeLocationInfo();
    options.keywordStrip = p->removeKeywords();
    options.keywordStripSets = sortedNames(p->removeKeywordSet());
    // Metadata presets do not hold it: the choice stays as it is.
    options.keepCollections = keepCollections();
    options.watermarkPreset = p->watermarkPreset();
    // The temporary record carries just the fields setSaveOptions reads, so applying a preset
    // follows the same path as loading a record and also ends in one dataChanged.
    setSaveOptions(options);
}

void MetadataExportWidget::saveToPreset(Preset* preset)
{
    auto* p = qobject_cast<MetadataExportPreset*>(preset);
    if (!p)
        return;
    p->setIncludeMetadata(includeMetadata());
    p->setRemoveLocationInfo(removeLocationInfo());
    p->setRemoveKeywords(removeKeywords());
    p->setRemoveKeywordSet(removeKeywordSets_);
    p->setWatermarkPreset(watermarkPreset_);
}

int MetadataExportWidget::includeMetadata() const
{
    return metadataPicklist_->currentData().toInt();
}

bool MetadataExportWidget::removeLocationInfo() const
{
    return locationRemoveCheckBox_->isChecked();
}

bool MetadataExportWidget::removeKeywords() const
{
    return removeKeywordsCheckBox_->isChecked();
}

bool MetadataExportWidget::keepCollections() const
{
    return keepCollectionsCheckBox_->isChecked();
}

void MetadataExportWidget::setRemoveKeywordSets(const QSet<QString>& sets)
{
    // Emits nothing; callers announce the change themselves. The box and the picklist must already
    // have their new state, because they decide what is visible: the field needs a ticked box and
    // row 1, the spacer row 0, so the two are not shown together.
    removeKeywordSets_ = sets;
    selectSetsWidget_->setVisible(removeKeywordsCheckBox_->isChecked() && removeKeywordsPicklist_->currentIndex() == 1);
    removeKeywordsSpacer_->setVisible(removeKeywordsPicklist_->currentIndex() == 0);
    setsLineEdit_->setText(sortedNames(sets).join(QStringLiteral(", ")));
}

void MetadataExportWidget::setWatermarkPreset(const QUuid& preset)
{
    updateWatermarkMenu();
    if (preset.isNull()) {
        // trigger() checks the row and runs the triggered handler, which stores the null id;
        // outside a load this also emits dataChanged. The branch for a preset uses setChecked,
        // which does not run that handler, and therefore stores the id itself.
        noWatermarkAction_->trigger();
        watermarkPreset_ = QUuid();
    } else {
        // An id no preset carries (one deleted meanwhile) keeps the previous
        // choice, shown checked so that caption and value agree.
        const QUuid shown = Picklist::actionWithData(watermarkMenu_, QVariant::fromValue(preset)) ? preset
                                                                                                  : watermarkPreset_;
        // If A is held and the id asked for is missing, shown is A: its new row is checked and
        // watermarkPreset_ stays A. The row needs checking even then, because the rebuild replaced
        // the one that was checked before.
        if (QAction* action = Picklist::actionWithData(watermarkMenu_, QVariant::fromValue(shown)))
            action->setChecked(true);
        if (shown == preset)
            watermarkPreset_ = preset;
    }
    // setChecked does not pass through the handler that refreshes the caption, so it is done here.
    watermarkPicklist_->updateText();
}

void MetadataExportWidget::onRemoveKeywordsToggled(bool checked)
{
    removeKeywordsPicklist_->setVisible(checked);
    // Unticking resets the choice to "All Keywords" with no sets, so ticking the box again starts
    // from there and not from an earlier selection. The index goes first, as setRemoveKeywordSets
    // reads it.
    if (!checked) {
        removeKeywordsPicklist_->setCurrentIndex(0);
        setRemoveKeywordSets({});
    }
    if (!loading_)
        emit dataChanged();
}

void MetadataExportWidget::onRemoveKeywordsIndexEdited()
{
    // A switch between the two rows starts without any sets. The call also swaps the sets field
    // and the spacer to suit the new row.
    setRemoveKeywordSets({});
    emit dataChanged();
}

void MetadataExportWidget::onSetsMenuAboutToShow()
{
    // Filled anew on each opening, so sets defined since the last time appear and the ticks match
    // removeKeywordSets_. Without a metadata preset manager there are no names to list.
    setsMenu_->clear();
    const QSet<QString> names = presetManager_ ? presetManager_->keywordSetNames() : QSet<QString>();
    for (const QString& name : sortedNames(names)) {
        // A set's "&" is shown, not taken for an accelerator.
        QAction* action = setsMenu_->addAction(MenuText::literal(name));
        // The plain name is kept as data because the row's text has been altered for display; the
        // triggered handler works with this name.
        action->setData(name);
        action->setCheckable(true);
        action->setChecked(removeKeywordSets_.contains(name));
    }
    // This row is disabled and carries no name, so it cannot become part of the chosen sets.
    if (setsMenu_->isEmpty())
        setsMenu_->addAction(tr("No Sets Defined"))->setEnabled(false);
}

void MetadataExportWidget::onWatermarkActionGroupTriggered(QAction* action)
{
    // "No Watermark" carries a null id, so the same line covers both none and a preset.
    watermarkPreset_ = action->data().toUuid();
    watermarkPicklist_->updateText();
    if (!loading_)
        emit dataChanged();
}
