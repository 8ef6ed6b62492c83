/*
 * Provides a frameless palette window that can be dragged by its body, closes by hiding and
 * remembers its place. The constructor builds the frame of grip, content area and close button,
 * and setWidget fills the area. The mouse handlers share dragOffset, where a null point means no
 * drag. Hiding stores the geometry under the object name and showing reads it back, so a subclass
 * with its own name, set before the first show, keeps its own place.
 */
#include "FloatingTool.h"

#include "NativeSettings.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

FloatingTool::FloatingTool(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FloatingTool"));
    // macOS otherwise hides tool windows while the application is inactive.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* panel = new QWidget(this);
    panel->setProperty("FloatingTool", true);
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(0);
    auto* grip = new QLabel(panel);
    grip->setObjectName(QStringLiteral("grip"));
    grip->setPixmap(QPixmap(QStringLiteral("res:resizer-horizontal.png")));
    grip->setFixedHeight(28);
    grip->setToolTip(tr("Drag to move"));
    row->addWidget(grip);
    row->addSpacing(16);
    auto* area = new QWidget(panel);
    contentLayout = new QVBoxLayout(area);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    row->addWidget(area);
    row->addSpacing(8);
    auto* collapse = new QToolButton(panel);
    collapse->setObjectName(QStringLiteral("collapseButton"));
    QIcon collapseIcon;
    collapseIcon.addFile(QStringLiteral("res:collapse-all-normal.png"), QSize(), QIcon::Normal);
    collapseIcon.addFile(QStringLiteral("res:collapse-all-active.png"), QSize(), QIcon::Active);
    collapse->setIcon(collapseIcon);
    collapse->setIconSize(QSize(20, 20));
    collapse->setToolTip(tr("Close"));
    collapse->setFixedSize(28, 28);
    connect(collapse, &QToolButton::clicked, this, &QWidget::hide);
    row->addWidget(collapse);
    resize(sizeHint());
}

// The layout reparents the widget into this window, which then owns it. The window is resized
// afterwards because its size follows the content. A second call adds below the first widget.
void FloatingTool::setWidget(QWidget* widget)
{
    content = widget;
    contentLayout->addWidget(widget);
    resize(sizeHint());
}

void FloatingTool::mousePressEvent(QMouseEvent* event)
{
    raise();
    if (event->button() != Qt::LeftButton)
        return;
    // Wayland places windows itself: the compositor moves this one.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle()
        && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    // Remembers where in the window it was gripped: a press at (110, 205) on a window at (100,
    // 200) gives (10, 5). If the compositor took over the move, this stays null and mouseMoveEvent
    // does nothing.
    dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void FloatingTool::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !dragOffset.isNull()) {
        // With the offset (10, 5), a pointer at (150, 225) puts the window at (140, 220), so the
        // gripped spot stays under the pointer.
        move(event->globalPos() - dragOffset);
        event->accept();
    }
}

void FloatingTool::mouseReleaseEvent(QMouseEvent*)
{
    dragOffset = QPoint();
}

void FloatingTool::showEvent(QShowEvent* event)
{
    QSettings settings;
    settings.beginGroup(objectName());
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // Must follow restoreGeometry: the stored place is kept, but the size comes from the present
    // content.
    resize(sizeHint());
    // A palette left on a screen that is gone comes back onto one there is.
    bool seen = false;
    // Any overlap with a screen's available area counts as seen, so a palette partly off the edge
    // stays where it was left.
    for (QScreen* screen : QGuiApplication::screens())
        seen = seen || screen->availableGeometry().intersects(frameGeometry());
    if (!seen)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    emit opened();
}

void FloatingTool::hideEvent(QHideEvent* event)
{
    NativeSettings settings;
    // Group and key must match those in showEvent, or the place is not found again.
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    QDialog::hideEvent(event);
    emit closed();
}
