/*
 * Builds and runs a bar of controls that sets the grid's column count, the preview layout and the
 * flag, rating, colour label and rotation of the selected items. assembleRow creates the widgets
 * and two timers first; setGridView, setColumnActions and initializeTagging then connect them to
 * the grid view, the column actions and the selection. Changes in the model or selection reach the
 * pickers through the timers, which gather bursts into one updateControlState. Picks go the other
 * way, through applyTag to the selection model, and a refused pick makes the pickers show the
 * selection's state again. updateBarControls decides which widgets are visible from the mode, the
 * video state, the selection and the control choices.
 */
#include "MetadataEditBar.h"

#include "BeforeAfterWidget.h"
#include "ColorLabelPicker.h"
#include "CustomSlider.h"
#include "DockScrollArea.h"
#include "FlagPicker.h"
#include "MainWidget.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataRotatorWidget.h"
#include "PicklistWidget.h"
#include "ScrollButtons.h"
#include "SharedSettings.h"
#include "StarRatingWidget.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "VideoPlayer.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

// Both updateControlState and onDataChanged depend on these three roles: the first reads them, the
// second uses them to filter changes. A further tag needs its role in both places, or its picker
// goes stale.
constexpr int kRatingRole = 278;
constexpr int kColorLabelRole = 279;
constexpr int kFlagRole = 280;
// The edit bar's control choices, in the control state's order.
constexpr int kMetadataControl = 0;
constexpr int kTurnControl = 1;
constexpr int kFlagControl = 2;
constexpr int kRatingControl = 3;
constexpr int kColorControl = 4;

// A widget rather than plain layout spacing, so that updateBarControls can hide the gap together
// with the control it belongs to.
QWidget* fixedSpacer(QWidget* parent, const char* name, int width)
{
    auto* spacer = new QWidget(parent);
    spacer->setObjectName(QLatin1String(name));
    spacer->setFixedWidth(width);
    return spacer;
}

// A thin divider between groups, inside a widget of its own margins.
QWidget* dividerSpacer(QWidget* parent, const char* name, const char* layoutName, const char* dividerName)
{
    auto* spacer = new QWidget(parent);
    spacer->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(spacer);
    row->setObjectName(QLatin1String(layoutName));
    row->setSpacing(0);
    // With the 2 pixel line between them, these margins make the whole divider 18 pixels wide.
    row->setContentsMargins(8, 0, 8, 0);
    auto* divider = new QFrame(spacer);
    divider->setObjectName(QLatin1String(dividerName));
    divider->setFixedWidth(2);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setProperty("BarDivider", true);
    row->addWidget(divider);
    return spacer;
}

// Squares of the grid, smaller (more columns) or larger, light on the dark
// bar; drawn at twice the size, which also serves single-density screens.
QIcon columnsIcon(bool moreColumns)
{
    // The grid covers 28 of the image's 40 pixels either way. Three cells give a step of 9.33 and
    // squares of 6.33; two give a step of 14 and squares of 11. The last square ends at 6 + 28 - 3
    // = 31 in both, so the two icons have the same outline.
    const int cells = moreColumns ? 3 : 2;
    const double step = 28.0 / cells;
    QIcon icon;
    const QPair<QIcon::Mode, QColor> looks[] = {{QIcon::Normal, QColor(0xb0, 0xb0, 0xb0)},
                                               {QIcon::Active, QColor(0xf0, 0xf0, 0xf0)}};
    for (const auto& look : looks) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (int cell = 0; cell < cells * cells; ++cell)
            painter.fillRect(QRectF(6 + (cell % cells) * step, 6 + (cell / cells) * step, step - 3, step - 3),
                             look.second);
        // Painting has to be finished before the image is converted, so that no painter is still
        // active on it.
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(image);
        // The 40 pixels then count as 20 logical ones, which matches the icon size set in
        // barButton.
        pixmap.setDevicePixelRatio(2);
        icon.addPixmap(pixmap, look.first, QIcon::Off);
    }
    return icon;
}

