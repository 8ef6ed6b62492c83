/*
 * Lays the controls of one thumbnail over its picture: metadata and rotate or flip buttons on top,
 * flag, stars and colour label below, a convert button, and two badges placed on the image. Values
 * come from the model through one index, so setModel has to precede setIndex; later dataChanged
 * signals refresh just the parts their roles name. What is shown is worked out afresh in
 * updateControlVisibility from the height, the host's control state, hovering and the values held
 * by the pickers. A resize first settles small or large controls in applySizeMode, then the
 * visibility. The pixmaps are shared by the frames of the process.
 */
#include "ThumbnailControlFrame.h"

#include "ClickableGraphicsWidget.h"
#include "ColorLabelPickerGraphicsWidget.h"
#include "FileTypes.h"
#include "FlagPickerGraphicsWidget.h"
#include "GraphicsSpacerItem.h"
#include "HiDpiPixmap.h"
#include "MediaItem.h"
#include "MetadataRotatorGraphicsWidget.h"
#include "StyleManager.h"
#include "ThumbnailFrameHost.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPixmap>

namespace {

// Entry numbers are one-based: 1 to 32 are the button images, 33 is the modified badge, and 34 to
// 36 are the virtual copy badge for an unselected, a selected and a current thumbnail.
constexpr int kEntries = 36;
QPixmap* entries[kEntries] = {};

// The order matters, because buttonPixmap computes positions in this list. A new image must not be
// inserted before the last button entry without changing that formula.
const char* const kFiles[33] = {
    "rotate-left-normal-20x20",         "rotate-left-normal-12x12",       "rotate-left-20x20-orange",
    "rotate-left-12x12-orange",         "rotate-left-active-20x20",       "rotate-left-active-12x12",
    "rotate-left-active-20x20-orange",  "rotate-left-active-12x12-orange", "rotate-right-normal-20x20",
    "rotate-right-normal-12x12",        "rotate-right-20x20-orange",      "rotate-right-12x12-orange",
    "rotate-right-active-20x20",        "rotate-right-active-12x12",      "rotate-right-active-20x20-orange",
    "rotate-right-active-12x12-orange", "flip-h-20x20-normal",            "flip-h-12x12-normal",
    "flip-h-20x20-orange",              "flip-h-12x12-orange",            "flip-h-20x20-active",
    "flip-h-12x12-active",              "flip-h-20x20-orange-active",     "flip-h-12x12-orange-active",
    "flip-v-20x20-normal",              "flip-v-12x12-normal",            "flip-v-20x20-orange",
    "flip-v-12x12-orange",              "flip-v-20x20-active",            "flip-v-12x12-active",
    "flip-v-20x20-orange-active",       "flip-v-12x12-orange-active",     "modified",
};

// Through the style's search path, so a style folder's image takes the
// shipped one's place; the shipped one where no style set the path up.
QString resource(const char* name)
{
    const bool styled = !QDir::searchPaths(QStringLiteral("res")).isEmpty();
    return (styled ? QStringLiteral("res:%1.png") : QStringLiteral(":/res/%1.png")).arg(QLatin1String(name));
}

// These numbers have to agree with the model's. 288 and 320 are only looked for in the roles of
// dataChanged and are never read from the index.
constexpr int kMediaItemRole = 257;
constexpr int kStarRatingRole = 278;
constexpr int kColorLabelRole = 279;
constexpr int kPickFlagRole = 280;
constexpr int kEditTimeRole = 288;
constexpr int kVirtualCopyRole = 296;
constexpr int kHasEditsRole = 297;
constexpr int kWholeItemRole = 320;
constexpr qreal kUnlimited = 16777215;

QColor styleColor(const char* name, const QColor& shipped)
{
    const StyleManager* style = StyleManager::instance();
    const QColor colour = style ? style->color(QLatin1String(name)) : QColor();
    return colour.isValid() ? colour : shipped;
}

// A widget of a layout row that gives its room back while hidden.
void showInRow(QGraphicsWidget* widget, bool shown, const QSizeF& maximum)
{
    widget->setVisible(shown);
    widget->setMaximumSize(shown ? maximum : QSizeF(0, 0));
    // Showing the widget again does not restore a minimum, so a caller that wants one sets it
    // after this call, as updateControlVisibility does for the buttons.
    if (!shown)
        widget->setMinimumSize(0, 0);
}

// Equal minimum and maximum leave the layout no freedom over the spacer, so it works as a fixed
// gap or a fixed holder.
void fixSpacer(GraphicsSpacerItem* spacer, const QSizeF& size)
{
    spacer->setMinimumSize(size);
    spacer->setMaximumSize(size);
    spacer->updateGeometry();
}

} // namespace

