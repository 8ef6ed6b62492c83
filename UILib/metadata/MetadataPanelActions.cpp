// The metadata panel's menus: metadata presets on the Copyright row's gear,
// the keyword actions and the collection checks.
#include "MetadataPanel.h"

#include "CollectionManager.h"
#include "FolderItemsModel.h"
#include "KeywordFlowWidget.h"
#include "KeywordNameDialog.h"
#include "KeywordManager.h"
#include "KeywordsExtendedWidget.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MenuText.h"
#include "MetadataPreset.h"
#include "MetadataPresetManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using Roles = MediaItemsModel;

// The preset's texts in the order they are written, with their roles.
struct PresetText
{
    int role;
    // Pointers to members let one loop serve every text. Applying a preset reads through get into
    // the model, and saving reads the model and writes through set.
    const QString& (MetadataPreset::*get)() const;
    void (MetadataPreset::*set)(const QString&);
};
// Both applyMetadataPreset and copyCurrentInto walk this table, so a row added here takes part in
// applying and in saving alike. A row that pairs a role with another field's accessors would mix
// up the two in both directions.
const PresetText kPresetTexts[] = {
    { Roles::CopyrightStringRole, &MetadataPreset::copyright, &MetadataPreset::setCopyright },
    { Roles::ContactNameRole, &MetadataPreset::creatorName, &MetadataPreset::setCreatorName },
    { Roles::ContactEMailRole, &MetadataPreset::email, &MetadataPreset::setEmail },
    { Roles::ContactAddressRole, &MetadataPreset::address, &MetadataPreset::setAddress },
    { Roles::TitleRole, &MetadataPreset::title, &MetadataPreset::setTitle },
    { Roles::DescriptionRole, &MetadataPreset::caption, &MetadataPreset::setCaption },
};

// The locale's order, with case set aside first, as the lists show names
// whatever the locale (the C locale compares bytes).
bool namedBefore(const QString& a, const QString& b)
{
    // Folding puts "apple" before "Beach", which a plain byte comparison would reverse. Names that
    // differ only in case, such as "Sea" and "sea", fold to the same text and give 0, so the
    // unfolded comparison decides. Two identical names yield false, as std::sort requires of its
    // comparison.
    const int folded = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return folded != 0 ? folded < 0 : QString::localeAwareCompare(a, b) < 0;
}

QStringList sortedSetNames(KeywordManager* keywords)
{
    QStringList names = keywords->keywordSetNames().values();
    std::sort(names.begin(), names.end(), namedBefore);
    return names;
}

} // namespace

// The holder takes over both widgets, so deleting it deletes the editor and the button too. The
// stretch of 1 gives the editor all spare width while the button keeps its fixed size.
QWidget* MetadataPanel::withButton(QWidget* editor, QToolButton* button)
{
    auto* holder = new QWidget(contents_);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(editor, 1);
    button->setParent(holder);
    row->addWidget(button);
    return holder;
}

QToolButton* MetadataPanel::menuButton(const QString& name, const QString& toolTip, QMenu* menu,
                                       const MenuButtonLook& look)
{
    auto* button = new QToolButton(contents_);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    QIcon icon;
    icon.addFile(look.normal, QSize(), QIcon::Normal, QIcon::Off);
    // Without a picture for this state, QIcon derives the disabled look from the normal one, so an
    // empty path is simply not added.
    if (!look.disabled.isEmpty())
        icon.addFile(look.disabled, QSize(), QIcon::Disabled, QIcon::Off);
    if (!look.active.isEmpty())
        icon.addFile(look.active, QSize(), QIcon::Active, QIcon::Off);
    button->setIcon(icon);
    button->setIconSize(QSize(look.iconSide, look.iconSide));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setFixedSize(look.buttonSide, look.buttonSide);
    button->setPopupMode(QToolButton::InstantPopup);
    // The style sheet hides the arrow of a button marked so.
    button->setProperty("MenuIndicator", false);
    button->setMenu(menu);
    // The button starts disabled, so its menu cannot be opened from it until other code enables
    // it.
    button->setEnabled(false);
    return button;
}