QIcon resourceIcon(const char* normal, const char* active)
{
    QIcon icon;
    // Through the style's image folder, which may bring its own pictures.
    icon.addFile(QStringLiteral("res:%1.png").arg(QLatin1String(normal)), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral("res:%1.png").arg(QLatin1String(active)), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

QToolButton* barButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(20, 20));
    // Besides dropping the frame, auto-raise makes Qt's common style draw the icon's Active
    // picture under the pointer; without it the second picture of each icon would not appear on
    // hover.
    button->setAutoRaise(true);
    button->setIcon(icon);
    return button;
}

} // namespace

// Creates the row once and puts it into the given layout. beforeAfter_ and videoHolder_ are not
// created here but are placed in the row, and updateBarControls uses beforeAfter_ at the end, so
// both must exist before this runs. The other setup methods use widgets and timers made here and
// must come later.
void MetadataEditBar::assembleRow(QHBoxLayout* bar)
{
    // A bar narrower than its controls scrolls them sideways, with arrows.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("FixedTopDock", true);
    holder->setFixedHeight(kBarHeight);
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setObjectName(QStringLiteral("horizontalLayout"));
    holderRow->setSpacing(0);
    holderRow->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new DockScrollArea(holder);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Neither scroll bar may appear, since it would take height from a bar of fixed height; the
    // scroll buttons next to the area do the scrolling.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the contents grow to the area's width when there is room. Without it they would keep
    // their own size and the stretch in the row would have nothing to share out.
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget(scrollArea);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* row = new QHBoxLayout(contents);
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    row->setSpacing(0);
    row->setContentsMargins(8, 4, 8, 5);
    auto* scrollButtons = new ScrollButtons(holder);
    scrollButtons->setObjectName(QStringLiteral("scrollButtons"));
    holderRow->addWidget(scrollArea, 1);
    holderRow->addWidget(scrollButtons);
    bar->addWidget(holder);

    // From here on widgets are created with the bar as their parent and move to the contents
    // widget when they are added to the row. The order of creation does not set their place; the
    // lists further down do.
    increaseColumnsButton_ = barButton(this, "increaseColumnsButton", columnsIcon(true));
    columnSlider_ = new CustomSlider(Qt::Horizontal, this);
    columnSlider_->setObjectName(QStringLiteral("columnSlider"));
    columnSlider_->setFixedWidth(125);
    // Puts the largest value on the left, next to the increase button, which stands before the
    // slider in the row.
    columnSlider_->setInvertedAppearance(true);
    columnSlider_->setToolTip(tr("Adjust the number of columns in the thumbnail grid"));
    decreaseColumnsButton_ = barButton(this, "decreaseColumnsButton", columnsIcon(false));
    combinedSpacer_ = fixedSpacer(this, "combinedSpacer", 20);
    beforeAfterSpacer_ = dividerSpacer(this, "beforeAfterSpacer", "horizontalLayout_6", "beforeAfterDivider");
    layoutLabel_ = new QLabel(tr("Layout:"), this);
    layoutLabel_->setObjectName(QStringLiteral("layoutLabel"));
    layoutPicklist_ = new PicklistWidget(this);
    layoutPicklist_->setObjectName(QStringLiteral("layoutPicklist"));
    layoutPicklist_->setFlat(true);
    layoutPicklist_->setToolTip(tr("Layout multiple images side-by-side"));
    linkViewsHolder_ = new QWidget(this);
    linkViewsHolder_->setObjectName(QStringLiteral("linkViewsHolder"));
    auto* linkRow = new QHBoxLayout(linkViewsHolder_);
    linkRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    linkRow->setSpacing(0);
    linkRow->setContentsMargins(8, 0, 0, 0);
    linkViewsCheckBox_ = new QCheckBox(tr("Link Views"), linkViewsHolder_);
    linkViewsCheckBox_->setObjectName(QStringLiteral("linkViewsCheckBox"));
    linkViewsCheckBox_->setToolTip(tr("Synchronize pan and zoom"));
    linkRow->addWidget(linkViewsCheckBox_);
    linkViewsSpacer_ = dividerSpacer(this, "linkViewsSpacer", "horizontalLayout_5", "linkViewsDivider");
    metadata_ = new MetadataRotatorWidget(this);
    metadata_->setObjectName(QStringLiteral("metadata"));
    metadata_->setMinimumWidth(40);
    flagPicker_ = new FlagPicker(this);
    flagPicker_->setObjectName(QStringLiteral("flagPicker"));
    // A pick equal to what is shown still applies: a mixed selection shows unset.
    flagPicker_->setNotifyUnchanged(true);
    flagSpacer_ = fixedSpacer(this, "flagSpacer", 8);
    starWidget_ = new StarRatingWidget(this);
    starWidget_->setObjectName(QStringLiteral("starWidget"));
    starSpacer_ = fixedSpacer(this, "starSpacer", 8);
    colorLabelPicker_ = new ColorLabelPicker(this);
    colorLabelPicker_->setObjectName(QStringLiteral("colorLabelPicker"));
    // Needed for the same reason as with the flags: if the selection has labels 2 and 4, the
    // picker shows 0, and picking 0 must still reach the handler to clear both.
    colorLabelPicker_->setNotifyUnchanged(true);
    colorLabelSpacer_ = fixedSpacer(this, "colorLabelSpacer", 8);
    // One entry per rotate or flip button. A new entry is enough for its button to be created,
    // connected, placed in the row and shown or hidden with the others, because the later loops
    // run over turnButtons_.
    const struct {
        const char* name;
        const char* normal;
        const char* active;
        void (MetadataEditBar::*signal)();
    } turns[] = {
        {"rotateLeft", "rotate-left-normal-20x20", "rotate-left-active-20x20", &MetadataEditBar::rotateSelectedLeft},
        {"rotateRight", "rotate-right-normal-20x20", "rotate-right-active-20x20",
         &MetadataEditBar::rotateSelectedRight},
        {"flipHorizontal", "flip-h-20x20-normal", "flip-h-20x20-active", &MetadataEditBar::flipSelectedHorizontal},
        {"flipVertical", "flip-v-20x20-normal", "flip-v-20x20-active", &MetadataEditBar::flipSelectedVertical},
    };
    for (const auto& turn : turns) {
        QToolButton* button = barButton(this, turn.name, resourceIcon(turn.normal, turn.active));
        // The click is passed on to the member named in the entry; the button itself turns
        // nothing.
        connect(button, &QToolButton::clicked, this, turn.signal);
        turnButtons_ << button;
    }

    // This list is the order on screen, from left to right. Widgets that are hidden take no room,
    // so every mode can share the one row.
    for (QWidget* w : {static_cast<QWidget*>(increaseColumnsButton_), static_cast<QWidget*>(columnSlider_),
                       static_cast<QWidget*>(decreaseColumnsButton_), combinedSpacer_,
                       static_cast<QWidget*>(beforeAfter_), beforeAfterSpacer_, videoHolder_,
                       static_cast<QWidget*>(layoutLabel_), static_cast<QWidget*>(layoutPicklist_),
                       linkViewsHolder_, linkViewsSpacer_, static_cast<QWidget*>(metadata_)})
        row->addWidget(w);
    row->addSpacing(8);
    // Takes up the spare width, which keeps the field and view controls on the left and the
    // tagging controls on the right.
    row->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(flagPicker_), flagSpacer_, static_cast<QWidget*>(starWidget_),
                       starSpacer_, static_cast<QWidget*>(colorLabelPicker_), colorLabelSpacer_})
        row->addWidget(w);
    for (QToolButton* button : qAsConst(turnButtons_))
        row->addWidget(button);
    // Set after the contents have their layout, as QScrollArea requires; a layout added later
    // would leave the contents invisible. The area takes ownership of them.
    scrollArea->setWidget(contents);
    scrollButtons->attach(holder, scrollArea);

    stateTimer_ = new QTimer(this);
    stateTimer_->setSingleShot(true);
    // With an interval of zero the timer fires once control is back in the event loop, so a loop
    // that tags many items causes one update after it ends instead of one per item.
    stateTimer_->setInterval(0);
    connect(stateTimer_, &QTimer::timeout, this, &MetadataEditBar::updateControlState);
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    // A longer wait than the state timer's, for selection changes and resets, which also affect
    // which controls are visible and tend to come in quick succession.
    refreshTimer_->setInterval(50);
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        updateControlState();
        updateVisibleControls();
    });
    connect(flagPicker_, &FlagPicker::clicked, this, &MetadataEditBar::onFlagPickerClicked);
    connect(starWidget_, &StarRatingWidget::clicked, this, &MetadataEditBar::onStarRatingClicked);
    connect(colorLabelPicker_, &ColorLabelPicker::clicked, this, &MetadataEditBar::onColorLabelPickerClicked);
    // Sets the first visibility while no selection may be known yet; the tagging controls stay
    // hidden until there is one.
    updateBarControls();
}

