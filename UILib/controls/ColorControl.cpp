/*
 * Lets the user set one colour parameter from a swatch, a menu of fixed and recent colours, or an
 * eyedropper that reads the screen. Menu choices and eyedropper picks end in apply(), which
 * updates the swatch and reports the value and an undo step; a colour picked on the swatch itself
 * is reported directly. Swatch and eyedropper picks also enter a history shared by all live
 * controls. While the eyedropper runs, the control filters the whole application's events, and
 * endPicking() has to undo that on every way out.
 */
#include "ColorControl.h"

#include "HiDpiPixmap.h"

#include "ColorControlSwatch.h"
#include "ColorHistory.h"
#include "EditWindowServices.h"
#include "LogToConsole.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace {

// One history for all live controls; reloaded after the last one goes.
std::weak_ptr<ColorHistory>& sharedHistory()
{
    // A weak pointer, so the history lives only as long as some control holds it.
    static std::weak_ptr<ColorHistory> history;
    return history;
}

QPixmap eyedropperPixmap()
{
    return loadHiDpiPixmap(QStringLiteral(":/res/eyedropper_gray_16_normal.png"));
}

} // namespace

ColorControl::ColorControl(int key, const QString& label, const QString& toolTip, bool eyedropperEnabled)
    : key_(key), historyActions_(ColorHistory::kSize, nullptr), eyedropperEnabled_(eyedropperEnabled)
{
    // Registered by name so that signals carrying these types can also go through queued
    // connections.
    qRegisterMetaType<QRgb>("QRgb");
    qRegisterMetaType<BFColor>("BFColor");
    // The first live control creates the history and the later ones join it.
    history_ = sharedHistory().lock();
    if (!history_) {
        history_ = std::make_shared<ColorHistory>();
        sharedHistory() = history_;
    }
    white_.setRGB(255, 255, 255);
    black_.setRGB(0, 0, 0);
    if (EditWindowServices* window = EditWindowServices::installed()) {
        foreground_ = window->foregroundColor();
        background_ = window->backgroundColor();
    } else {
        // Without an installed edit window the pair is black on white.
        foreground_ = black_;
        background_ = white_;
    }
    setToolTip(toolTip);
    label_ = new QLabel(label);
    swatch_ = new ColorControlSwatch;
    connect(swatch_, &ColorControlSwatch::ColorPicked, this, &ColorControl::SwatchColorPicked);
    menuButton_ = new QToolButton;
    menuButton_->setObjectName(QStringLiteral("colorControlButton"));
    menuButton_->setIcon(QIcon(QStringLiteral(":/res/manage_preset.png")));
    // buildMenu() reads the history and the foreground and background colours, so those must be
    // set by now.
    menuButton_->setMenu(buildMenu());
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    layout->addWidget(swatch_);
    layout->addWidget(menuButton_);
    // The eyedropper only emits colorSelected; this connection is what leads its colour to
    // apply().
    connect(this, &ColorControl::colorSelected, this, &ColorControl::EyeDropperColorSelected);
}

ColorControl::~ColorControl()
{
    // Left running, a pick would keep its override cursor on the application after the control is
    // gone.
    if (eyedropperActive_)
        endPicking();
    // The menu has no parent and setMenu() does not take ownership, so it is freed here.
    delete menu_;
}

QPixmap ColorControl::colorIcon(const QColor& colour)
{
    QPixmap icon(16, 16);
    // Three nested fills: a black edge and a white ring, one pixel each, leave 12 by 12 pixels of
    // colour. The rings keep the icon visible on light and dark menus alike.
    icon.fill(Qt::black);
    QPainter painter(&icon);
    painter.fillRect(QRect(0, 0, 16, 16).adjusted(1, 1, -1, -1), Qt::white);
    painter.fillRect(QRect(0, 0, 16, 16).adjusted(2, 2, -2, -2), colour);
    return icon;
}