ThumbnailControlFrame::ThumbnailControlFrame(ThumbnailFrameHost* host, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , host_(host)
{
    build();
}

// While host_ is null there is no rating picker, control state or conversion, which leaves the
// virtual copy badge as the only part the visibility rules can show.
ThumbnailControlFrame::ThumbnailControlFrame(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    build();
}

ThumbnailControlFrame::~ThumbnailControlFrame() = default;

void ThumbnailControlFrame::build()
{
    // The tagging signals travel queued too.
    qRegisterMetaType<FlagPicker::FlagState>("FlagPicker::FlagState");
    qRegisterMetaType<ColorLabelPicker::ColorLabel>("ColorLabelPicker::ColorLabel");
    // Has to come before the badges and buttons get their images below, since those calls
    // dereference the table's pointers unchecked.
    loadPixmaps();
    textColor_ = styleColor("Text", QColor(0xd8, 0xd8, 0xd8));
    activeTextColor_ = Qt::white;
    reverseTextColor_ = styleColor("ActionOnReverse", QColor(0x55, 0x55, 0x55));
    reverseActiveTextColor_ = styleColor("ActionActiveOnReverse", QColor(0x37, 0x37, 0x37));
    hoverBrush_ = QBrush(QColor(255, 255, 255, 51));
    currentHoverBrush_ = QBrush(QColor(255, 255, 255, 102));

    metadata_ = new MetadataRotatorGraphicsWidget(this);
    metadata_->setTextColor(textColor_);
    metadata_->setHoverTextColor(activeTextColor_);
    metadata_->setEditingTextColor(textColor_);
    metadataFiller_ = new GraphicsSpacerItem(this);
    rotateGap_ = new GraphicsSpacerItem(this);
    for (int b = 0; b < 4; ++b)
        buttons_[b] = new ClickableGraphicsWidget(this);
    flipGap_ = new GraphicsSpacerItem(this);
    // The rows hold these spacers and not the pickers themselves. A hidden picker therefore keeps
    // its room, and the other controls do not shift when hovering brings it up.
    flagHolder_ = new GraphicsSpacerItem(this);
    flagPicker_ = new FlagPickerGraphicsWidget(flagHolder_);
    ratingHolder_ = new GraphicsSpacerItem(this);
    // A rating picker exists only where there is a host; applySizeMode relies on this when it uses
    // host_ after testing ratingPicker_ alone.
    ratingPicker_ = host_ ? host_->createRatingPicker(ratingHolder_) : nullptr;
    colorLabelHolder_ = new GraphicsSpacerItem(this);
    colorLabelPicker_ = new ColorLabelPickerGraphicsWidget(colorLabelHolder_);
    // A value set or chosen is announced even when it is the one shown.
    flagPicker_->setNotifyUnchanged(true);
    colorLabelPicker_->setNotifyUnchanged(true);
    flagPicker_->setHoverOverlayBrush(hoverBrush_);
    colorLabelPicker_->setHoverOverlayBrush(hoverBrush_);
    convertButton_ = new ClickableGraphicsWidget(this);
    convertButton_->setText(tr("Convert to DNG"), Qt::ElideNone);
    convertButton_->setTextColor(textColor_);
    convertButton_->setHoverTextColor(activeTextColor_);
    // The badges stay out of the layout. updateModified and updateVirtualCopy place them by hand
    // at the corners of the image rectangle.
    modifiedBadge_ = new ClickableGraphicsWidget(this);
    virtualCopyBadge_ = new ClickableGraphicsWidget(this);

    mainLayout_ = new QGraphicsLinearLayout(Qt::Vertical);
    mainLayout_->setContentsMargins(4, 4, 4, 4);
    mainLayout_->setSpacing(0);
    auto* topRow = new QGraphicsLinearLayout(Qt::Horizontal);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    topRow->addItem(metadata_);
    topRow->setStretchFactor(metadata_, 1);
    topRow->addItem(metadataFiller_);
    topRow->addItem(rotateGap_);
    topRow->addItem(buttons_[RotateLeft]);
    topRow->addItem(buttons_[RotateRight]);
    topRow->addItem(flipGap_);
    topRow->addItem(buttons_[FlipHorizontal]);
    topRow->addItem(buttons_[FlipVertical]);
    auto* taggingRow = new QGraphicsLinearLayout(Qt::Horizontal);
    taggingRow->setContentsMargins(0, 0, 0, 0);
    taggingRow->setSpacing(0);
    taggingRow->addItem(flagHolder_);
    taggingRow->addStretch(1);
    taggingRow->addItem(ratingHolder_);
    taggingRow->addStretch(1);
    taggingRow->addItem(colorLabelHolder_);
    auto* convertRow = new QGraphicsLinearLayout(Qt::Horizontal);
    convertRow->setContentsMargins(0, 0, 0, 0);
    convertRow->setSpacing(0);
    convertRow->addItem(convertButton_);
    convertRow->addStretch(1);
    mainLayout_->addItem(topRow);
    // This stretch takes the spare height, holding the top row at the upper edge and the other two
    // rows at the lower one.
    mainLayout_->addStretch(1);
    mainLayout_->addItem(taggingRow);
    mainLayout_->addItem(convertRow);
    setLayout(mainLayout_);

    modifiedBadge_->setPixmap(*pixmap(33));
    modifiedBadge_->setToolTip(tr("This image has been modified"));
    virtualCopyBadge_->setPixmap(*pixmap(34));
    virtualCopyBadge_->setToolTip(tr("This is a virtual copy"));
    // Clicks on the badges belong to the thumbnail below.
    modifiedBadge_->setAcceptedMouseButtons(Qt::NoButton);
    virtualCopyBadge_->setAcceptedMouseButtons(Qt::NoButton);
    modifiedBadge_->hide();
    virtualCopyBadge_->hide();

    setAcceptHoverEvents(true);
    // Sizing can already run resizeEvent, which touches the pickers, buttons and spacers, so it
    // waits until they and the layout exist.
    setMinimumSize(50, 50);
    setMaximumSize(50, 50);
    resize(50, 50);
    mainLayout_->activate();

    applySizeMode();
    updateModified();
    updateVirtualCopy();
    updateConvertible();
    // Everything starts hidden; the rules show what is wanted.
    showInRow(metadata_, false, QSizeF());
    metadataFiller_->setMaximumSize(kUnlimited, metadataFiller_->maximumHeight());
    rotateGap_->setVisible(false);
    flipGap_->setVisible(false);
    for (ClickableGraphicsWidget* b : buttons_)
        showInRow(b, false, QSizeF());
    flagPicker_->hide();
    if (ratingPicker_)
        ratingPicker_->hide();
    colorLabelPicker_->hide();
    showInRow(convertButton_, false, QSizeF());
    updateControlVisibility();

    connect(flagPicker_, &FlagPickerGraphicsWidget::clicked, this, &ThumbnailControlFrame::setFlag);
    connect(colorLabelPicker_, &ColorLabelPickerGraphicsWidget::clicked, this, &ThumbnailControlFrame::setColorLabel);
    connect(flagPicker_, &FlagPickerGraphicsWidget::flagStateChanged, this,
            &ThumbnailControlFrame::updateControlVisibility);
    connect(colorLabelPicker_, &ColorLabelPickerGraphicsWidget::colorLabelChanged, this,
            &ThumbnailControlFrame::updateControlVisibility);
    if (ratingPicker_) {
        // The rating picker is reached by name: it must offer the signals clicked(int) and
        // starRatingChanged(int) and the property starRating. A mismatch shows up only at run
        // time, as a failed connection.
        connect(ratingPicker_, SIGNAL(clicked(int)), this, SIGNAL(setRating(int)));
        connect(ratingPicker_, SIGNAL(starRatingChanged(int)), this, SLOT(updateControlVisibility()));
    }
    connect(buttons_[RotateLeft], &ClickableGraphicsWidget::clicked, this, &ThumbnailControlFrame::rotateLeft);
    connect(buttons_[RotateRight], &ClickableGraphicsWidget::clicked, this, &ThumbnailControlFrame::rotateRight);
    connect(buttons_[FlipHorizontal], &ClickableGraphicsWidget::clicked, this, &ThumbnailControlFrame::flipHorizontal);
    connect(buttons_[FlipVertical], &ClickableGraphicsWidget::clicked, this, &ThumbnailControlFrame::flipVertical);
    connect(convertButton_, &ClickableGraphicsWidget::clicked, this, &ThumbnailControlFrame::convertToDng);
    if (ThumbnailControlState* state = host_ ? host_->controlState() : nullptr) {
        connect(state, &ThumbnailControlState::controlVisibilityChanged, this,
                &ThumbnailControlFrame::updateControlVisibility);
        // The modified badge has its own visibility setting but is not handled by
        // updateControlVisibility, so a change of the state has to reach both slots.
        connect(state, &ThumbnailControlState::controlVisibilityChanged, this, &ThumbnailControlFrame::updateModified);
        connect(state, &ThumbnailControlState::controlSizeModeChanged, this,
                &ThumbnailControlFrame::onControlSizeModeChanged);
    }
}

int ThumbnailControlFrame::frameHeight() const
{
    return int(size().height());
}

// Tells which size the controls should have at the present height, while smallControls_ holds the
// size last applied. Callers compare the two to decide whether applySizeMode is needed. Without a
// control state, a height of 180 is small and 181 is large.
bool ThumbnailControlFrame::smallAnswer() const
{
    const ThumbnailControlState* state = host_ ? host_->controlState() : nullptr;
    return state ? state->isMini(frameHeight()) : frameHeight() <= 180;
}

// The range is checked before the state is asked, and a frame without a control state answers
// false for each control.
bool ThumbnailControlFrame::isControlVisible(int control) const
{
    const ThumbnailControlState* state = host_ ? host_->controlState() : nullptr;
    return state && control >= 0 && control < ThumbnailControlState::ControlCount && state->isControlVisible(control);
}

void ThumbnailControlFrame::applySizeMode()
{
    ++sizeModeApplications_;
    // Set first, because the bar height, fonts, pixmaps and pickers below are all chosen by it.
    smallControls_ = smallAnswer();
    const qreal c = ThumbnailControlState::barHeight(smallControls_);
    metadata_->setSmallFont(smallControls_);
    if (metadata_->isVisible())
        metadata_->setMaximumSize(kUnlimited, c);
    fixSpacer(rotateGap_, QSizeF(smallControls_ ? 4 : 8, c));
    fixSpacer(flipGap_, QSizeF(smallControls_ ? 2 : 4, c));
    // A hidden button must keep the zero maximum from showInRow, or it could claim room in the row
    // again. updateControlVisibility gives it its size when it is shown.
    for (ClickableGraphicsWidget* b : buttons_)
        if (b->isVisible())
            b->setMaximumSize(c, c);
    applyButtonPixmaps();
    // The pickers size themselves to their picture; each holder follows.
    const auto holdPicker = [this](GraphicsSpacerItem* holder, RotatorGraphicsWidget* picker) {
        picker->setUseSmallIcons(smallControls_);
        holder->setMinimumSize(picker->minimumSize());
        holder->setMaximumSize(picker->maximumSize());
        holder->updateGeometry();
    };
    holdPicker(flagHolder_, flagPicker_);
    holdPicker(colorLabelHolder_, colorLabelPicker_);
    if (ratingPicker_) {
        // The host switches the size first; the holder then copies the limits the picker has
        // afterwards.
        host_->setRatingPickerSmall(ratingPicker_, smallControls_);
        ratingHolder_->setMinimumSize(ratingPicker_->minimumSize());
        ratingHolder_->setMaximumSize(ratingPicker_->maximumSize());
        ratingHolder_->updateGeometry();
    } else {
        // Without a picker the holder still reserves five squares, for example 100 by 20 at a bar
        // height of 20, so the flag and the colour label keep their places.
        fixSpacer(ratingHolder_, QSizeF(5 * c, c));
    }
    convertButton_->setSmallFont(smallControls_);
    if (convertButton_->isVisible()) {
        convertButton_->setMinimumHeight(c);
        convertButton_->setMaximumHeight(c);
    }
}

// Depends on both current_ and smallControls_, so it has to run again after either changes, as
// setCurrent and applySizeMode do.
void ThumbnailControlFrame::applyButtonPixmaps()
{
    for (int b = 0; b < 4; ++b) {
        buttons_[b]->setPixmap(*buttonPixmap(Button(b), false, current_, smallControls_));
        buttons_[b]->setActivePixmap(*buttonPixmap(Button(b), true, current_, smallControls_));
    }
}

// Works out what should be visible, then touches only the widgets whose state differs and lays out
// again only if one did. That keeps the frequent calls from hovering, resizing and picker signals
// cheap.
void ThumbnailControlFrame::updateControlVisibility()
{
    const int h = frameHeight();
    const bool small = smallAnswer();
    // A height of 100 is enough for small controls but not for large ones, which then stay hidden
    // altogether.
    const bool fits = h >= (small ? 90 : 160);
    const bool wantConvert = fits && host_ && host_->isStandalone() && convertible_;
    const bool wantMetadata = fits && isControlVisible(MetadataControl);
    const bool wantButtons = fits && isControlVisible(RotateFlipControl) && hovered_;
    // A tagging control with a value stays visible after the pointer leaves: three stars remain,
    // while an empty rating shows only on hover. The convert button replaces all three tagging
    // controls.
    const bool wantFlag = fits && !wantConvert && isControlVisible(FlagControl)
                          && (hovered_ || flagState() != FlagPicker::FlagUnset);
    const bool wantRating = fits && !wantConvert && ratingPicker_ && isControlVisible(RatingControl)
                            && (hovered_ || starRating() != 0);
    const bool wantLabel = fits && !wantConvert && isControlVisible(ColorControl)
                           && (hovered_ || colorLabel() != ColorLabelPicker::ColorLabelUnset);

    const qreal c = ThumbnailControlState::barHeight(smallControls_);
    bool changed = false;
    // isVisibleTo answers as if the frame itself were visible, so the comparison also holds while
    // the whole frame is hidden.
    if (metadata_->isVisibleTo(this) != wantMetadata) {
        showInRow(metadata_, wantMetadata, QSizeF(kUnlimited, c));
        // The filler stands in for the metadata: one of them may take the free width while the
        // other is held at zero.
        metadataFiller_->setVisible(!wantMetadata);
        metadataFiller_->setMaximumSize(wantMetadata ? 0 : kUnlimited, metadataFiller_->maximumHeight());
        metadataFiller_->updateGeometry();
        changed = true;
    }
    // The two gaps and four buttons are always switched together here, so one gap answers for the
    // whole group.
    if (rotateGap_->isVisibleTo(this) != wantButtons) {
        rotateGap_->setVisible(wantButtons);
        flipGap_->setVisible(wantButtons);
        for (ClickableGraphicsWidget* b : buttons_) {
            showInRow(b, wantButtons, QSizeF(c, c));
            if (wantButtons)
                b->setMinimumSize(c, c);
        }
        changed = true;
    }
    const auto toggle = [&](QGraphicsWidget* picker, bool wanted) {
        if (picker && picker->isVisibleTo(this) != wanted) {
            picker->setVisible(wanted);
            changed = true;
        }
    };
    toggle(flagPicker_, wantFlag);
    toggle(ratingPicker_, wantRating);
    toggle(colorLabelPicker_, wantLabel);
    if (convertButton_->isVisibleTo(this) != wantConvert) {
        showInRow(convertButton_, wantConvert, QSizeF(kUnlimited, c));
        if (wantConvert)
            convertButton_->setMinimumHeight(c);
        changed = true;
    }
    // Activating moves the items at once instead of waiting for a later layout request.
    if (changed)
        mainLayout_->activate();
}

void ThumbnailControlFrame::updateModified()
{
    const QSizeF badge = modifiedBadge_->preferredSize();
    // The frame must be more than twice as high as the badge: with a 20-pixel badge, 40 hides it
    // and 41 allows it.
    const bool mayShow = isControlVisible(ModifiedControl) && size().height() > 2 * badge.height();
    bool edited = false;
    if (mayShow && imageRect_.width() > 0 && imageRect_.height() > 0) {
        // The badge sticks out one pixel past the lower right corner. For an image at x 10 with
        // width 100 and a 20-pixel badge, x is 91, so its right edge is at 111 and the image's at
        // 110.
        modifiedBadge_->setPos(imageRect_.x() + imageRect_.width() + 1 - badge.width(),
                               imageRect_.y() + imageRect_.height() + 1 - badge.height());
        if (model_ && index_.isValid()) {
            const QVariant value = index_.data(kHasEditsRole);
            edited = value.type() == QVariant::Bool ? value.toBool() : value.toBool();
        }
    }
    modifiedBadge_->setVisible(mayShow && edited);
}

void ThumbnailControlFrame::updateVirtualCopy()
{
    const QSizeF badge = virtualCopyBadge_->preferredSize();
    // Unlike the modified badge, this one depends on no control setting, only on the height, the
    // image rectangle and the model.
    const bool mayShow = size().height() > 2 * badge.height();
    bool copy = false;
    if (mayShow && imageRect_.width() > 0 && imageRect_.height() > 0) {
        virtualCopyBadge_->setPos(imageRect_.x() - 1, imageRect_.y() + imageRect_.height() + 1 - badge.height());
        if (model_ && index_.isValid())
            copy = index_.data(kVirtualCopyRole).toBool();
    }
    virtualCopyBadge_->setVisible(mayShow && copy);
}

void ThumbnailControlFrame::updateConvertible()
{
    // Cleared first, so that each early return leaves the item not convertible. This only sets the
    // flag; the button follows at the next updateControlVisibility, which the callers run
    // afterwards.
    convertible_ = false;
    if (!model_ || !index_.isValid())
        return;
    const MediaItemPtr item = index_.data(kMediaItemRole).value<MediaItemPtr>();
    if (!item)
        return;
    const int validity = item->mediaFile().validity();
    const int type = fileTypeForPath(item->filePath().fileName());
    convertible_ = (validity == 1 || validity == 2) && (type == 1 || type == 2 || type == 7);
}

void ThumbnailControlFrame::setModel(QAbstractItemModel* model)
{
    // Without this, the former model's dataChanged would go on refreshing the frame. The index is
    // left as it is, so setIndex has to follow with one from the new model.
    if (modelConnection_)
        disconnect(modelConnection_);
    model_ = model;
    metadata_->setModel(model);
    if (model)
        modelConnection_ = connect(model, &QAbstractItemModel::dataChanged, this,
                                   [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles) { onDataChanged(topLeft, bottomRight, roles); });
}

void ThumbnailControlFrame::setIndex(const QPersistentModelIndex& index)
{
    index_ = index;
    metadata_->setIndex(model_ ? index : QPersistentModelIndex());
    if (!index.isValid() || !model_) {
        reset();
        return;
    }
    // The values are read before the visibility is decided, since a set flag, rating or label, or
    // a convertible file, changes which controls are wanted.
    readFlag();
    readRating();
    readColorLabel();
    updateVirtualCopy();
    updateConvertible();
    updateControlVisibility();
}

void ThumbnailControlFrame::reset()
{
    if (metadata_->isEditingMode())
        metadata_->setEditingMode(false);
    flagPicker_->setFlagState(FlagPicker::FlagUnset);
    if (ratingPicker_)
        ratingPicker_->setProperty("starRating", 0);
    colorLabelPicker_->setColorLabel(ColorLabelPicker::ColorLabelUnset);
    virtualCopyBadge_->hide();
    setToolTip(QString());
    setCurrent(false);
    // If this stayed true, the rules would go on showing the pickers although their values have
    // just been unset.
    hovered_ = false;
    updateConvertible();
    updateControlVisibility();
    // An empty rectangle makes both badge updates below hide their badge, whatever the index still
    // says.
    imageRect_ = QRectF(0, 0, 0, 0);
    updateModified();
    updateVirtualCopy();
}

void ThumbnailControlFrame::readFlag()
{
    flagPicker_->setFlagState(FlagPicker::FlagState(index_.data(kPickFlagRole).toInt()));
}

void ThumbnailControlFrame::readRating()
{
    // A value outside the range is clamped, so 7 becomes 5, and a model without this role gives an
    // invalid QVariant, which reads as 0.
    if (ratingPicker_)
        ratingPicker_->setProperty("starRating", qBound(0, index_.data(kStarRatingRole).toInt(), 5));
}

void ThumbnailControlFrame::readColorLabel()
{
    colorLabelPicker_->setColorLabel(
        ColorLabelPicker::ColorLabel(ColorLabelPicker::colorLabelFromString(index_.data(kColorLabelRole).toString())));
}

void ThumbnailControlFrame::refreshTagging()
{
    // The view may ask after the item went away.
    if (!model_ || !index_.isValid())
        return;
    readFlag();
    readRating();
    readColorLabel();
}

void ThumbnailControlFrame::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles)
{
    // Only the parent and the rows are compared, not the column. For a change of rows 4 to 8, a
    // frame on row 6 goes on and one on row 9 returns.
    if (!index_.isValid() || index_.parent() != topLeft.parent() || index_.row() < topLeft.row()
        || index_.row() > bottomRight.row())
        return;
    // In Qt an empty role list means that any role may have changed, so the tagging values and
    // both badges are read again.
    bool flag = roles.isEmpty(), rating = roles.isEmpty(), label = roles.isEmpty(), badges = roles.isEmpty();
    bool full = false;
    for (const int role : roles) {
        switch (role) {
        case kStarRatingRole:
            rating = true;
            break;
        case kColorLabelRole:
            label = true;
            break;
        case kPickFlagRole:
            flag = true;
            break;
        case kEditTimeRole:
            badges = true;
            break;
        case kWholeItemRole:
            flag = rating = label = badges = full = true;
            break;
        default:
            break;
        }
    }
    if (flag)
        readFlag();
    if (rating)
        readRating();
    if (label)
        readColorLabel();
    if (badges) {
        updateModified();
        updateVirtualCopy();
    }
    // The pickers' change signals are connected to updateControlVisibility, but convertible_ has
    // no signal, so this case needs the explicit call.
    if (full) {
        updateConvertible();
        updateControlVisibility();
    }
}