// Binds the slider to the first grid view it is given. Null, a view that is not a grid and any
// call after a successful one are ignored, so the connections are made once.
void MetadataEditBar::setGridView(ThumbnailGroupView* view)
{
    if (!view || !view->isGrid() || grid_)
        return;
    grid_ = view;
    columnSlider_->setRange(2, 20);
    columnSlider_->setPageStep(1);
    // Done before the connections below, so filling in the slider does not send a column count
    // back to the view.
    columnSlider_->setValue(view->numColumns());
    connect(columnSlider_, &QSlider::valueChanged, view, &ThumbnailGroupView::setNumColumns);
    // The two connections form a loop that stops by itself, because a slider emits valueChanged
    // just when its value really changes.
    connect(view, &ThumbnailGroupView::numColumnsChanged, columnSlider_, &QSlider::setValue);
    // The slider is drawn inverted: more columns lie towards the increase button.
    connect(increaseColumnsButton_, &QToolButton::clicked, this,
            [this] { columnSlider_->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    // Going through the slider keeps the buttons within its range of 2 to 20 and uses the same
    // path to the view as dragging does. At either end a further click has no effect.
    connect(decreaseColumnsButton_, &QToolButton::clicked, this,
            [this] { columnSlider_->triggerAction(QAbstractSlider::SliderSingleStepSub); });
}

void MetadataEditBar::setColumnActions(QAction* increase, QAction* decrease)
{
    if (!increase || !decrease)
        return;
    for (const auto& pair : {std::make_pair(increase, increaseColumnsButton_), std::make_pair(decrease, decreaseColumnsButton_)}) {
        QAction* action = pair.first;
        QToolButton* button = pair.second;
        // The action presses the button instead of changing the columns itself, so both share one
        // path. A click made from code also works while the button is hidden, but not while it is
        // disabled.
        connect(action, &QAction::triggered, button, &QToolButton::click);
        button->setToolTip(action->toolTip());
        // The button is the context object, so the connection ends with it, and the captured
        // action is the sender and therefore alive whenever this runs.
        connect(action, &QAction::changed, button, [action, button] { button->setToolTip(action->toolTip()); });
    }
}

// Connects the bar to the selection, its model and the control choices. Call it once, after
// assembleRow: each call adds another set of connections. Nothing is connected if an argument is
// null or the selection has no model.
void MetadataEditBar::initializeTagging(QItemSelectionModel* selection, ThumbnailControlState* editBarState)
{
    if (!selection || !selection->model() || !editBarState)
        return;
    selection_ = selection;
    editBarState_ = editBarState;
    const QAbstractItemModel* model = selection->model();
    connect(model, &QAbstractItemModel::modelReset, this, &MetadataEditBar::onModelReset);
    connect(model, &QAbstractItemModel::dataChanged, this, &MetadataEditBar::onDataChanged);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &MetadataEditBar::onSelectionChanged);
    connect(editBarState, &ThumbnailControlState::controlVisibilityChanged, this,
            &MetadataEditBar::updateVisibleControls);
    // The field shown follows the current image; the choice is kept at once.
    const QString group = QStringLiteral("MetadataEditBar-%1").arg(objectName());
    bool stored = false;
    const int value = SharedSettings().value(group + QStringLiteral("/metadataValue")).toInt(&stored);
    // A missing or non-numeric setting fails the conversion, and zero or less is refused too; in
    // these cases metadataValue_ keeps the value it had.
    if (stored && value > 0)
        metadataValue_ = value;
    // The const being cast away was added by the local pointer above; the selection model itself
    // hands out a modifiable model.
    metadata_->setModel(const_cast<QAbstractItemModel*>(model));
    metadata_->setValue(metadataValue_);
    metadata_->setIndex(QPersistentModelIndex(selection->currentIndex()));
    // The group is captured by value because the lambda outlives this function, where the string
    // is a local.
    connect(metadata_, &MetadataRotatorWidget::clicked, this, [this, group](int chosen) {
        metadataValue_ = chosen;
        SharedSettings().setValue(group + QStringLiteral("/metadataValue"), chosen);
    });
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { metadata_->setIndex(QPersistentModelIndex(current)); });
    // The first refresh goes through the timer as well, so a selection made right after this call
    // is covered by the same pass.
    refreshTimer_->start();
}

