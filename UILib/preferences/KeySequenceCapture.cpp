/*
 * Records key presses as shortcuts and edits an ordered working list of them. A press goes through
 * event() and keyPressEvent() to become the pending sequence, which Add or OK puts at the front of
 * the list. The Add button's enabled state doubles as the flag that a sequence is pending, so
 * updateWarning() has to run after that state changes. Each change to the list clears the entry
 * rows, alters the list and builds the rows again, then emits sizeChanged so that a container can
 * refit. Nothing here writes to the action: the owner reads shortcuts() once accepted is emitted.
 */
#include "KeySequenceCapture.h"

#include "LvPushButton.h"
#include "ShortcutEntry.h"
#include "ShortcutManager.h"
#include "WindowUtils.h"

#include <QVariant>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tells a press of a modifier on its own from one that completes a shortcut; keyPressEvent() shows
// the first kind as held modifiers and never makes it pending.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The modifiers a shortcut can carry. AltGr's group switch is not one: the
// key it chose is already in the key code.
int shortcutModifiers(Qt::KeyboardModifiers modifiers)
{
    return int(modifiers & ~Qt::GroupSwitchModifier);
}

} // namespace

KeySequenceCapture::KeySequenceCapture(ShortcutManager* manager, QWidget* parent) : QWidget(parent), manager_(manager)
{
    setObjectName(QStringLiteral("KeySequenceCapture"));
    // Key presses reach only the focused widget, so this one must be able to take focus by click,
    // by Tab and through setFocus().
    setFocusPolicy(Qt::StrongFocus);
    resize(320, 176);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setProperty("KeySequenceCapture", true);
    verticalLayout->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(8);
    holderLayout->setContentsMargins(4, 4, 4, 4);

    descriptionLabel_ = new QLabel(holder);
    descriptionLabel_->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionLabel_->setProperty("Section", true);
    holderLayout->addWidget(descriptionLabel_);

    auto* shortcutsHolder = new QWidget(holder);
    shortcutsHolder->setProperty("CollapsableSectionHolder", true);
    auto* shortcutsLayout = new QVBoxLayout(shortcutsHolder);
    shortcutsLayout->setSpacing(0);
    shortcutsLayout->setContentsMargins(8, 8, 8, 8);
    auto* label = new QLabel(tr("Press keys on the keyboard to specify a shortcut"), shortcutsHolder);
    label->setProperty("Information", true);
    label->setWordWrap(true);
    shortcutsLayout->addWidget(label);
    shortcutsLayout->addSpacing(4);
    auto* row = new QWidget(shortcutsHolder);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(8);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    shortcutLabel_ = new QLabel(row);
    shortcutLabel_->setObjectName(QStringLiteral("shortcutLabel"));
    shortcutLabel_->setProperty("Field", true);
    addButton_ = new QToolButton(row);
    addButton_->setObjectName(QStringLiteral("addButton"));
    addButton_->setProperty("Link", true);
    addButton_->setText(tr("Add"));
    addButton_->setEnabled(false);
    rowLayout->addWidget(shortcutLabel_, 1);
    rowLayout->addWidget(addButton_);
    shortcutsLayout->addWidget(row);

    warningHolder_ = new QWidget(shortcutsHolder);
    warningHolder_->setObjectName(QStringLiteral("warningHolder"));
    auto* warningLayout = new QVBoxLayout(warningHolder_);
    warningLayout->setSpacing(2);
    warningLayout->setContentsMargins(0, 2, 0, 0);
    auto* warningRow = new QWidget(warningHolder_);
    auto* warningRowLayout = new QHBoxLayout(warningRow);
    warningRowLayout->setSpacing(4);
    warningRowLayout->setContentsMargins(0, 0, 0, 0);
    auto* warningIcon = new QLabel(warningRow);
    warningIcon->setFixedSize(20, 20);
    warningIcon->setPixmap(QPixmap(QStringLiteral("res:warning.png")));
    warningIcon->setScaledContents(true);
    warningLabel_ = new QLabel(warningRow);
    warningLabel_->setObjectName(QStringLiteral("warningLabel"));
    warningLabel_->setWordWrap(true);
    warningLabel_->setProperty("Information", true);
    warningRowLayout->addWidget(warningIcon);
    warningRowLayout->addWidget(warningLabel_, 1);
    warningLayout->addWidget(warningRow);
    auto* line = new QFrame(warningHolder_);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("SubHorizontalDivider", true);
    warningLayout->addWidget(line);
    shortcutsLayout->addWidget(warningHolder_);

    shortcutsLayout->addSpacing(6);
    auto* entryHolder = new QWidget(shortcutsHolder);
    entryHolder->setObjectName(QStringLiteral("shortcutEntryHolder"));
    shortcutEntryLayout_ = new QVBoxLayout(entryHolder);
    shortcutEntryLayout_->setSpacing(4);
    shortcutEntryLayout_->setContentsMargins(0, 0, 0, 0);
    shortcutsLayout->addWidget(entryHolder);
    holderLayout->addWidget(shortcutsHolder);

    auto* buttonHolder = new QWidget(holder);
    auto* buttonLayout = new QHBoxLayout(buttonHolder);
    buttonLayout->setSpacing(8);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    resetButton_ = new LvPushButton(tr("Reset"), buttonHolder);
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    resetButton_->setToolTip(tr("Reset this action to its default shortcuts"));
    cancelButton_ = new LvPushButton(tr("Cancel"), buttonHolder);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    okButton_ = new LvPushButton(tr("OK"), buttonHolder);
    okButton_->setObjectName(QStringLiteral("okButton"));
    for (LvPushButton* button : {resetButton_, cancelButton_, okButton_}) {
        button->setFlat(true);
        // In a dialog, push buttons are auto-default and would compete for Return, which
        // keyPressEvent() handles itself.
        button->setAutoDefault(false);
        // Keys belong to the capture, not to the buttons.
        button->setFocusPolicy(Qt::NoFocus);
    }
    okButton_->setDefault(true);
    // Clicking Add leaves the focus on the capture, so the next shortcut can be typed straight
    // away.
    addButton_->setFocusPolicy(Qt::NoFocus);
    buttonLayout->addWidget(resetButton_);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(cancelButton_);
    buttonLayout->addWidget(okButton_);
    holderLayout->addWidget(buttonHolder);

    // Runs only once the Add button and the warning widgets exist, as it uses them all. With Add
    // still disabled it finds nothing to warn about and hides the warning row.
    updateWarning();
    connect(addButton_, &QToolButton::clicked, this, &KeySequenceCapture::onAddClicked);
    connect(resetButton_, &QPushButton::clicked, this, &KeySequenceCapture::onResetClicked);
    connect(okButton_, &QPushButton::clicked, this, &KeySequenceCapture::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &KeySequenceCapture::rejected);
}

