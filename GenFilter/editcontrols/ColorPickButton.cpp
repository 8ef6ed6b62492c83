/*
 * Runs one colour pick at a time. GetColor announces that the original is to be shown, installs an
 * event filter on the application and overrides its cursor. The filter then holds back mouse
 * events until a release, Escape or the loss of activation ends the pick. These ends, and the
 * destructor, call endPick before they emit ChangeShowOriginal(false), so filter, flag and cursor
 * are undone together.
 */
#include "ColorPickButton.h"

#include "ColorManager.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

ColorPickButton::ColorPickButton(int level, QWidget* parent)
    : QToolButton(parent)
    , level_(level)
{
}

ColorPickButton::~ColorPickButton()
{
    // The override cursor belongs to the application and would outlast the button.
    if (picking_)
    {
        endPick();
        emit ChangeShowOriginal(false);
    }
}

void ColorPickButton::GetColor()
{
    // A second start would push another override cursor, while endPick takes back only one.
    if (picking_)
        return;
    emit ChangeShowOriginal(true);
    picking_ = true;
    qApp->installEventFilter(this);
    QString const image = level_ < 0   ? QStringLiteral("res:eyedropper_black_16_normal.png")
                          : level_ == 0 ? QStringLiteral("res:eyedropper_gray_16_normal.png")
                                        : QStringLiteral("res:eyedropper_white_16_normal.png");
    QPixmap const pixmap(image);
    QApplication::setOverrideCursor(pixmap.isNull() ? QCursor(Qt::CrossCursor) : QCursor(pixmap, 0, 15));
}

void ColorPickButton::endPick()
{
    qApp->removeEventFilter(this);
    picking_ = false;
    QApplication::restoreOverrideCursor();
}

bool ColorPickButton::eventFilter(QObject* object, QEvent* event)
{
    if (!picking_)
        return QToolButton::eventFilter(object, event);
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // Swallowed, so the widgets under the pointer do not react to the click that picks.
        return true;
    case QEvent::MouseButtonRelease:
    {
        // The filter sees events meant for other objects, whose local positions differ; the global
        // one suits them all.
        QPoint const global = static_cast<QMouseEvent*>(event)->globalPos();
        endPick();
        QWidget* under = QApplication::widgetAt(global);
        // The widget under the pointer is the view's viewport, so the view is its parent. The
        // colour is read before the signal below ends the showing of the original.
        if (auto* view = under ? qobject_cast<QGraphicsView*>(under->parentWidget()) : nullptr)
            emit colorSelected(level_, pickColor(view, view->mapFromGlobal(global)));
        emit ChangeShowOriginal(false);
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        endPick();
        emit ChangeShowOriginal(false);
        return true;
    case QEvent::ApplicationDeactivate:
        endPick();
        emit ChangeShowOriginal(false);
        // Not swallowed: the application still has to learn that it was deactivated.
        return false;
    default:
        return false;
    }
}

QRgb ColorPickButton::pickColor(QGraphicsView* view, QPoint position)
{
    // The grabbed pixel has the colours as sent to the display, hence the transform from the
    // display's profile to ProPhoto. It converts the one pixel in place.
    QImage const grabbed = view->viewport()->grab(QRect(position, QSize(1, 1))).toImage();
    if (grabbed.isNull())
        return qRgb(0, 0, 0);
    QRgb const seen = grabbed.pixel(0, 0);
    unsigned char rgb[3] = {uchar(qRed(seen)), uchar(qGreen(seen)), uchar(qBlue(seen))};
    ColorManager& colours = ColorManager::instance();
    ColorManager::ColorProfilePtr const display = ColorManager::displayProfileForView(view->window()->winId());
    ColorManager::ColorTransformPtr const transform = colours.getColorTransform(
        display, 1, 255, false, colours.standardProfile(ColorManager::kProPhotoRGB), 1, 255, false, 0, true);
    if (transform)
        ColorManager::doTransform(transform, rgb, rgb, 1);
    else
        qWarning() << "ColorPickButton: no display to ProPhoto transform; the picked colour stays as shown";
    return qRgb(rgb[0], rgb[1], rgb[2]);
}