// Only the fixed entries are made here. The preset, set and collection lists are filled by the
// aboutToShow handlers, so they show the managers' state at the moment of opening.
void MetadataPanel::buildMenus()
{
    presetsMenu_ = new QMenu(this);
    presetsMenu_->setObjectName(QStringLiteral("metadataPresetsMenu"));
    presetsMenu_->setToolTipsVisible(true);
    connect(presetsMenu_, &QMenu::aboutToShow, this, &MetadataPanel::metadataActionMenuAboutToShow);
    connect(presetsMenu_, &QMenu::aboutToHide, this, &MetadataPanel::metadataActionMenuAboutToHide);
    metadataActionButton_ = menuButton(QStringLiteral("metadataActionButton"), tr("Metadata presets"), presetsMenu_,
                                       { QStringLiteral("res:gear_normal.png"), QString(),
                                         QStringLiteral("res:gear_active.png"), 20, 22 });

    keywordMenu_ = new QMenu(this);
    keywordMenu_->setObjectName(QStringLiteral("keywordMenu"));
    keywordMenu_->addAction(tr("Remove All Keywords"), this, &MetadataPanel::removeAllKeywords);
    keywordMenu_->addAction(tr("Copy Keywords to Clipboard"), this, &MetadataPanel::copyKeywordsToClipboard);
    keywordMenu_->addSeparator();
    applySetMenu_ = keywordMenu_->addMenu(tr("Apply Keyword Set..."));
    connect(applySetMenu_, &QMenu::aboutToShow, this, &MetadataPanel::onApplySetMenuAboutToShow);
    addToSetMenu_ = keywordMenu_->addMenu(tr("Add All Keywords to Set..."));
    connect(addToSetMenu_, &QMenu::aboutToShow, this, &MetadataPanel::onAddToSetMenuAboutToShow);
    connect(keywordMenu_, &QMenu::aboutToShow, this, &MetadataPanel::onKeywordMenuAboutToShow);
    addToSetGroup_ = new QActionGroup(this);
    addToSetGroup_->setExclusive(false);
    connect(addToSetGroup_, &QActionGroup::triggered, this, &MetadataPanel::onAddToSetActionTriggered);
    newSetAction_ = new QAction(tr("New Set..."), this);
    connect(newSetAction_, &QAction::triggered, this, &MetadataPanel::onAddToNewSet);

    collectionMenu_ = new QMenu(this);
    collectionMenu_->setObjectName(QStringLiteral("collectionMenu"));
    collectionGroup_ = new QActionGroup(this);
    // An image can belong to several collections, so the checks must be independent. An exclusive
    // group would clear one check when another is set.
    collectionGroup_->setExclusive(false);
    connect(collectionMenu_, &QMenu::aboutToShow, this, &MetadataPanel::onCollectionMenuAboutToShow);
    connect(collectionGroup_, &QActionGroup::triggered, this, &MetadataPanel::onCollectionActionTriggered);
}

void MetadataPanel::setMetadataPresets(MetadataPresetManager* presets, std::function<bool()> savingElsewhere)
{
    presets_ = presets;
    savingElsewhere_ = std::move(savingElsewhere);
}

void MetadataPanel::metadataActionMenuAboutToShow()
{
    presetsMenu_->clear();
    if (!presets_)
        return;
    presets_->addActionsTo(*presetsMenu_, nullptr, [](Preset*) { return false; });
    // The preset actions also stand in other menus: only a choice made in
    // this one reaches the panel.
    for (const QMetaObject::Connection& route : qAsConst(presetMenuRoutes_))
        disconnect(route);
    // The old handles were cut just above because this assignment overwrites them. A connection
    // whose handle is lost would stay in force, and one choice would then run the slot twice.
    presetMenuRoutes_ = { connect(presets_->actionGroup(), &QActionGroup::triggered, this,
                                  &MetadataPanel::applyMetadataPreset),
                          connect(presets_, &PresetManager::saveExistingRequested, this,
                                  &MetadataPanel::saveExistingMetadataPreset) };
}

void MetadataPanel::metadataActionMenuAboutToHide()
{
    // A menu hides before it triggers the chosen entry; the routes stay for
    // that turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        for (const QMetaObject::Connection& route : qAsConst(presetMenuRoutes_))
            disconnect(route);
        // Forgetting the handles keeps the next opening of the menu from disconnecting the same
        // routes again.
        presetMenuRoutes_.clear();
    });
}

