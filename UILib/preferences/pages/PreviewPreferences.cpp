/*
 * Builds a settings page whose widgets edit a MainWidget directly. The constructor lays out the
 * sections, copies the current values into the slider and the warning picklist, and connects those
 * two only afterwards, so that loading them writes nothing back. The two field lists follow the
 * page's visibility: showEvent fills them and sets armed_, hideEvent hands over a pending drag,
 * clears armed_ and empties them. A drag reaches the preview through the coordinator's updated
 * signal and updateFields, which does nothing unless armed_ is set.
 */
#include "PreviewPreferences.h"

#include "CustomListCoordinator.h"
#include "CustomListWidget.h"
#include "CustomSlider.h"
#include "DisplayStatePicklist.h"
#include "InfoOverlay.h"
#include "LvPushButton.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "PicklistWidget.h"
#include "PreferencesPaneLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QVBoxLayout>

namespace {

// Each list item carries its field number under this role; the item's text is for display and is
// not read back.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kDefaultGrey = 34;

// Returns the holder to add to a column and hands its layout back through row. Callers then reach
// the holder as row->parentWidget() to parent the labels and controls they put in it.
QWidget* rowHolder(const char* name, QWidget* parent, QHBoxLayout*& row)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(name));
    row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return holder;
}

} // namespace