// Sets the visibility of the whole row from current state and keeps none of its own, so it can be
// called at any time after assembleRow. Mode 0 shows the column controls, modes 1 and 2 the
// preview controls, and mode 2 both with a spacer between them. The tagging controls depend on the
// selection and the control choices, not on the mode.
void MetadataEditBar::updateBarControls()
{
    const bool video = player_ && player_->hasVideo();
    const bool preview = mode_ == 1 || mode_ == 2;
    for (QWidget* w : {static_cast<QWidget*>(increaseColumnsButton_), static_cast<QWidget*>(columnSlider_),
                       static_cast<QWidget*>(decreaseColumnsButton_)})
        w->setVisible(mode_ == 0 || mode_ == 2);
    combinedSpacer_->setVisible(mode_ == 2);
    beforeAfter_->setVisible(preview && !video);
    beforeAfterSpacer_->setVisible(preview && !video);
    layoutLabel_->setVisible(preview);
    layoutPicklist_->setVisible(preview);
    // Linking pan and zoom makes sense with more than one view, so the box is hidden for the
    // single layout and when there is no preview.
    linkViewsHolder_->setVisible(preview && preview_ && preview_->layout() != MainWidget::Single);
    const bool field = preview && selection_ && selection_->hasSelection() && editBarState_
        && editBarState_->isControlVisible(kMetadataControl);
    linkViewsSpacer_->setVisible(field);
    metadata_->setVisible(field);
    // The tagging controls show what the control choices ask, for a selection only.
    const bool selected = selection_ && selection_->hasSelection();
    const auto shown = [&](int control) {
        return selected && editBarState_ && editBarState_->isControlVisible(control);
    };
    // Each picker and its spacer share one condition; otherwise a hidden picker would leave a gap
    // of 8 pixels behind.
    flagPicker_->setVisible(shown(kFlagControl));
    flagSpacer_->setVisible(shown(kFlagControl));
    starWidget_->setVisible(shown(kRatingControl));
    starSpacer_->setVisible(shown(kRatingControl));
    colorLabelPicker_->setVisible(shown(kColorControl));
    colorLabelSpacer_->setVisible(shown(kColorControl));
    for (QToolButton* button : qAsConst(turnButtons_))
        button->setVisible(shown(kTurnControl));
}

