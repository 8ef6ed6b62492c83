/*
 * Builds the editor for one camera preset rule and keeps its fields and the rule in step. The
 * constructor lays out the rows, lets showRule copy the rule into the fields, and only then
 * connects the handlers that write edits back. Menus are filled at each opening, and the chosen
 * action's data becomes the identifier or key stored in the rule. The rule is held by a QPointer,
 * so it may be destroyed first, and handlers test it before writing. validate ends a pending edit,
 * asks the rule for its problem and leads the user to the field concerned.
 */
#include "CameraPresetWidget.h"

#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "ClickableWidget.h"
#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "LUTPresetManager.h"
#include "LvMessageBox.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "SettingEntry.h"
#include "SettingsManager.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// A read-only field naming the chosen preset.
QLineEdit* chosenPresetField(const char* name, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setPlaceholderText(placeholder);
    return field;
}

// The button beside such a field that opens the presets to choose from.
QToolButton* menuButton(const char* name, QMenu* menu, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QStringLiteral(":/res/manage_preset.png")));
    // InstantPopup opens the menu on the press itself. A click() made from code presses the button
    // too, which is how chooserControls and validate open the menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setMenu(menu);
    button->setFixedSize(24, 24);
    button->setProperty("MenuIndicator", false);
    return button;
}

// The field and its button as one target: a click anywhere on the field
// opens the button's menu.
ClickableWidget* chooserControls(const char* name, QLineEdit* field, QToolButton* button, QWidget* parent)
{
    auto* controls = new ClickableWidget(parent);
    controls->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(controls);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    field->setParent(controls);
    button->setParent(controls);
    // The field would otherwise take the mouse press for its own cursor and selection, and the
    // surrounding ClickableWidget would not see the click.
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    QObject::connect(controls, &ClickableWidget::clicked, button, &QAbstractButton::click);
    return controls;
}

// A label known to the style sheet by its name.
QLabel* namedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A row of the rule, 35 px high however tall its fields are.
QHBoxLayout* row(const char* name, QVBoxLayout* column, int indent, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(name));
    holder->setFixedHeight(35);
    auto* layout = new QHBoxLayout(holder);
    layout->setSpacing(4);
    layout->setContentsMargins(indent, 0, 0, 0);
    column->addWidget(holder);
    return layout;
}

// A chooser's drop-down: its menu, one checked choice at a time, and the
// choice that names no preset ("Standard", "None"), known by an identifier
// of its own that is never stored.
Picklist* presetChooser(const char* name, QMenu*& menu, QActionGroup*& group, QAction*& nothing,
                        const QString& nothingText, QWidget* parent)
{
    auto* chooser = new Picklist(parent);
    chooser->setObjectName(QLatin1String(name));
    chooser->setFlat(true);
    // The caller's pointers are filled through the references. The chooser is the parent of all
    // three objects, and for the "nothing" action this matters: it must outlive each clearing of
    // the menu.
    menu = new QMenu(chooser);
    group = new QActionGroup(chooser);
    nothing = new QAction(nothingText, chooser);
    nothing->setCheckable(true);
    // A fresh random identifier cannot match a preset's, so chosenIdentifier can tell this action
    // from the others by its data alone. It differs from one widget to the next, which is why it
    // must not reach the rule.
    nothing->setData(QVariant::fromValue(QUuid::createUuid()));
    chooser->setMenu(menu);
    chooser->setFlexibleWidth(true);
    return chooser;
}

// The menu filled afresh from the manager, the rule's choice checked.
void fillPresetChooser(Picklist* chooser, QActionGroup* group, QAction* nothing, const PresetManager* manager,
                       const QString& chosen, const std::function<bool(Preset*)>& leaveOut)
{
    QMenu* menu = chooser->menu();
    // Collected before the clearing: QMenu::clear drops the submenus' actions but leaves the
    // submenu objects as children of the menu, so without the deletion below they would pile up at
    // each opening.
    const QList<QMenu*> subMenus = menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    menu->clear();
    qDeleteAll(subMenus);
    // actions() returns a copy of the list, so taking actions out of the group does not disturb
    // the loop. The group itself is kept, and with it the connection the constructor made to its
    // triggered signal.
    for (QAction* action : group->actions())
        group->removeAction(action);
    group->addAction(nothing);
    menu->addAction(nothing);
    menu->addSeparator();
    if (manager)
        manager->addActionsTo(*menu, group, leaveOut);
    // Checking from code emits toggled but not triggered, so marking the "nothing" choice here
    // does not run the handler that writes into the rule.
    if (chosen.isEmpty())
        nothing->setChecked(true);
    else
        chooser->checkActionsWithData(QVariant::fromValue(QUuid(chosen)));
}