void MetadataPanel::applyMetadataPreset(QAction* action)
{
    if (!action || !presets_ || !model_)
        return;
    // The manager's own actions carry the preset, copies its identifier.
    Preset* chosen = action->data().value<Preset*>();
    // An action whose data is not a Preset pointer gives null above, and its data is then read as
    // the identifier to look up.
    if (!chosen)
        chosen = presets_->findPreset(action->data().toUuid());
    // The cast gives null both for a preset that was not found and for one of another kind, so the
    // one check below covers both.
    auto* preset = qobject_cast<MetadataPreset*>(chosen);
    if (!preset)
        return;
    QItemSelectionModel* selection = model_->selectionModel();
    // The list is taken once, so texts, keywords and edit presets all go to the same images. The
    // collections call takes no list and relies on the manager's own notion of the selected
    // images.
    const QModelIndexList selected = selection ? selection->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    // Empty texts leave the images' own values.
    for (const PresetText& text : kPresetTexts) {
        const QString value = (preset->*text.get)();
        if (!value.isEmpty())
            model_->setIndexesData(selected, value, text.role);
    }
    if (!preset->keywords().isEmpty() && keywords_)
        keywords_->addKeywordsToImages(preset->keywords(), selected);
    if (!preset->collections().isEmpty() && collections_)
        collections_->addCollectionsToSelectedImages(preset->collections());
    // A single edit preset goes to the images themselves, since 1 > 1 is false. With two or more
    // the flag is true and the window is asked for virtual copies.
    if (!preset->presets().isEmpty())
        emit selectSetting(selected, preset->presets(), preset->presets().size() > 1, true);
}

// Callers must have checked that there is a model and a valid current item, since neither is
// tested here. Only the current image is read, even when several are selected.
void MetadataPanel::copyCurrentInto(MetadataPreset* preset) const
{
    const QModelIndex current = currentIndex();
    // Empty values are copied as well, so saving over a preset can blank one of its texts.
    // Applying that preset later leaves the text alone on the images.
    for (const PresetText& text : kPresetTexts)
        (preset->*text.set)(model_->data(current, text.role).toString());
    preset->setKeywords(model_->data(current, Roles::KeywordsRole).value<QSet<VirtualPath>>());
    QSet<VirtualPath> collections = model_->data(current, Roles::CollectionsRole).value<QSet<VirtualPath>>();
    // The card copy's own collection says nothing about the photos.
    if (collections_)
        collections.remove(collections_->lastCopyFromCardCollection());
    preset->setCollections(collections);
}

void MetadataPanel::saveNewMetadataPreset(const QString& identifier, const QString& name, const QString& category,
                                          const QString& description)
{
    // The copy and monitor dialogs save their own metadata presets.
    if (savingElsewhere_ && savingElsewhere_())
        return;
    // The save request names the preset manager it is meant for, and one for another manager is
    // ignored here.
    if (!presets_ || identifier != presets_->name() || !model_ || !currentIndex().isValid())
        return;
    presets_->beginUpdate();
    auto* preset = qobject_cast<MetadataPreset*>(presets_->createPreset(true));
    if (!preset) {
        // Each beginUpdate needs its endUpdate, on this early way out too.
        presets_->endUpdate();
        LogToConsole(QStringLiteral("MetadataPanel: the metadata preset manager made no metadata preset"));
        return;
    }
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    copyCurrentInto(preset);
    presets_->endUpdate();
    // The new preset is chosen through its action only after the update is closed and all its
    // values are in place.
    if (preset->action())
        preset->action()->trigger();
}

void MetadataPanel::saveExistingMetadataPreset()
{
    if (!presets_ || !model_ || !currentIndex().isValid())
        return;
    auto* preset = qobject_cast<MetadataPreset*>(presets_->selectedPreset());
    if (!preset)
        return;
    presets_->beginUpdate();
    // Texts, keywords and collections are replaced by those of the current image. The preset's
    // name, category, description and edit presets stay as they were.
    copyCurrentInto(preset);
    presets_->endUpdate();
}

QSet<VirtualPath> MetadataPanel::shownKeywords() const
{
    // The keyword library is the single source for the remove, copy and add-to-set commands.
    // Without it they see an empty set.
    return library_ ? library_->currentKeywords()->keywords() : QSet<VirtualPath>();
}

void MetadataPanel::onKeywordMenuAboutToShow()
{
    addToSetMenu_->setEnabled(library_ && !shownKeywords().isEmpty());
}

void MetadataPanel::removeAllKeywords()
{
    // The keywords come from the library's current list, but the removal goes to every selected
    // image.
    if (library_ && keywords_)
        keywords_->removeKeywordsFromImages(shownKeywords(), selectedIndexes());
}

void MetadataPanel::copyKeywordsToClipboard()
{
    QStringList texts;
    for (const VirtualPath& keyword : shownKeywords())
        texts << keyword.fragments().join(QStringLiteral(" > "));
    // A set has no dependable order, so the joined texts are sorted. Keywords with the fragments
    // "Animals", "Dog" and "Beach" alone come out as "Animals > Dog, Beach".
    std::sort(texts.begin(), texts.end(), namedBefore);
    QApplication::clipboard()->setText(texts.join(QStringLiteral(", ")), QClipboard::Clipboard);
    emit notificationRequested(tr("Copied"), 2000);
}