// Loads an action into the editor. The identifier has to be set before the rows are built, because
// otherHolders() uses it to leave this action out of its own conflicts.
void KeySequenceCapture::setAction(const QString& identifier, const QString& description,
                                   const QList<QKeySequence>& shortcuts, const QList<QKeySequence>& defaultShortcuts)
{
    identifier_ = identifier;
    descriptionLabel_->setText(description);
    defaultShortcuts_ = defaultShortcuts;
    clearEntries();
    shortcuts_ = shortcuts;
    rebuildEntries();
    emit sizeChanged();
}

bool KeySequenceCapture::event(QEvent* event)
{
    // Qt offers a press as ShortcutOverride before it looks for a matching shortcut. Accepting it
    // makes Qt send the same press on as a normal key press, so Ctrl+S can be recorded even where
    // a Ctrl+S action exists.
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys of an application shortcut come here instead of firing it.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KeySequenceCapture::keyPressEvent(QKeyEvent* event)
{
    // Accepted up front, even for keys ignored below, so that no press travels on to a parent that
    // might act on it, as a dialog does on Escape.
    event->accept();
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    // The keypad flag is masked out so that Enter on the keypad counts as unmodified. Return and
    // Escape are commands only when bare; Ctrl+Return goes on to be recorded.
    const Qt::KeyboardModifiers plain = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain == Qt::NoModifier) {
        onOkClicked();
        return;
    }
    if (key == Qt::Key_Escape && plain == Qt::NoModifier) {
        emit rejected();
        return;
    }
    if (key == Qt::Key_unknown || key == 0)
        return;
    if (isModifierKey(key)) {
        // A modifier pressed alone starts a new attempt and drops the earlier one: with Ctrl+K
        // pending, pressing Shift empties the pending sequence and disables Add, so OK would then
        // add nothing.
        pendingSequence_ = QKeySequence();
        const int held = shortcutModifiers(event->modifiers() & ~Qt::KeypadModifier);
        shortcutLabel_->setText(held ? QKeySequence(held).toString(QKeySequence::NativeText) : QString());
        addButton_->setEnabled(false);
        updateWarning();
        return;
    }
    int modifiers = shortcutModifiers(event->modifiers());
    // Only a press that yields one character is considered, so Shift+F5, which yields no text,
    // keeps its Shift.
    if ((modifiers & Qt::ShiftModifier) && event->text().size() == 1) {
        // A symbol typed with Shift ("!") is taken as the symbol; a letter
        // keeps its Shift.
        const QString name = QKeySequence(key).toString(QKeySequence::PortableText);
        // A name without case marks a symbol: "!" is the same in lower and upper case and loses
        // Shift, while "a" and "A" differ, so Shift+A stays. Shift+Space stays too, since its name
        // is the word "Space".
        if (name.toLower() == name.toUpper())
            modifiers &= ~int(Qt::ShiftModifier);
    }
    // Key and modifiers are joined into one chord that replaces the previous one, so a recorded
    // sequence never has a second chord.
    setPending(QKeySequence(modifiers | key));
}

// Add must be enabled before updateWarning() is called, because that method ignores the pending
// sequence while the button is disabled.
void KeySequenceCapture::setPending(const QKeySequence& sequence)
{
    pendingSequence_ = sequence;
    shortcutLabel_->setText(sequence.toString(QKeySequence::NativeText));
    addButton_->setEnabled(true);
    updateWarning();
}