bool ThumbnailControlFrame::isMetadataVisible() const
{
    return metadata_->isVisibleTo(this);
}

void ThumbnailControlFrame::setFixedSize(const QSizeF& size)
{
    cellSize_ = size;
    // Both limits are set before resize because QGraphicsWidget bounds a new size by the limits in
    // force. A real change of size then runs resizeEvent, which chooses small or large controls.
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    mainLayout_->activate();
}

void ThumbnailControlFrame::setImageRect(const QRectF& rect)
{
    // The rectangle is in the frame's own coordinates, since the badges are positioned with it as
    // children. An empty one hides both badges.
    imageRect_ = rect;
    updateModified();
    updateVirtualCopy();
}

bool ThumbnailControlFrame::isFileOperationInProgress() const
{
    // Either source is enough: the frame's own flag or an operation the host reports.
    return fileOperationInProgress_ || (host_ && host_->fileOperationInProgress());
}

FlagPicker::FlagState ThumbnailControlFrame::flagState() const
{
    return flagPicker_->flagState();
}

int ThumbnailControlFrame::starRating() const
{
    return ratingPicker_ ? ratingPicker_->property("starRating").toInt() : 0;
}

ColorLabelPicker::ColorLabel ThumbnailControlFrame::colorLabel() const
{
    return colorLabelPicker_->colorLabel();
}