QMenu* ColorControl::buildMenu()
{
    // Deferred, because the old menu is still attached to the button until the caller sets the new
    // one.
    if (menu_)
        menu_->deleteLater();
    menu_ = new QMenu;
    // Asked at each build, so the entry can be missing from a later menu once the screen has
    // proved unreadable.
    if (eyedropperEnabled_ && screenReadable())
        menu_->addAction(QIcon(eyedropperPixmap()), tr("Eyedropper"), this, &ColorControl::EyedropperSelected);
    menu_->addSeparator();
    menu_->addAction(QIcon(colorIcon(foreground_.toQColor())), tr("Foreground Color"), this,
                     &ColorControl::ForegroundSelected);
    menu_->addAction(QIcon(colorIcon(background_.toQColor())), tr("Background Color"), this,
                     &ColorControl::BackgroundSelected);
    menu_->addSeparator();
    menu_->addAction(QIcon(colorIcon(QColor(0, 0, 0))), tr("Black"), this, &ColorControl::BlackSelected);
    menu_->addAction(QIcon(colorIcon(QColor(255, 255, 255))), tr("White"), this, &ColorControl::WhiteSelected);
    menu_->addSeparator();
    for (int i = 0; i < ColorHistory::kSize; ++i) {
        QAction* action = menu_->addAction(QIcon(colorIcon(history_->at(i).toQColor())), tr("History %1").arg(i),
                                           this, &ColorControl::ColorHistorySelected);
        // The action carries its history index rather than a colour, so the slot looks the colour
        // up at the moment of the click.
        action->setData(i);
        // Replaces the pointers to the old menu's actions, which are about to be deleted;
        // recordPickedColor() relies on these.
        historyActions_[i] = action;
    }
    return menu_;
}

void ColorControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    BFColor colour;
    colour.fromString(value.toString());
    // Only shown: a pushed value emits nothing and stays out of the history.
    swatch_->setColor(colour);
}

void ColorControl::apply(const BFColor& colour)
{
    // The swatch changes before the signals, so a listener already finds the new colour there. The
    // undo step follows the value it belongs to. The history is not touched here.
    swatch_->setColor(colour);
    emit valueChanged(colour);
    emit ValueChanged(key_, QVariant(colour.toString()));
    emit AddUndoStep(QVariant(QString()));
}

void ColorControl::ForegroundSelected()
{
    apply(foreground_);
}

void ColorControl::BackgroundSelected()
{
    apply(background_);
}

void ColorControl::WhiteSelected()
{
    apply(white_);
}

void ColorControl::BlackSelected()
{
    apply(black_);
}

void ColorControl::ColorHistorySelected()
{
    // sender() is set only while a signal is being delivered; on a direct call this does nothing.
    if (auto* action = qobject_cast<QAction*>(sender()))
        apply(history_->at(action->data().toInt()));
}

void ColorControl::EyeDropperColorSelected(QRgb color)
{
    BFColor colour;
    colour.setRGB(qRed(color), qGreen(color), qBlue(color));
    apply(colour);
}

void ColorControl::SwatchColorPicked(BFColor c)
{
    // The colour comes from the swatch, so unlike apply() this does not set it again.
    emit valueChanged(c);
    emit ValueChanged(key_, QVariant(c.toString()));
    emit AddUndoStep(QVariant(QString()));
    recordPickedColor(c);
}

void ColorControl::recordPickedColor(const BFColor& colour)
{
    history_->add(colour);
    // Redraws all the icons of this control's menu. Other controls share the history but keep
    // their old icons until a press on their button rebuilds the menu.
    for (int i = 0; i < ColorHistory::kSize; ++i)
        if (historyActions_.at(i))
            historyActions_.at(i)->setIcon(QIcon(colorIcon(history_->at(i).toQColor())));
}

void ColorControl::EyedropperSelected()
{
    // A second start would push another override cursor and overwrite beforePick_ with a mere
    // preview.
    if (eyedropperActive_)
        return;
    eyedropperActive_ = true;
    beforePick_ = swatch_->color();
    qApp->installEventFilter(this);
    // The hot spot is at the left edge, 15 pixels down, instead of the picture's centre, which
    // QCursor takes by default.
    QApplication::setOverrideCursor(QCursor(eyedropperPixmap(), 0, 15));
}

void ColorControl::endPicking()
{
    // Call this only while a pick runs: it does not check, and one restore too many would remove
    // an override cursor set by someone else.
    qApp->removeEventFilter(this);
    eyedropperActive_ = false;
    QApplication::restoreOverrideCursor();
}

void ColorControl::cancelPicking()
{
    if (!eyedropperActive_)
        return;
    endPicking();
    // Moving the pointer changed only the swatch, so putting its colour back undoes the whole pick
    // and needs no signal.
    swatch_->setColor(beforePick_);
}

namespace {

std::function<bool()>& screenProbe()
{
    static std::function<bool()> probe;
    return probe;
}

} // namespace