PreviewPreferences::PreviewPreferences(MainWidget* mainWidget, QWidget* parent)
    : PreferencesPane(parent), coordinator_(new CustomListCoordinator(this)), mainWidget_(mainWidget)
{
    setObjectName(QStringLiteral("PreviewPreferences"));
    setWindowTitle(tr("Preview"));
    QVBoxLayout* column = PreferencesPaneLayout::holderColumn(this, 8);
    QWidget* holder = column->parentWidget();

    infoOverlaySection_ = new QWidget(holder);
    infoOverlaySection_->setObjectName(QStringLiteral("infoOverlaySection"));
    auto* overlayColumn = new QVBoxLayout(infoOverlaySection_);
    overlayColumn->setContentsMargins(0, 0, 0, 0);
    overlayColumn->setSpacing(8);
    overlayColumn->addWidget(PreferencesPaneLayout::sectionLabel(tr("Info Overlay"), infoOverlaySection_));
    QHBoxLayout* stateRow = nullptr;
    overlayColumn->addWidget(rowHolder("displayStateHolder", infoOverlaySection_, stateRow));
    stateRow->addWidget(new QLabel(tr("Show Info Overlay:"), stateRow->parentWidget()));
    displayStatePicklist_ = new DisplayStatePicklist(stateRow->parentWidget());
    displayStatePicklist_->setObjectName(QStringLiteral("displayStatePicklist"));
    stateRow->addWidget(displayStatePicklist_);
    stateRow->addStretch(1);
    auto* fieldHolder = new QWidget(infoOverlaySection_);
    fieldHolder->setObjectName(QStringLiteral("fieldHolder"));
    auto* grid = new QGridLayout(fieldHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    auto makeList = [fieldHolder](const char* name) {
        auto* list = new CustomListWidget(fieldHolder);
        list->setObjectName(QLatin1String(name));
        list->setProperty("LeftPanelCustomizer", true);
        return list;
    };
    shownFields_ = makeList("shownFields");
    notShownFields_ = makeList("notShownFields");
    grid->addWidget(new QLabel(tr("Fields Shown"), fieldHolder), 0, 0);
    grid->addWidget(new QLabel(tr("Fields Not Shown"), fieldHolder), 0, 1);
    grid->addWidget(shownFields_, 1, 0);
    grid->addWidget(notShownFields_, 1, 1);
    overlayColumn->addWidget(fieldHolder);
    column->addWidget(infoOverlaySection_);
    // Built in every case so that the accessors have widgets to return, but shown only by
    // setUpOverlaySection, which runs when the preview has an info overlay.
    infoOverlaySection_->hide();

    auto* backgroundSection = new QWidget(holder);
    backgroundSection->setObjectName(QStringLiteral("backgroundSection"));
    auto* backgroundColumn = new QVBoxLayout(backgroundSection);
    backgroundColumn->setContentsMargins(0, 0, 0, 0);
    backgroundColumn->setSpacing(8);
    backgroundColumn->addWidget(PreferencesPaneLayout::sectionLabel(tr("Background Color"), backgroundSection));
    QHBoxLayout* greyRow = nullptr;
    backgroundColumn->addWidget(rowHolder("backgroundColorHolder", backgroundSection, greyRow));
    greyRow->addWidget(new QLabel(tr("Black"), greyRow->parentWidget()));
    backgroundColorSlider_ = new CustomSlider(Qt::Horizontal, greyRow->parentWidget());
    backgroundColorSlider_->setObjectName(QStringLiteral("backgroundColorSlider"));
    backgroundColorSlider_->setRange(0, 255);
    greyRow->addWidget(backgroundColorSlider_, 1);
    greyRow->addWidget(new QLabel(tr("White"), greyRow->parentWidget()));
    column->addWidget(backgroundSection);

    column->addWidget(PreferencesPaneLayout::sectionLabel(tr("Warnings"), holder));
    QHBoxLayout* warnRow = nullptr;
    column->addWidget(rowHolder("editMultipleHolder", holder, warnRow));
    warnRow->addWidget(new QLabel(tr("Warn about editing multiple selection:"), warnRow->parentWidget()));
    editMultiplePicklist_ = new PicklistWidget(warnRow->parentWidget());
    editMultiplePicklist_->setObjectName(QStringLiteral("editMultiplePicklist"));
    warnRow->addWidget(editMultiplePicklist_);
    warnRow->addStretch(1);

    QHBoxLayout* buttons = PreferencesPaneLayout::row(column, 0);
    buttons->setContentsMargins(0, 20, 0, 0);
    factoryDefaultsButton_ = new LvPushButton(tr("Reset to Defaults"), holder);
    factoryDefaultsButton_->setObjectName(QStringLiteral("factoryDefaultsButton"));
    factoryDefaultsButton_->setFlat(true);
    buttons->addWidget(factoryDefaultsButton_);
    buttons->addStretch(1);
    column->addStretch(1);

    // The slider shows the value of the ground's colour; its first move
    // makes the ground grey.
    if (mainWidget_)
        backgroundColorSlider_->setValue(mainWidget_->backgroundBrush().color().value());
    // Connected after the initial setValue, or opening the page would already turn a coloured
    // ground grey. QColor::value() is the largest of the three channels, so a ground of (200, 100,
    // 50) puts the slider at 200 and would become (200, 200, 200).
    connect(backgroundColorSlider_, &QSlider::valueChanged, this, [this](int grey) {
        if (mainWidget_)
            mainWidget_->setBackgroundBrush(QBrush(QColor(grey, grey, grey)));
    });
    editMultiplePicklist_->addItem(tr("Every Time"), 0);
    editMultiplePicklist_->addItem(tr("Once Per Session"), 1);
    editMultiplePicklist_->addItem(tr("Briefly"), 2);
    editMultiplePicklist_->addItem(tr("Never"), 3);
    // findData gives -1 for a stored value that none of the four entries carries; the picklist
    // then keeps the selection it has.
    const int warn = editMultiplePicklist_->findData(mainWidget_ ? mainWidget_->multipleSelectionWarn() : 0);
    if (warn >= 0)
        editMultiplePicklist_->setCurrentIndex(warn);
    connect(editMultiplePicklist_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (mainWidget_)
            mainWidget_->setMultipleSelectionWarn(editMultiplePicklist_->currentData().toInt());
    });
    connect(factoryDefaultsButton_, &QPushButton::clicked, this, &PreviewPreferences::onResetClicked);
    if (mainWidget_ && mainWidget_->hasInfoOverlay())
        setUpOverlaySection();
}