void ThumbnailControlFrame::setCurrent(bool current)
{
    if (current == current_)
        return;
    // Changed before the pixmaps are picked below, because applyButtonPixmaps and
    // virtualCopyPixmap both read it.
    current_ = current;
    metadata_->setBold(current);
    metadata_->setTextColor(current ? reverseTextColor_ : textColor_);
    metadata_->setHoverTextColor(current ? reverseActiveTextColor_ : activeTextColor_);
    convertButton_->setTextColor(current ? reverseTextColor_ : textColor_);
    convertButton_->setHoverTextColor(current ? reverseActiveTextColor_ : activeTextColor_);
    flagPicker_->setHoverOverlayBrush(current ? currentHoverBrush_ : hoverBrush_);
    colorLabelPicker_->setHoverOverlayBrush(current ? currentHoverBrush_ : hoverBrush_);
    if (ratingPicker_)
        ratingPicker_->setProperty("reverse", current);
    applyButtonPixmaps();
    virtualCopyBadge_->setPixmap(*virtualCopyPixmap());
}

void ThumbnailControlFrame::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    // A current frame's badge looks the same selected or not. The new state is still stored, so a
    // later setCurrent(false) picks entry 35 for a selected frame and 34 otherwise.
    if (!current_)
        virtualCopyBadge_->setPixmap(*virtualCopyPixmap());
}