// Shows the flag, rating and label that the selected items have in common. The first item gives
// the reference values and each later one is compared with them: ratings 3, 3 and 5 differ at the
// third item, so no stars are shown, while a flag of 1 on all three still appears. With no
// selection all three pickers show 0.
void MetadataEditBar::updateControlState()
{
    int flag = 0;
    int rating = 0;
    int label = 0;
    if (selection_) {
        const QModelIndexList selected = selection_->selectedIndexes();
        bool flagDiffers = false;
        bool ratingDiffers = false;
        bool labelDiffers = false;
        for (int i = 0; i < selected.size(); ++i) {
            const QModelIndex& index = selected.at(i);
            const int f = index.data(kFlagRole).toInt();
            // An item without a value for a role reads as 0, so an unrated item next to one with 4
            // stars counts as a difference.
            const int r = index.data(kRatingRole).toInt();
            const int l = ColorLabelPicker::colorLabelFromString(index.data(kColorLabelRole).toString());
            if (i == 0) {
                flag = f;
                rating = r;
                label = l;
                continue;
            }
            flagDiffers = flagDiffers || f != flag;
            ratingDiffers = ratingDiffers || r != rating;
            labelDiffers = labelDiffers || l != label;
            // Once all three values differ, further items cannot change the result, which saves
            // time in large selections.
            if (flagDiffers && ratingDiffers && labelDiffers)
                break;
        }
        // A value the selection does not share shows as none.
        if (flagDiffers)
            flag = 0;
        if (ratingDiffers)
            rating = 0;
        if (labelDiffers)
            label = 0;
    }
    // The values come from the model as plain integers and are clamped before use: a rating of 7
    // shows as 5 and a negative one as 0. For the flag and the label this also keeps the casts
    // within the range the pickers are given.
    flagPicker_->setFlagState(FlagPicker::FlagState(qBound(0, flag, 2)));
    starWidget_->setStarRating(qBound(0, rating, 5));
    colorLabelPicker_->setColorLabel(ColorLabelPicker::ColorLabel(qBound(0, label, 5)));
}