void ColorControl::setScreenProbe(std::function<bool()> probe)
{
    // An empty function brings back the control's own check.
    screenProbe() = std::move(probe);
}

bool ColorControl::screenReadable()
{
    // A probe takes precedence and is asked every time; its answer is not kept.
    if (screenProbe())
        return screenProbe()();
    // Asked inside one of the program's own windows, which every platform
    // that can read the screen at all can read. Until a window shows, the
    // eyedropper is offered; a pick that then reads nothing picks nothing.
    static int decided = -1;
    // -1 means not yet decided, 0 unreadable and 1 readable. Once decided, the answer holds for
    // the rest of the run, so the warning below is logged at most once.
    if (decided >= 0)
        return decided == 1;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // A window that is not exposed or has no area has no pixel on the screen to test.
        if (!window->isExposed() || window->geometry().isEmpty())
            continue;
        const QPoint centre = window->geometry().center();
        decided = screenColorAt(centre.x(), centre.y()).has_value() ? 1 : 0;
        if (decided == 0)
            LogToConsole(QStringLiteral("[Warning] - ColorControl: the screen cannot be read here; the colour "
                                        "controls offer no eyedropper"));
        return decided == 1;
    }
    return true;
}

std::optional<QRgb> ColorControl::screenColorAt(int x, int y)
{
    const QPoint at(x, y);
    // Null when the point lies on no screen, such as in a gap between monitors of different sizes.
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        return std::nullopt;
    // The grab counts from the screen's own corner: on a screen that starts at 1920,0 the global
    // point 2000,50 becomes 80,50.
    const QPoint local = at - screen->geometry().topLeft();
    const QPixmap grabbed = screen->grabWindow(0, local.x(), local.y(), 1, 1);
    if (grabbed.isNull())
        return std::nullopt;
    // On a scaled display the grab of one logical pixel can hold several device pixels; only the
    // first is read.
    const QImage image = grabbed.toImage();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // Forces full opacity whatever alpha the grab delivers, so 0x00123456 becomes 0xFF123456.
    return image.pixel(0, 0) | 0xFF000000u;
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event)
{
    // The own menu button's press builds the menu afresh. While the
    // eyedropper runs this is the application's filter: a press on any
    // other button is a pick and swallowed below.
    if (watched == menuButton_ && event->type() == QEvent::MouseButtonPress) {
        // Done before the button handles the press, so the menu that pops up has the current
        // history. Returning false lets the press go on to open it.
        menuButton_->setMenu(buildMenu());
        return false;
    }
    if (!eyedropperActive_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Swallowed, so that nothing under the pointer reacts to the click that picks.
        return true;
    case QEvent::MouseMove: {
        // The cursor's global position is used, as the event may be addressed to any window or
        // widget.
        const QPoint at = QCursor::pos();
        if (const std::optional<QRgb> colour = screenColorAt(at.x(), at.y())) {
            BFColor preview;
            preview.setRGB(qRed(*colour), qGreen(*colour), qBlue(*colour));
            // A preview only: no signal is sent, and where the screen cannot be read the last
            // preview stays.
            swatch_->setColor(preview);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QPoint at = QCursor::pos();
        const std::optional<QRgb> colour = screenColorAt(at.x(), at.y());
        if (!colour) {
            // A screen that cannot be read (a Wayland session, say) gives no
            // colour at all: nothing is applied or remembered.
            cancelPicking();
            LogToConsole(QStringLiteral("[Warning] - ColorControl: the screen could not be read at %1,%2; no colour "
                                        "picked")
                             .arg(at.x())
                             .arg(at.y()));
            if (EditWindowServices* window = EditWindowServices::installed())
                window->showUIActionNotification(tr("The screen colour could not be read"), 2000);
            return true;
        }
        // The filter and cursor go before the signal, so that whatever the new value sets off runs
        // with normal input.
        endPicking();
        emit colorSelected(*colour);
        BFColor picked;
        picked.setRGB(qRed(*colour), qGreen(*colour), qBlue(*colour));
        // apply(), reached through the signal above, records nothing, so the history entry is made
        // here.
        recordPickedColor(picked);
        return true;
    }
    case QEvent::KeyPress:
        // Other keys pass through and keep working during a pick.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        cancelPicking();
        return true;
    case QEvent::ApplicationDeactivate:
        // Outside the application the release would not arrive, so the pick is given up; the event
        // still goes on to its receiver.
        cancelPicking();
        return false;
    default:
        return false;
    }
}