void ThumbnailControlFrame::onControlSizeModeChanged(ThumbnailControlState::ControlSizeMode)
{
    // The mode passed in is not used; the state is asked again because the answer can depend on
    // this frame's height.
    if (smallAnswer() != smallControls_)
        applySizeMode();
    updateControlVisibility();
}

void ThumbnailControlFrame::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    // A resize can arrive before build has made the layout, when the widgets used below need not
    // exist yet.
    if (!mainLayout_)
        return;
    // The size comes before the visibility, which takes the bar height for newly shown controls
    // from smallControls_.
    if (smallAnswer() != smallControls_)
        applySizeMode();
    updateControlVisibility();
}

void ThumbnailControlFrame::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = true;
    updateControlVisibility();
}

void ThumbnailControlFrame::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = false;
    updateControlVisibility();
}

void ThumbnailControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!host_)
        return;
    QWidget* parent = event->widget();
    host_->showContextMenu(parent, event->screenPos(), index_, this);
}

void ThumbnailControlFrame::changeEvent(QEvent* event)
{
    // Pooled frames move between thumbnails often: these would only relayout.
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        return;
    default:
        QGraphicsWidget::changeEvent(event);
    }
}

const QPixmap* ThumbnailControlFrame::virtualCopyPixmap() const
{
    // Being current outranks being selected. The three numbers follow the order of the backgrounds
    // in loadPixmaps.
    return pixmap(current_ ? 36 : selected_ ? 35 : 34);
}