// Leaves the warning as it was; callers follow with updateWarning() to take down one that belonged
// to the dropped sequence.
void KeySequenceCapture::clearPending()
{
    pendingSequence_ = QKeySequence();
    shortcutLabel_->clear();
    addButton_->setEnabled(false);
}

// Sorting the identifiers gives a stable order, which matters because updateWarning() names only
// the first holder. Identifiers without an action are skipped, and without a manager the result is
// empty, so no conflict is ever shown.
QStringList KeySequenceCapture::otherHolders(const QKeySequence& sequence) const
{
    QStringList descriptions;
    if (!manager_)
        return descriptions;
    QStringList identifiers = manager_->identifiersForShortcut(sequence);
    identifiers.removeAll(identifier_);
    identifiers.sort();
    for (const QString& identifier : identifiers) {
        if (QAction* action = manager_->actionForIdentifier(identifier))
            descriptions << action->property("description").toString();
    }
    return descriptions;
}

void KeySequenceCapture::updateWarning()
{
    QStringList holders;
    // A sequence already in the list gets no warning here, as its own row carries one. The warning
    // only informs: Add stays enabled.
    if (addButton_->isEnabled() && !shortcuts_.contains(pendingSequence_))
        holders = otherHolders(pendingSequence_);
    if (holders.isEmpty()) {
        warningLabel_->clear();
        warningHolder_->hide();
    } else {
        warningLabel_->setText(tr("Already in use by %1").arg(holders.first()));
        warningHolder_->show();
    }
    emit sizeChanged();
}

void KeySequenceCapture::clearEntries()
{
    clearLayout(shortcutEntryLayout_);
}

// Only appends rows, so clearEntries() must have run first or the old rows would stay beside the
// new ones. All rows are rebuilt because each holds its index and its arrow states: of three rows,
// the first cannot go up and the last cannot go down.
void KeySequenceCapture::rebuildEntries()
{
    for (int i = 0; i < shortcuts_.size(); ++i) {
        auto* entry = new ShortcutEntry(this);
        entry->setEntry(i, shortcuts_.at(i));
        entry->setUpEnabled(i > 0);
        entry->setDownEnabled(i < shortcuts_.size() - 1);
        const QStringList holders = otherHolders(shortcuts_.at(i));
        if (!holders.isEmpty())
            entry->setWarning(tr("In use by %1").arg(holders.join(QStringLiteral(", "))));
        connect(entry, &ShortcutEntry::upClicked, this, &KeySequenceCapture::onUpClicked);
        connect(entry, &ShortcutEntry::downClicked, this, &KeySequenceCapture::onDownClicked);
        connect(entry, &ShortcutEntry::removeClicked, this, &KeySequenceCapture::onRemoveClicked);
        shortcutEntryLayout_->addWidget(entry);
    }
}

void KeySequenceCapture::onAddClicked()
{
    if (pendingSequence_.isEmpty())
        return;
    clearEntries();
    // Removing before prepending keeps the list free of a second copy and promotes a known
    // sequence: adding C to A, B, C gives C, A, B.
    shortcuts_.removeAll(pendingSequence_);
    shortcuts_.prepend(pendingSequence_);
    // Must wait until the sequence has been stored in the list, since it empties pendingSequence_.
    clearPending();
    updateWarning();
    rebuildEntries();
    emit sizeChanged();
}

// Replaces the working list with the defaults given to setAction() and drops the pending sequence,
// so a following OK cannot add it back.
void KeySequenceCapture::onResetClicked()
{
    clearEntries();
    shortcuts_ = defaultShortcuts_;
    clearPending();
    updateWarning();
    rebuildEntries();
    emit sizeChanged();
}

void KeySequenceCapture::onOkClicked()
{
    // A sequence typed but not yet added is taken along: Ctrl+K pending over a list of Ctrl+J is
    // accepted as Ctrl+K, Ctrl+J. It is added before the signal so that a listener reading
    // shortcuts() finds it.
    if (!pendingSequence_.isEmpty())
        onAddClicked();
    emit accepted();
}

void KeySequenceCapture::onUpClicked(int index)
{
    // The first row's button is disabled; a stray request changes nothing.
    if (index <= 0 || index >= shortcuts_.size())
        return;
    clearEntries();
    shortcuts_.move(index, index - 1);
    rebuildEntries();
    emit sizeChanged();
}

void KeySequenceCapture::onDownClicked(int index)
{
    // The last row has nowhere to go: with three entries only 0 and 1 pass. For an empty list the
    // bound is -1, so every index is turned away.
    if (index < 0 || index >= shortcuts_.size() - 1)
        return;
    clearEntries();
    shortcuts_.move(index, index + 1);
    rebuildEntries();
    emit sizeChanged();
}

// Removing the last remaining entry is allowed; OK then reports an empty list.
void KeySequenceCapture::onRemoveClicked(int index)
{
    if (index < 0 || index >= shortcuts_.size())
        return;
    clearEntries();
    shortcuts_.removeAt(index);
    rebuildEntries();
    emit sizeChanged();
}