// The stored identifier of a choice: empty for the one that names no preset.
QString chosenIdentifier(const QAction* action, const QAction* nothing)
{
    // Identifiers are stored in QUuid's text form with braces, which the QUuid(chosen) conversions
    // in this file read back. The "nothing" choice becomes an empty string, the same value
    // fillPresetChooser and captionOf test for.
    const QUuid id = action->data().value<QUuid>();
    return id == nothing->data().value<QUuid>() ? QString() : id.toString();
}

// The caption of a rule's choice: the preset's name as written, "Missing"
// when it is gone.
QString captionOf(const PresetManager* manager, const QString& chosen, const QAction* nothing)
{
    if (chosen.isEmpty())
        return nothing->text();
    // Without a manager the preset counts as gone. A button takes a single ampersand as a shortcut
    // mark, so "Black & White" is passed on as "Black && White" to be drawn with one.
    Preset* found = manager ? manager->findPreset(QUuid(chosen)) : nullptr;
    return found ? QString(found->presetName()).replace(QLatin1Char('&'), QStringLiteral("&&"))
                 : QCoreApplication::translate("CameraPresetWidget", "Missing");
}

void selectData(PicklistWidget* box, const QVariant& data)
{
    // findData gives -1 for a value the list does not have; the first entry is then selected, so
    // the box is not left blank.
    const int at = box->findData(data);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

} // namespace

PicklistWidget* CameraPresetWidget::picklist(const char* name, const QList<QPair<QString, int>>& items,
                                             QWidget* parent)
{
    auto* box = new PicklistWidget(parent);
    box->setObjectName(QLatin1String(name));
    // The value travels as item data and handlers read it with currentData(), so texts can be
    // translated or reordered freely. The first entry is special only in being selectData's
    // fallback.
    for (const auto& item : items)
        box->addItem(item.first, item.second);
    return box;
}