void MetadataPanel::onApplySetMenuAboutToShow()
{
    applySetMenu_->clear();
    if (!keywords_)
        return;
    for (const QString& name : sortedSetNames(keywords_)) {
        if (name == tr("Default"))
            continue;
        QAction* action = applySetMenu_->addAction(MenuText::literal(name));
        action->setData(name);
        // The name is captured by value because the list it comes from is gone by the time the
        // entry is clicked. The manager is checked again at that moment.
        connect(action, &QAction::triggered, this, [this, name] {
            if (keywords_)
                keywords_->addKeywordSetToSelectedImages(name);
        });
    }
}

void MetadataPanel::onAddToSetMenuAboutToShow()
{
    addToSetMenu_->clear();
    // Clearing the menu does not delete these actions, because the group is their parent, so they
    // are removed here. The loop runs over a copy of the group's list, and deleteLater leaves an
    // action alive until control returns to the event loop.
    for (QAction* action : addToSetGroup_->actions()) {
        addToSetGroup_->removeAction(action);
        action->deleteLater();
    }
    if (keywords_) {
        for (const QString& name : sortedSetNames(keywords_)) {
            // Having the group as parent also puts the action into it, which is how its trigger
            // reaches onAddToSetActionTriggered. The data keeps the plain name, since the label
            // has passed through MenuText::literal.
            auto* action = new QAction(MenuText::literal(name), addToSetGroup_);
            action->setData(name);
            addToSetMenu_->addAction(action);
        }
    }
    addToSetMenu_->addSeparator();
    // This action belongs to the panel and not to the group, so it outlives each rebuild and its
    // trigger runs only onAddToNewSet.
    addToSetMenu_->addAction(newSetAction_);
}

void MetadataPanel::onAddToSetActionTriggered(QAction* action)
{
    if (library_ && keywords_ && action)
        keywords_->addKeywordsToSet(shownKeywords(), action->data().toString());
}

void MetadataPanel::onAddToNewSet()
{
    if (!keywords_ || !library_)
        return;
    // A blank name makes no set.
    const QString name = KeywordNameDialog::ask(this, tr("Set Name:")).trimmed();
    if (name.isEmpty())
        return;
    // The shown keywords are read after the dialog has returned, so the set receives those shown
    // at that point.
    keywords_->addKeywordsToSet(shownKeywords(), name);
}

void MetadataPanel::onCollectionMenuAboutToShow()
{
    collectionMenu_->clear();
    for (QAction* action : collectionGroup_->actions()) {
        collectionGroup_->removeAction(action);
        action->deleteLater();
    }
    if (!collectionChips_)
        return;
    if (!folders_) {
        LogToConsole(QStringLiteral("MetadataPanel: no folder model for the collection menu"));
        return;
    }
    QSet<QString> held;
    // The paths are held as strings because the menu's actions carry their collection as a string,
    // and the two are compared below.
    for (const VirtualPath& collection : collectionChips_->keywords())
        held.insert(collection.toString());
    QSet<VirtualPath> excluded;
    if (collections_)
        excluded.insert(collections_->lastCopyFromCardCollection());
    folders_->fillCollectionMenu(collectionMenu_, collectionGroup_, excluded);
    for (QAction* action : collectionGroup_->actions()) {
        action->setCheckable(true);
        // Setting the check from code does not emit the group's triggered signal, so marking the
        // held collections changes no image.
        action->setChecked(held.contains(action->data().toString()));
    }
}

void MetadataPanel::onCollectionActionTriggered(QAction* action)
{
    if (!action || !collections_)
        return;
    const VirtualPath collection(action->data().toString());
    // Qt flips a checkable action before it emits triggered, so isChecked already gives the new
    // state. Clicking an unchecked collection arrives here as checked and adds the images.
    if (action->isChecked())
        collections_->notifyCollectionAdded(collection, collections_->addCollectionToSelectedImages(collection));
    else
        collections_->removeCollectionFromSelectedImages(collection, false);
}

void MetadataPanel::onCreateKeywordCollectionRequested(const VirtualPath& keyword)
{
    if (!collections_)
        return;
    VirtualPath collection;
    collections_->createKeywordCollection(keyword, collection);
    emit jumpToVirtualPath(collection);
}