void ThumbnailControlFrame::loadPixmaps()
{
    // The first entry doubles as the mark that the table is filled, so later frames reuse it. The
    // background colours are fixed into the badge images at this first load.
    if (entries[0])
        return;
    for (int i = 0; i < 33; ++i)
        entries[i] = new QPixmap(loadHiDpiPixmap(resource(kFiles[i])));
    const QPixmap dogEar = loadHiDpiPixmap(resource("dog_ear"));
    const char* const backgrounds[3] = { "BackgroundUnselected", "BackgroundSelected", "BackgroundSelectedCurrent" };
    const char* const shipped[3] = { "#1d1d1d", "#777777", "#d8d8d8" };
    for (int i = 0; i < 3; ++i) {
        auto* composed = new QPixmap(dogEar.size());
        // Stored before the null check, so a missing image leaves an empty pixmap rather than a
        // null pointer, which callers would dereference.
        entries[33 + i] = composed;
        if (dogEar.isNull())
            continue;
        composed->setDevicePixelRatio(dogEar.devicePixelRatio());
        StyleManager* style = StyleManager::instance();
        // The colour goes down first and the picture over it, so it shows through wherever the
        // picture is transparent.
        composed->fill(style ? style->color(QLatin1String(backgrounds[i])) : QColor(shipped[i]));
        QPainter painter(composed);
        painter.drawPixmap(0, 0, dogEar);
        painter.end();
    }
}

const QPixmap* ThumbnailControlFrame::pixmap(int entry)
{
    // Gives null outside 1 to 36. The callers here do not check for that, so their numbers must
    // stay in range and the table must be loaded first.
    return entry >= 1 && entry <= kEntries ? entries[entry - 1] : nullptr;
}

// Button value 2, active, reverse and small gives 1 + 16 + 4 + 2 + 1 = 24, which is the name at
// index 23 of kFiles, flip-h-12x12-orange-active.
const QPixmap* ThumbnailControlFrame::buttonPixmap(Button button, bool active, bool reverse, bool small)
{
    // Eight entries a button: by size fastest, then colouring, then state.
    return pixmap(1 + 8 * int(button) + 4 * int(active) + 2 * int(reverse) + int(small));
}