CameraPresetWidget::CameraPresetWidget(DCPPresetManager* dcpManager, LUTPresetManager* lutManager,
                                       CameraPreset* preset, QWidget* parent)
    : QWidget(parent), preset_(preset), dcpManager_(dcpManager), lutManager_(lutManager)
{
    setObjectName(QStringLiteral("CameraPresetWidget"));
    auto* whole = new QVBoxLayout(this);
    whole->setSpacing(8);
    whole->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QHBoxLayout;
    outer->setSpacing(20);
    outer->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(outer);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    outer->addLayout(column, 1);

    column->addWidget(namedLabel("label", tr("When the image matches:"), this));
    matchType_ = picklist("matchTypePicklist", {{tr("Camera Model"), CameraPreset::CameraModel},
                                               {tr("Camera Serial"), CameraPreset::CameraSerial}}, this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameLineEdit"));
    QHBoxLayout* first = row("widget_2", column, 16, this);
    first->addWidget(matchType_);
    first->addWidget(namedLabel("label_3", tr("matches"), this));
    first->addWidget(name_, 1);

    lensComparison_ = picklist("lensPicklist", {{tr("any"), CameraPreset::AnyLens}, {tr("matches"), CameraPreset::LensMatches}}, this);
    lens_ = new QLineEdit(this);
    lens_->setObjectName(QStringLiteral("lensLineEdit"));
    QHBoxLayout* second = row("lensWidget", column, 13, this);
    second->addWidget(namedLabel("label_7", tr("Lens"), this));
    second->addWidget(lensComparison_);
    second->addWidget(lens_, 1);
    second->addStretch();

    isoComparison_ = picklist("isoPicklist", {{tr("any"), CameraPreset::AnyIso}, {tr("equal to"), CameraPreset::IsoEqualTo},
                                              {tr("at least"), CameraPreset::IsoAtLeast}, {tr("at most"), CameraPreset::IsoAtMost},
                                              {tr("in the range"), CameraPreset::IsoInRange}}, this);
    // One validator serves both ISO fields. Its bottom of 0 keeps typed values from being
    // negative, and showRule relies on that: it takes a negative number in the rule as "not set"
    // and shows an empty field.
    auto* validator = new QIntValidator(this);
    validator->setBottom(0);
    iso_ = new QLineEdit(this);
    iso_->setObjectName(QStringLiteral("isoLineEdit"));
    toIso_ = new QLineEdit(this);
    toIso_->setObjectName(QStringLiteral("toIsoLineEdit"));
    iso_->setValidator(validator);
    toIso_->setValidator(validator);
    toLabel_ = namedLabel("isoToLabel", tr("to"), this);
    QHBoxLayout* third = row("isoWidget", column, 13, this);
    third->addWidget(namedLabel("label_5", tr("ISO"), this));
    third->addWidget(isoComparison_);
    third->addWidget(iso_, 1);
    third->addWidget(toLabel_);
    third->addWidget(toIso_, 1);
    third->addStretch();

    column->addWidget(namedLabel("label_2", tr("Apply the following:"), this));
    applyType_ = picklist("applyTypePicklist", {{tr("DCP Camera Profile"), CameraPreset::ApplyDcpProfile},
                                                {tr("Rendering Preset"), CameraPreset::ApplyRenderingPreset},
                                                {tr("Partial Preset"), CameraPreset::ApplyPartialPreset},
                                                {tr("LUT"), CameraPreset::ApplyLut}}, this);
    renderingPreset_ = chosenPresetField("presetLineEdit", tr("Select Rendering Preset..."), this);
    presetsMenu_ = new QMenu(this);
    presetsButton_ = menuButton("presetsToolButton", presetsMenu_, this);
    dcp_ = presetChooser("dcpPicklist", dcpMenu_, dcpGroup_, standardAction_, tr("Standard"), this);
    lut_ = presetChooser("lutPicklist", lutMenu_, lutGroup_, noneAction_, tr("None"), this);
    partialPreset_ = chosenPresetField("partialLineEdit", tr("Select Partial Preset..."), this);
    partialMenu_ = new QMenu(this);
    partialButton_ = menuButton("partialToolButton", partialMenu_, this);
    QHBoxLayout* fourth = row("widget_5", column, 16, this);
    fourth->addWidget(applyType_);
    fourth->addSpacing(8);
    // The fields and buttons were created with the editor as parent; chooserControls moves each
    // pair into its own holder, so that hiding the holder hides both.
    renderingControls_ = chooserControls("presetControls", renderingPreset_, presetsButton_, this);
    partialControls_ = chooserControls("partialControls", partialPreset_, partialButton_, this);
    fourth->addWidget(renderingControls_, 1);
    // showApplyControls shows at most one of these four at a time. Hidden widgets take no part in
    // a layout, so the very different stretch factors do not compete with each other.
    fourth->addWidget(dcp_, 10000);
    fourth->addWidget(lut_, 10000);
    fourth->addWidget(partialControls_, 1);

    removeButton_ = new QToolButton(this);
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    removeButton_->setToolTip(tr("Remove this camera preset"));
    removeButton_->setAutoRaise(true);
    QIcon trash;
    trash.addFile(QStringLiteral(":/res/trash-icon-normal.png"), QSize(), QIcon::Normal);
    trash.addFile(QStringLiteral(":/res/trash-icon-disabled.png"), QSize(), QIcon::Disabled);
    trash.addFile(QStringLiteral(":/res/trash-icon-active.png"), QSize(), QIcon::Active);
    removeButton_->setIcon(trash);
    removeButton_->setIconSize(QSize(18, 18));
    removeButton_->setFixedSize(22, 22);
    removeButton_->setProperty("MenuIndicator", false);
    auto* side = new QVBoxLayout;
    side->addWidget(removeButton_);
    side->addStretch();
    outer->addLayout(side);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    whole->addWidget(line);

    // Runs before the connections below, so filling the fields cannot reach the handlers that
    // write into the rule.
    showRule();

    // The editor removes neither the rule nor itself; whoever listens to this signal does, so the
    // owner has to connect it.
    connect(removeButton_, &QToolButton::clicked, this, &CameraPresetWidget::deleteRequested);
    // Written when the field is left or Return pressed: a rule is stored as
    // a whole edit, not at every key.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        // The test matters when a rule is deleted while its editor still waits for deleteLater: a
        // field that loses its focus then can still report a finished edit, and the QPointer is
        // null by that time.
        if (preset_)
            preset_->setPresetName(name_->text());
    });
    connect(lens_, &QLineEdit::editingFinished, this, [this] {
        if (preset_)
            preset_->setLens(lens_->text());
    });
    connect(matchType_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!preset_)
            return;
        preset_->setMatchType(matchType_->currentData().toInt());
        // The image's serial or model replaces the name, also an empty one.
        const QString offered = preset_->matchType() == CameraPreset::CameraSerial ? serial_ : camera_;
        // setText does not emit editingFinished, so the name handler will not run for this change.
        // The rule and the field are therefore both set here, and a name typed earlier is lost
        // when the match type is changed.
        preset_->setPresetName(offered);
        name_->setText(offered);
        name_->setFocus(Qt::OtherFocusReason);
    });
    connect(lensComparison_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!preset_)
            return;
        preset_->setLensComparison(lensComparison_->currentData().toInt());
        // Read back from the rule rather than from the box, so the field follows what the rule
        // holds after the setter.
        const bool matches = preset_->lensComparison() == CameraPreset::LensMatches;
        lens_->setVisible(matches);
        // The field keeps what it shows (the image's lens, say) for the user to take.
        if (matches) {
            lens_->selectAll();
            lens_->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(isoComparison_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (!preset_)
            return;
        preset_->setIsoComparison(isoComparison_->currentData().toInt());
        // "in the range" shows both fields and the "to" between them, "at least" shows the first
        // field only, and "any" shows none. Hiding a field does not clear it, so its number is
        // there again when the user returns to that comparison.
        const int comparison = preset_->isoComparison();
        iso_->setVisible(comparison != CameraPreset::AnyIso);
        toIso_->setVisible(comparison == CameraPreset::IsoInRange);
        toLabel_->setVisible(comparison == CameraPreset::IsoInRange);
        if (comparison != CameraPreset::AnyIso) {
            iso_->selectAll();
            iso_->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(iso_, &QLineEdit::editingFinished, this, [this] {
        // Read with the widget's locale, as the validator does, so digits grouped the local way
        // are understood: in an English locale "1,600" gives 1600.
        if (preset_)
            preset_->setIso(locale().toInt(iso_->text()));
    });
    connect(toIso_, &QLineEdit::editingFinished, this, [this] {
        if (preset_)
            preset_->setToIso(locale().toInt(toIso_->text()));
    });
    connect(applyType_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (preset_)
            preset_->setApplyType(applyType_->currentData().toInt());
        // Called without a rule too, since it goes by the box and not by the rule.
        showApplyControls();
    });
    // Filling at opening lets presets added or renamed meanwhile appear. The groups of these two
    // choosers survive each refill, so a single connection here is enough; the rendering and
    // partial menus make new groups and connect them in their rebuild methods.
    connect(dcpMenu_, &QMenu::aboutToShow, this, &CameraPresetWidget::rebuildProfileMenu);
    connect(dcpGroup_, &QActionGroup::triggered, this, [this](QAction* action) {
        if (preset_ && action)
            preset_->setDcpPresetId(chosenIdentifier(action, standardAction_));
    });
    connect(lutMenu_, &QMenu::aboutToShow, this, &CameraPresetWidget::rebuildLookMenu);
    connect(lutGroup_, &QActionGroup::triggered, this, [this](QAction* action) {
        if (preset_ && action)
            preset_->setLutPresetId(chosenIdentifier(action, noneAction_));
    });
    connect(presetsMenu_, &QMenu::aboutToShow, this, &CameraPresetWidget::rebuildPresetsMenu);
    connect(partialMenu_, &QMenu::aboutToShow, this, &CameraPresetWidget::rebuildPartialPresetsMenu);
}

void CameraPresetWidget::rebuildProfileMenu()
{
    // The filter works on copies taken now, at opening. When the rule matches by serial, byModel
    // is false and the profiles of every camera are offered, as a serial does not tell the model.
    const bool byModel = preset_ && preset_->matchType() == CameraPreset::CameraModel;
    const QString model = preset_ ? preset_->presetName() : QString();
    fillPresetChooser(dcp_, dcpGroup_, standardAction_, dcpManager_, preset_ ? preset_->dcpPresetId() : QString(),
                      [byModel, model](Preset* each) {
                          auto* profile = qobject_cast<DCPPreset*>(each);
                          // True leaves the preset out. A preset that is no DCPPreset is dropped
                          // in either mode. With model "X10" a profile for "Maker X10" stays,
                          // whatever its case, and one for "Maker Z5" goes. An empty model is
                          // contained in every text, so nothing is filtered until a name is given.
                          return !profile || (byModel && !profile->cameraModel().contains(model, Qt::CaseInsensitive));
                      });
}

void CameraPresetWidget::rebuildLookMenu()
{
    // The empty function stands for no filter: a look is not tied to a camera.
    fillPresetChooser(lut_, lutGroup_, noneAction_, lutManager_, preset_ ? preset_->lutPresetId() : QString(), {});
}

void CameraPresetWidget::showProfileAndLookCaptions()
{
    // A choice that is gone reads "Missing"; the rule keeps it.
    dcp_->setButtonText(captionOf(dcpManager_, preset_ ? preset_->dcpPresetId() : QString(), standardAction_));
    lut_->setButtonText(captionOf(lutManager_, preset_ ? preset_->lutPresetId() : QString(), noneAction_));
}

void CameraPresetWidget::rebuildPartialPresetsMenu()
{
    partialMenu_->clear();
    // Deleting the groups also ends the connections made to them below. The hash must be emptied
    // afterwards, as qDeleteAll leaves the dead pointers in it. This comes before the manager
    // test, so without a manager the menu is simply empty.
    qDeleteAll(partialGroups_);
    partialGroups_.clear();
    CameraPresetManager* manager = preset_ ? preset_->manager() : nullptr;
    if (!manager)
        return;
    manager->addPartialPresetMenus(partialMenu_, partialGroups_);
    // There is one group for each family of partial presets. The group's property tells the family
    // and the action's data the preset within it; the rule needs both. Capturing the group is
    // sound because the connection ends with it.
    for (QActionGroup* group : qAsConst(partialGroups_)) {
        connect(group, &QActionGroup::triggered, this, [this, group](QAction* action) {
            if (!preset_ || !action)
                return;
            preset_->setPartialPreset(group->property("partialPresetType").toInt(), action->data().toString());
            partialPreset_->setText(preset_->partialPresetDisplayName());
            // The family's name first, where a long text would hide it.
            partialPreset_->setCursorPosition(0);
        });
    }
}

void CameraPresetWidget::showRule()
{
    if (!preset_)
        return;
    selectData(matchType_, preset_->matchType());
    name_->setText(preset_->presetName());
    selectData(lensComparison_, preset_->lensComparison());
    lens_->setText(preset_->lens());
    lens_->setVisible(preset_->lensComparison() == CameraPreset::LensMatches);
    selectData(isoComparison_, preset_->isoComparison());
    // A negative number means no ISO is set and gives an empty field: -1 shows nothing, while 0
    // shows "0".
    iso_->setText(preset_->iso() >= 0 ? QString::number(preset_->iso()) : QString());
    toIso_->setText(preset_->toIso() >= 0 ? QString::number(preset_->toIso()) : QString());
    iso_->setVisible(preset_->isoComparison() != CameraPreset::AnyIso);
    toIso_->setVisible(preset_->isoComparison() == CameraPreset::IsoInRange);
    toLabel_->setVisible(preset_->isoComparison() == CameraPreset::IsoInRange);
    // Must come before showApplyControls at the end, which reads this box to decide which chooser
    // to show.
    selectData(applyType_, preset_->applyType());
    showProfileAndLookCaptions();
    updateRenderingPresetText();
    partialPreset_->setText(preset_->partialPresetDisplayName());
    showApplyControls();
}

void CameraPresetWidget::showApplyControls()
{
    const int type = applyType_->currentData().toInt();
    renderingControls_->setVisible(type == CameraPreset::ApplyRenderingPreset);
    dcp_->setVisible(type == CameraPreset::ApplyDcpProfile);
    lut_->setVisible(type == CameraPreset::ApplyLut);
    partialControls_->setVisible(type == CameraPreset::ApplyPartialPreset);
}

void CameraPresetWidget::rebuildPresetsMenu()
{
    // Clearing removes the actions but not the groups, which are children of the menu. They are
    // deleted by hand, or each opening would leave one more behind.
    presetsMenu_->clear();
    for (QActionGroup* group : presetsMenu_->findChildren<QActionGroup*>())
        delete group;
    SettingsManager* library = SettingsManager::instance();
    if (!library)
        return;
    // Parented to the menu so that the loop above finds it at the next opening.
    auto* group = new QActionGroup(presetsMenu_);
    library->addPresetMenus(presetsMenu_, group);
    connect(group, &QActionGroup::triggered, this, [this](QAction* action) {
        if (!preset_)
            return;
        // The text is looked up again from the stored key instead of taken from the action, so it
        // reads the same as when the rule is first shown.
        preset_->setRenderingPresetId(action->data().toString());
        updateRenderingPresetText();
    });
}

void CameraPresetWidget::updateRenderingPresetText()
{
    const QString key = preset_ ? preset_->renderingPresetId() : QString();
    SettingsManager* library = SettingsManager::instance();
    SettingEntry found;
    // Three outcomes: no key clears the field and lets its placeholder show; a known key gives,
    // for category "Portrait" and name "Soft", the text "Portrait > Soft "; a key that is not
    // found, or no library at all, gives the error text.
    if (key.isEmpty())
        renderingPreset_->clear();
    else if (library && library->findSetting(key, found))
        renderingPreset_->setText(QStringLiteral("%1 > %2 ").arg(found.category, found.name));
    else
        // The rule keeps the key: the preset may come back with its folder.
        renderingPreset_->setText(tr("Error: Missing Preset"));
}

void CameraPresetWidget::setCurrentImageInfo(const QString& camera, const QString& serial, const QString& lens,
                                             bool prefill)
{
    // Kept even without prefill, because the match type handler offers the model or serial later,
    // when the user switches between them.
    camera_ = camera;
    serial_ = serial;
    lensName_ = lens;
    if (!prefill || !preset_)
        return;
    // A name already in the rule is never replaced here, and an empty offer changes nothing. With
    // match type "Camera Serial" and no serial known, the name stays empty even if the model is
    // known.
    const QString offered = preset_->matchType() == CameraPreset::CameraSerial ? serial : camera;
    if (preset_->presetName().isEmpty() && !offered.isEmpty()) {
        preset_->setPresetName(offered);
        name_->setText(offered);
    }
    // Fills the field alone; the rule's lens is written by the editingFinished handler of lens_.
    // While the comparison is "any" the field is hidden, and the text waits there as the
    // suggestion shown once "matches" is chosen.
    if (lens_->text().isEmpty())
        lens_->setText(lens);
}

void CameraPresetWidget::focusName()
{
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
}

bool CameraPresetWidget::validate()
{
    // A field being edited reports its value first.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!preset_)
        return true;
    // The box's own wording goes into the message, so a rule matching by serial is reported as
    // "Empty Camera Serial".
    const QString match = matchType_->currentText();
    QString title, text;
    QWidget* focus = nullptr;
    switch (preset_->problem()) {
    case CameraPreset::NoProblem:
        return true;
    case CameraPreset::EmptyName:
        title = tr("Empty %1").arg(match);
        text = tr("%1 cannot be empty").arg(match);
        focus = name_;
        break;
    case CameraPreset::EmptyLens:
        title = tr("Empty Lens");
        text = tr("Lens cannot be empty");
        focus = lens_;
        break;
    case CameraPreset::EmptyIso:
    case CameraPreset::EmptyToIso:
        title = tr("Empty ISO");
        text = tr("ISO cannot be empty");
        // Both problems share one message; asking the rule again tells which of the two fields
        // gets the focus.
        focus = preset_->problem() == CameraPreset::EmptyIso ? iso_ : toIso_;
        break;
    case CameraPreset::IsoRangeOrder:
        title = tr("ISO Range");
        text = tr("To ISO must be more than from ISO");
        focus = toIso_;
        break;
    case CameraPreset::EmptyRenderingPreset:
        title = tr("Empty Rendering Preset");
        text = tr("Rendering Preset cannot be empty");
        focus = presetsButton_;
        break;
    // Takes whatever is not listed above, so a new kind of problem needs its own case or it will
    // be reported as an empty partial preset.
    default:
        title = tr("Empty Partial Preset");
        text = tr("Partial Preset cannot be empty");
        focus = partialButton_;
        break;
    }
    LvMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.exec();
    if (!focus)
        return false;
    // Done after exec() has returned, since the dialog holds the focus while it is open.
    focus->setFocus(Qt::OtherFocusReason);
    // The preset to choose is offered at once; the menu opens once the
    // dialog has settled that it stays, so its loop never runs inside that.
    if (focus == presetsButton_ || focus == partialButton_) {
        auto* button = static_cast<QToolButton*>(focus);
        // The button is the timer's context object: if it is destroyed before the timer fires, the
        // call is dropped and the captured pointer is not used.
        QTimer::singleShot(0, button, [button] { button->click(); });
    }
    return false;
}
