/*
 * Lets the user choose one colour parameter through a swatch, a drop-down menu or a pick from the
 * screen, and reports each choice as a colour text with an undo step. Menu entries go through
 * choose(); a colour from the swatch's picker is already in the swatch, so it is only sent on and
 * remembered. Screen picking is a mode: an application-wide event filter and an override cursor go
 * on together and must come off together. The history is shared with the other colour controls, so
 * the menu is rebuilt each time its button is pressed.
 */
#include "ColorControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include "ColorControlSwatch.h"
#include "ColorHistory.h"
#include "ColourHost.h"

namespace amplon {

ColorControl::ColorControl(int key, QString const& label, QString const& toolTip, bool withEyedropper)
    : parameterKey(key), historyActions(ColorHistory::kSize, nullptr),
      eyedropper(withEyedropper && eyedropperAvailable(QGuiApplication::platformName()))
{
    // The history and the host's two colours must be there before buildMenu() runs, which draws
    // its icons from them. The host's colours are read just this once, so rebuilt menus show the
    // same pair.
    history = ColorHistory::acquire();
    white = ParameterColour(QColor(255, 255, 255));
    black = ParameterColour(QColor(0, 0, 0));
    foreground = ColourHost::current().foreground();
    background = ColourHost::current().background();
    setToolTip(toolTip);
    caption = new QLabel(label);
    colourSwatch = new ColorControlSwatch;
    connect(colourSwatch, &ColorControlSwatch::ColorPicked, this, &ColorControl::SwatchColorPicked);
    menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("colorControlButton"));
    QIcon icon(QStringLiteral(":/icons/color_picker_menu_16_normal.png"));
    // An icon whose picture could not be loaded offers no sizes; the arrow then stands in for it.
    if (icon.availableSizes().isEmpty())
        menuButton->setArrowType(Qt::DownArrow);
    else
        menuButton->setIcon(icon);
    buildMenu();
    menuButton->setMenu(controlMenu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton#colorControlButton {padding-left:9px;padding-right:11px;"
                                             "padding-top:3px;padding-bottom:3px;}"));
    // The filter sees the press before the button does, in time to renew the menu that the press
    // opens.
    menuButton->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(caption);
    layout->addWidget(colourSwatch);
    layout->addWidget(menuButton);
    connect(this, &ColorControl::colorSelected, this, &ColorControl::EyeDropperColorSelected);
}

ColorControl::~ColorControl()
{
    // The override cursor belongs to the application and would outlive a control destroyed in the
    // middle of a pick.
    if (isPicking)
    {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    // The menu has no parent and setMenu() takes no ownership, so it is deleted here.
    delete controlMenu;
}

bool ColorControl::eyedropperAvailable(QString const& platformName)
{
    // The prefix also covers variants such as "wayland-egl"; "xcb" passes.
    return !platformName.startsWith(QLatin1String("wayland"));
}

QRgb ColorControl::screenColorAt(QPoint const& global)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        return qRgb(0, 0, 0);
    // One pixel per move, not the whole screen.
    QPoint const at = global - screen->geometry().topLeft();
    // The grab counts from the screen's own corner: global x 2000 on a screen that starts at 1920
    // is read at 80.
    QImage const pixel = screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
    if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1)
        return qRgb(0, 0, 0);
    // Alpha is forced to opaque whatever the grab holds: 0x00336699 becomes 0xFF336699.
    return 0xFF000000u | (pixel.pixel(0, 0) & 0x00FFFFFFu);
}

QPixmap ColorControl::colorIcon(QColor const& colour)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::black);
    QPainter painter(&icon);
    // A black edge, then a white ring, each one pixel wide, leave 12 x 12 pixels of colour; the
    // ring keeps dark colours apart from the edge.
    painter.fillRect(icon.rect().adjusted(1, 1, -1, -1), Qt::white);
    painter.fillRect(icon.rect().adjusted(2, 2, -2, -2), colour);
    return icon;
}

