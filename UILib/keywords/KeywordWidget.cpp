/*
 * Turns mouse clicks and drags on a keyword label into requests to the chip's owner, without
 * changing the checked or selected state in response. That state is held in dynamic properties, so
 * each setter that changes it ends in restyle(). Both size hints are cached, so a change of text
 * or mode has to go through forgetSizeHints(). The mode decides which base class clicks are
 * connected and whether the remove button exists.
 */
#include "KeywordWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace {

// One icon for every chip of the process.
const QIcon& removeIcon()
{
    // Built on the first call, when a chip first gets a remove button, rather than during static
    // initialization, when there is no application object yet.
    static const QIcon icon = [] {
        // Lighter under the pointer.
        QIcon icon(QStringLiteral("res:clear.png"));
        icon.addFile(QStringLiteral("res:clear-active.png"), QSize(), QIcon::Active);
        return icon;
    }();
    return icon;
}

} // namespace

KeywordWidget::KeywordWidget(QWidget* parent)
    : ClickableWidget(parent)
    , label_(new QLabel(this))
{
    // Dynamic properties the style sheet selects on; "selected" reads false
    // until first set.
    setProperty("KeywordWidget", true);
    setProperty("checked", false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label_);
    connect(this, &ClickableWidget::clicked, this, &KeywordWidget::onClicked);
}

void KeywordWidget::setCheckable(bool checkable)
{
    // Entering select mode twice would connect the two signals twice and leave a second button in
    // the layout, so an unchanged mode must stop here.
    if (checkable == checkable_)
        return;
    checkable_ = checkable;
    if (checkable) {
        // Deleting the button also takes it out of the layout. The pointer has to be cleared
        // because updateRemoveToolTip() tests it.
        delete remove_;
        remove_ = nullptr;
        disconnect(this, &ClickableWidget::toggleClicked, this, &KeywordWidget::onToggleClicked);
        disconnect(this, &ClickableWidget::extendClicked, this, &KeywordWidget::onExtendClicked);
    } else {
        connect(this, &ClickableWidget::toggleClicked, this, &KeywordWidget::onToggleClicked);
        connect(this, &ClickableWidget::extendClicked, this, &KeywordWidget::onExtendClicked);
        remove_ = new QToolButton(this);
        remove_->setObjectName(QStringLiteral("removeButton"));
        remove_->setIcon(removeIcon());
        remove_->setIconSize(QSize(17, 17));
        remove_->setAutoRaise(true);
        remove_->setFixedSize(19, 19);
        remove_->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(remove_);
        connect(remove_, &QToolButton::clicked, this, &KeywordWidget::removeKeywordRequested);
        updateRemoveToolTip();
    }
    forgetSizeHints();
    restyle();
}

// A negative size marks a hint as not computed. updateGeometry() makes the parent layout ask
// again, and that call refills the cache.
void KeywordWidget::forgetSizeHints()
{
    sizeHint_ = QSize(-1, -1);
    minimumSizeHint_ = QSize(-1, -1);
    updateGeometry();
}

QSize KeywordWidget::sizeHint() const
{
    if (sizeHint_.width() < 0 || sizeHint_.height() < 0) {
        // Measured with the style sheet's font, not the default one.
        ensurePolished();
        label_->ensurePolished();
        sizeHint_ = QWidget::sizeHint();
    }
    return sizeHint_;
}

QSize KeywordWidget::minimumSizeHint() const
{
    if (minimumSizeHint_.width() < 0 || minimumSizeHint_.height() < 0) {
        ensurePolished();
        label_->ensurePolished();
        minimumSizeHint_ = QWidget::minimumSizeHint();
    }
    return minimumSizeHint_;
}

void KeywordWidget::setSingleImage(bool singleImage)
{
    // The flag may be set in check mode, when there is no button: setCheckable(false) applies it
    // to the one it creates.
    if (singleImage == singleImage_)
        return;
    singleImage_ = singleImage;
    updateRemoveToolTip();
}

void KeywordWidget::setCollection(bool collection)
{
    if (collection == collection_)
        return;
    collection_ = collection;
    updateRemoveToolTip();
}

void KeywordWidget::updateRemoveToolTip()
{
    if (!remove_)
        return;
    if (singleImage_)
        remove_->setToolTip(collection_ ? tr("Remove image from this collection") : tr("Remove this keyword"));
    else
        remove_->setToolTip(collection_ ? tr("Remove selected images from this collection")
                                        : tr("Remove this keyword from the selected images"));
}

void KeywordWidget::setKeyword(const VirtualPath& keyword)
{
    keyword_ = keyword;
    // A path that stands for nothing (no scheme, no levels, an empty search) shows nothing.
    const QStringList levels = keyword.isEmpty() ? QStringList() : keyword.fragments();
    // For Animals > Birds the label reads "Birds" and the tool tip shows the whole path. With no
    // levels the index is -1, for which value() returns an empty string.
    label_->setText(levels.value(levels.size() - 1));
    setToolTip(levels.join(QStringLiteral(" > ")));
    forgetSizeHints();
}

QString KeywordWidget::text() const
{
    return label_->text();
}


void KeywordWidget::setChecked(bool checked)
{
    if (isChecked() == checked)
        return;
    setProperty("checked", checked);
    restyle();
}

void KeywordWidget::setSelected(bool selected)
{
    if (isSelected() == selected)
        return;
    setProperty("selected", selected);
    restyle();
}

// Qt does not re-evaluate property selectors when a dynamic property changes, so the widget has to
// be unpolished and polished again.
void KeywordWidget::restyle()
{
    // The style sheet's rules read the properties.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void KeywordWidget::mousePressEvent(QMouseEvent* event)
{
    ClickableWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pressPos_ = event->pos();
}

void KeywordWidget::mouseMoveEvent(QMouseEvent* event)
{
    ClickableWidget::mouseMoveEvent(event);
    // Move events report held buttons in buttons(), not button(). With a drag distance of 10, a
    // press at (5, 5) and a move to (11, 9) give 6 + 4 = 10, which is enough for a drag.
    if (!(event->buttons() & Qt::LeftButton) || pressPos_.isNull())
        return;
    // A modifier makes the press a selection click, never a drag. The owner
    // starts a modal drag on the first request, which takes the mouse.
    if ((event->pos() - pressPos_).manhattanLength() >= QApplication::startDragDistance()
        && event->modifiers() == Qt::NoModifier)
        emit dragRequested();
}

void KeywordWidget::mouseReleaseEvent(QMouseEvent* event)
{
    ClickableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        pressPos_ = QPoint();
}

// In select mode a plain click on a chip that is already selected emits nothing.
void KeywordWidget::onClicked()
{
    // The owner changes the state after acting; the chip only asks.
    if (checkable_)
        emit isChecked() ? removeKeywordRequested() : addKeywordRequested();
    else if (!isSelected())
        emit selectRequested();
}

void KeywordWidget::onToggleClicked()
{
    if (!checkable_)
        emit toggleSelectRequested();
}

void KeywordWidget::onExtendClicked()
{
    if (!checkable_)
        emit extendSelectRequested();
}
