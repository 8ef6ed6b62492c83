#include "CenterPickButton.h"

#include <QApplication>
#include <QKeyEvent>

CenterPickButton::CenterPickButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    showIcons(false);
    connect(this, &QToolButton::clicked, this, [this] { setPicking(!picking_); });
}

CenterPickButton::~CenterPickButton()
{
    setPicking(false);
}

void CenterPickButton::showIcons(bool picking)
{
    QIcon icon;
    if (picking) {
        icon.addFile(QStringLiteral(":/res/vignette-reset.png"));
    } else {
        icon.addFile(QStringLiteral(":/res/vignette-center.png"), QSize(), QIcon::Normal);
        icon.addFile(QStringLiteral(":/res/vignette-hover.png"), QSize(), QIcon::Active);
        icon.addFile(QStringLiteral(":/res/vignette-disabled.png"), QSize(), QIcon::Disabled);
    }
    setIcon(icon);
}

void CenterPickButton::setPicking(bool picking)
{
    if (picking == picking_)
        return;
    picking_ = picking;
    showIcons(picking);
    if (picking) {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/res/vignette-placement.png"))));
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    emit pickingChanged(picking);
}

bool CenterPickButton::eventFilter(QObject* watched, QEvent* event)
{
    if (picking_) {
        const bool escape = event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (escape || event->type() == QEvent::ApplicationDeactivate) {
            setPicking(false);
            emit ChangeShowOriginal(false);
            return escape;
        }
    }
    return QToolButton::eventFilter(watched, event);
}