void ColorControl::buildMenu()
{
    QMenu* menu = new QMenu;
    if (eyedropper)
        menu->addAction(QIcon(QStringLiteral(":/icons/eyedropper_16_normal.png")), tr("Eyedropper"), this,
                        &ColorControl::EyedropperSelected);
    menu->addSeparator();
    menu->addAction(colorIcon(foreground.toQColor()), tr("Foreground Color"), this, &ColorControl::ForegroundSelected);
    menu->addAction(colorIcon(background.toQColor()), tr("Background Color"), this, &ColorControl::BackgroundSelected);
    menu->addSeparator();
    menu->addAction(colorIcon(Qt::black), tr("Black"), this, &ColorControl::BlackSelected);
    menu->addAction(colorIcon(Qt::white), tr("White"), this, &ColorControl::WhiteSelected);
    menu->addSeparator();
    for (int i = 0; i < ColorHistory::kSize; ++i)
    {
        QAction* action = menu->addAction(colorIcon(history->at(i).toQColor()), tr("History %1").arg(i), this,
                                          &ColorControl::ColorHistorySelected);
        // The action carries its place in the history, which ColorHistorySelected() reads back.
        action->setData(i);
        historyActions[i] = action;
    }
    // The old menu goes only after historyActions points into the new one, so no pointer to a
    // deleted action stays behind. The button loses its menu here, and callers must follow with
    // setMenu().
    delete controlMenu;
    controlMenu = menu;
}

ParameterColour ColorControl::color() const
{
    return colourSwatch->color();
}

void ColorControl::SetValueWithKey(int in_key, QVariant val)
{
    // Values for other parameters are ignored. A match changes the swatch alone, without
    // ValueChanged or an undo step, so a value set from outside is not sent back.
    if (in_key != parameterKey)
        return;
    colourSwatch->setColor(ParameterColour::fromText(val.toString()));
}

void ColorControl::choose(ParameterColour const& colour)
{
    // The swatch changes first, so a slot on ValueChanged that asks for color() gets the new
    // colour. Nothing is added to the history here.
    colourSwatch->setColor(colour);
    emit ValueChanged(parameterKey, colour.text());
    emit AddUndoStep();
}

void ColorControl::SwatchColorPicked(ParameterColour const& c)
{
    emit ValueChanged(parameterKey, c.text());
    emit AddUndoStep();
    addToHistory(c);
}

void ColorControl::EyedropperSelected()
{
    isPicking = true;
    qApp->installEventFilter(this);
    QPixmap const cursor(QStringLiteral(":/icons/eyedropper_16_normal.png"));
    // The hot spot (0, 15) is the lower left corner of a picture 16 pixels high.
    QApplication::setOverrideCursor(cursor.isNull() ? QCursor(Qt::CrossCursor) : QCursor(cursor, 0, 15));
}

void ColorControl::ForegroundSelected()
{
    choose(foreground);
}

void ColorControl::BackgroundSelected()
{
    choose(background);
}

void ColorControl::WhiteSelected()
{
    choose(white);
}

void ColorControl::BlackSelected()
{
    choose(black);
}

void ColorControl::ColorHistorySelected()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The colour is looked up at the moment of choice, by place, not taken from the icon.
    choose(history->at(action->data().toInt()));
}

void ColorControl::EyeDropperColorSelected(QRgb rgb)
{
    choose(ParameterColour(QColor(qRed(rgb), qGreen(rgb), qBlue(rgb))));
}

void ColorControl::addToHistory(ParameterColour const& colour)
{
    history->addColor(colour);
    // Only this control's icons are redrawn; the others catch up when their own button is pressed.
    for (int i = 0; i < ColorHistory::kSize; ++i)
        if (historyActions[i])
            historyActions[i]->setIcon(colorIcon(history->at(i).toQColor()));
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<QToolButton*>(watched) && event->type() == QEvent::MouseButtonPress)
    {
        // The menu shows the history as it is now.
        buildMenu();
        menuButton->setMenu(controlMenu);
        // The press goes on to the button, which opens the menu just built.
        return false;
    }
    if (!isPicking)
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
        // Swallowed, so that the click that picks a colour does not also work the widget under the
        // pointer.
        return true;
    case QEvent::MouseMove:
        // A preview: the swatch follows the pointer, but no value goes out until the release.
        colourSwatch->setColor(ParameterColour(QColor(screenColorAt(static_cast<QMouseEvent*>(event)->globalPos()))));
        return true;
    case QEvent::MouseButtonRelease:
    {
        qApp->removeEventFilter(this);
        // Picking ends before the colour is sent, so slots on colorSelected find picking() false.
        // The control's own slot passes the colour to choose().
        isPicking = false;
        QRgb const rgb = screenColorAt(static_cast<QMouseEvent*>(event)->globalPos());
        emit colorSelected(rgb);
        addToHistory(ParameterColour(QColor(rgb)));
        QApplication::restoreOverrideCursor();
        return true;
    }
    default:
        return false;
    }
}

} // namespace amplon