void MetadataEditBar::onModelReset()
{
    // Cleared at once, not with the timer, so that the field does not stay tied to an index from
    // before the reset. The selection model clears itself on a reset without emitting signals,
    // which is why the refresh has to be started from here too.
    metadata_->setIndex(QPersistentModelIndex());
    if (!refreshTimer_->isActive())
        refreshTimer_->start();
}

void MetadataEditBar::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // A running timer is left alone instead of being restarted, so steady changes cannot put the
    // refresh off: changes at 0, 30 and 45 ms are all covered by the one at 50 ms. The refresh
    // reads the whole selection, so the two deltas are not needed.
    if (!refreshTimer_->isActive())
        refreshTimer_->start();
}

void MetadataEditBar::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles)
{
    // In Qt an empty role list means that anything may have changed, so it must pass this filter.
    if (!roles.isEmpty() && !roles.contains(kRatingRole) && !roles.contains(kColorLabelRole)
        && !roles.contains(kFlagRole))
        return;
    // If an update is already waiting it will read the new values as well, so the rows need not be
    // searched again.
    if (!selection_ || stateTimer_->isActive() || !topLeft.isValid())
        return;
    const QAbstractItemModel* model = topLeft.model();
    // Each changed row is tested by its cell in column 0, and the first selected one settles it,
    // since the update reads the whole selection anyway.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        if (selection_->isSelected(model->index(row, 0, topLeft.parent()))) {
            stateTimer_->start();
            return;
        }
}

// Common path of the three picker handlers. The picker already shows the user's choice at this
// point, so a refusal, or a selection model of another type, has to set it back. On success
// nothing is updated here; onDataChanged reacts when the model reports the changed roles.
void MetadataEditBar::applyTag(const std::function<bool(MediaItemsSelectionModel*)>& tag)
{
    // Refused (nothing applied): the pickers show the selection as it is.
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(selection_.data());
    if (!selection || !tag(selection))
        updateControlState();
}

void MetadataEditBar::onFlagPickerClicked(FlagPicker::FlagState flagState)
{
    applyTag([flagState](MediaItemsSelectionModel* s) { return s->setFlagState(int(flagState), true); });
}

void MetadataEditBar::onStarRatingClicked(int rating)
{
    applyTag([rating](MediaItemsSelectionModel* s) { return s->setStarRating(rating, true); });
}

void MetadataEditBar::onColorLabelPickerClicked(ColorLabelPicker::ColorLabel colorLabel)
{
    applyTag([colorLabel](MediaItemsSelectionModel* s) { return s->setColorLabel(int(colorLabel), true); });
}