// Runs at most once, from the constructor, with mainWidget_ set. Setting overlayFieldsEnabled_ is
// what lets showEvent and hideEvent touch the lists; without an overlay they return early.
void PreviewPreferences::setUpOverlaySection()
{
    overlayFieldsEnabled_ = true;
    // The same picture is given for Selected so that Qt does not derive a tinted one for selected
    // rows.
    icon_.addFile(QStringLiteral(":/res/pan_16_cursor.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon_.addFile(QStringLiteral(":/res/pan_16_cursor.png"), QSize(), QIcon::Selected, QIcon::Off);
    connect(coordinator_, &CustomListCoordinator::updated, this, &PreviewPreferences::updateFields);
    infoOverlaySection_->show();
    displayStatePicklist_->setMainWidget(mainWidget_);
    // Inserts cover a field dropped from the other list, moves a new order within one list.
    // Copying armed_ instead of storing true keeps the inserts made while showEvent fills the
    // lists from counting as a drag, since armed_ is still false then.
    for (CustomListWidget* list : { shownFields_, notShownFields_ }) {
        list->setFocusPolicy(Qt::NoFocus);
        coordinator_->addView(list);
        // A drag while shown reaches the preview, even when the page hides
        // before the coordinator's 50 ms are up.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this] { pending_ = armed_; });
        connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] { pending_ = armed_; });
    }
}

void PreviewPreferences::addField(CustomListWidget* list, int field)
{
    auto* item = new QListWidgetItem(icon_, MediaItemsModel::roleDisplayName(field));
    item->setData(kFieldRole, field);
    list->addItem(item);
}

// Appends to both lists, so they have to be empty beforehand. The not shown list gets what remains
// of the available fields and the three overlay roles: with A and C shown out of A, B and C, it
// gets B, rating, colour label and flag, in that order. A shown field that is not among the
// candidates is still listed as shown.
void PreviewPreferences::fillFields(bool defaults)
{
    if (!mainWidget_)
        return;
    const QList<int> shown = defaults ? MainWidget::defaultSummaryFields() : mainWidget_->shownSummaryFields();
    QList<int> candidates = mainWidget_->availableSummaryFields();
    candidates << InfoOverlay::kRatingRole << InfoOverlay::kColorLabelRole << InfoOverlay::kFlagRole;
    for (int field : shown) {
        addField(shownFields_, field);
        candidates.removeOne(field);
    }
    for (int field : qAsConst(candidates))
        addField(notShownFields_, field);
}

void PreviewPreferences::emptyFields()
{
    shownFields_->clear();
    notShownFields_->clear();
}

void PreviewPreferences::updateFields()
{
    // Hidden, the lists are empty; the preview keeps its fields.
    if (!mainWidget_ || !armed_)
        return;
    pending_ = false;
    QList<int> fields;
    for (int row = 0; row < shownFields_->count(); ++row)
        fields << shownFields_->item(row)->data(kFieldRole).toInt();
    mainWidget_->setShownSummaryFields(fields);
}

// The armed_ test stops a second show event, with no hide in between, from appending the fields
// twice. armed_ is set after filling, so that the inserts are not taken for a drag.
void PreviewPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    if (!overlayFieldsEnabled_ || armed_)
        return;
    fillFields(false);
    coordinator_->setNotifying(true);
    armed_ = true;
}

void PreviewPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    // Hidden, the lists are empty and quiet: a switch of page never hands
    // the preview an empty field list.
    if (!overlayFieldsEnabled_ || !armed_)
        return;
    // Has to come before armed_ is cleared and the lists are emptied: updateFields returns early
    // when armed_ is false, and after emptyFields it would read an empty list.
    if (pending_)
        updateFields();
    coordinator_->setNotifying(false);
    armed_ = false;
    emptyFields();
}

// The coordinator is silenced while the lists are refilled with the defaults. One direct
// updateFields then sends the finished list and clears the pending_ that the inserts set.
void PreviewPreferences::onResetClicked()
{
    if (overlayFieldsEnabled_ && mainWidget_) {
        mainWidget_->setDisplayState(InfoOverlay::InfoOverlayShownBriefly);
        coordinator_->setNotifying(false);
        emptyFields();
        fillFields(true);
        coordinator_->setNotifying(armed_);
        updateFields();
    }
    // The valueChanged handler passes the new grey on to the preview, so there is no direct call
    // here.
    backgroundColorSlider_->setValue(kDefaultGrey);
    const int everyTime = editMultiplePicklist_->findData(0);
    if (everyTime != editMultiplePicklist_->currentIndex())
        editMultiplePicklist_->editCurrentIndex(everyTime);
}
