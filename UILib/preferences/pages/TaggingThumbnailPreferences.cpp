/*
 * Builds one box of size buttons, control check boxes and a wraparound box, and ties it to a
 * ThumbnailControlState. The constructor makes the widgets without any state; bind then loads the
 * state's values and connects both directions. User clicks go to the state, and the state's change
 * signals come back to the widgets, so several views of one state agree. The check boxes work
 * through the state's own actions.
 */
#include "TaggingThumbnailPreferences.h"

#include <QAction>

#include "ActionCheckBox.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Dynamic property that ties each radio button to its mode: written in the constructor, read by
// sizeButton and onButtonClicked.
const char* const kMode = "ControlSizeMode";

} // namespace

TaggingThumbnailPreferences::TaggingThumbnailPreferences(QWidget* parent)
    : QWidget(parent), sizeGroup_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("TaggingThumbnailPreferences"));
    resize(237, 216);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("TaggingThumbnailPreferences", true);
    layout->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(8);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(holder);
    title_->setObjectName(QStringLiteral("label"));
    title_->setProperty("Section", true);
    column->addWidget(title_);
    auto* controls = new QWidget(holder);
    controls->setObjectName(QStringLiteral("controls"));
    controls->setProperty("Outline", true);
    column->addWidget(controls, 1);
    auto* inner = new QVBoxLayout(controls);
    inner->setSpacing(8);
    inner->setContentsMargins(8, 8, 8, 8);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(0);
    sizeRow->addWidget(new QLabel(tr("Size:"), controls));
    // QT_TR_NOOP only marks the texts for translation; the lookup happens in the loop, through
    // tr(size.text).
    const struct
    {
        const char* name;
        const char* text;
        ThumbnailControlState::ControlSizeMode mode;
    } sizes[] = {
        { "miniRadioButton", QT_TR_NOOP("Mini"), ThumbnailControlState::Mini },
        { "regularRadioButton", QT_TR_NOOP("Regular"), ThumbnailControlState::Regular },
        { "autoRadioButton", QT_TR_NOOP("Auto"), ThumbnailControlState::Auto },
    };
    for (const auto& size : sizes) {
        sizeRow->addSpacing(8);
        auto* button = new QRadioButton(tr(size.text), controls);
        button->setObjectName(QLatin1String(size.name));
        button->setProperty(kMode, int(size.mode));
        sizeGroup_->addButton(button);
        sizeButtons_.append(button);
        sizeRow->addWidget(button);
    }
    // Mini is only a starting point: bind checks the button of the state's own mode.
    sizeButtons_.first()->setChecked(true);
    sizeRow->addStretch(1);
    inner->addLayout(sizeRow);

    // The order matters: bind pairs these boxes with the state's actions by index, so a box moved
    // in this list would get another control's action under its object name.
    for (const char* name : { "metadataCheckBox", "rotateCheckBox", "flagCheckBox", "ratingCheckBox", "colorCheckBox",
                              "modifiedCheckBox", "scrollbarCheckBox" }) {
        auto* box = new ActionCheckBox(controls);
        box->setObjectName(QLatin1String(name));
        inner->addWidget(box);
        controls_.append(box);
    }
    wraparound_ = new QCheckBox(tr("Wraparound"), controls);
    wraparound_->setObjectName(QStringLiteral("wraparoundCheckBox"));
    inner->addWidget(wraparound_);
}

// Returns null for a mode that none of the buttons carries, which onControlSizeModeChanged
// ignores.
QRadioButton* TaggingThumbnailPreferences::sizeButton(ThumbnailControlState::ControlSizeMode mode) const
{
    for (QRadioButton* button : sizeButtons_)
        if (button->property(kMode).toInt() == int(mode))
            return button;
    return nullptr;
}

// Meant to be called once per box: it adds connections and does not drop those made to an earlier
// state. A null state sets the title and leaves the controls unconnected.
void TaggingThumbnailPreferences::bind(const QString& title, ThumbnailControlState* state)
{
    state_ = state;
    title_->setText(title);
    if (!state_)
        return;
    onControlSizeModeChanged(state_->controlSizeMode());
    connect(state_, &ThumbnailControlState::controlSizeModeChanged, this,
            &TaggingThumbnailPreferences::onControlSizeModeChanged);
    // buttonClicked comes from clicks and not from setChecked, so a mode arriving from the state
    // checks its button without being sent back. The wraparound box relies on clicked in the same
    // way.
    connect(sizeGroup_, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &TaggingThumbnailPreferences::onButtonClicked);
    const QList<QAction*>& actions = state_->actions();
    // Stops at the shorter list: with five actions the last two boxes would get none.
    for (int index = 0; index < controls_.size() && index < actions.size(); ++index)
        controls_.at(index)->setAction(actions.at(index));
    wraparound_->setChecked(state_->wraparound());
    connect(wraparound_, &QCheckBox::clicked, state_, &ThumbnailControlState::setWraparound);
    connect(state_, &ThumbnailControlState::wraparoundChanged, wraparound_, &QCheckBox::setChecked);
}

void TaggingThumbnailPreferences::onControlSizeModeChanged(ThumbnailControlState::ControlSizeMode controlSizeMode)
{
    if (QRadioButton* button = sizeButton(controlSizeMode))
        button->setChecked(true);
}

void TaggingThumbnailPreferences::onButtonClicked(QAbstractButton* button)
{
    if (!state_ || !button)
        return;
    const int mode = button->property(kMode).toInt();
    // The property is a plain int, so the range is checked before the cast to the enum.
    if (mode >= ThumbnailControlState::Auto && mode <= ThumbnailControlState::Regular)
        state_->setControlSizeMode(ThumbnailControlState::ControlSizeMode(mode));
}
