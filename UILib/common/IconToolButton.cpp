/*
 * Builds a small tool button whose icon is put together from whichever state pictures the
 * resources hold.
 */
#include "IconToolButton.h"

#include <QFile>
#include <QIcon>
#include <QToolButton>
#include <QVariant>

QToolButton* makeIconToolButton(QWidget* parent, const QString& objectName, const QString& icon,
                                const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(22, 22);
    QIcon set;
    const QPair<const char*, QIcon::Mode> modes[] = {
        {"normal", QIcon::Normal}, {"disabled", QIcon::Disabled}, {"active", QIcon::Active}};
    for (const auto& mode : modes) {
        // An icon name of "add" gives ":/res/add-normal.png", then "add-disabled" and "add-active"
        // in the same folder.
        const QString file = QStringLiteral(":/res/%1-%2.png").arg(icon, QLatin1String(mode.first));
        // A mode without a file is left out, and QIcon then derives its picture from one that was
        // added, greying it for the disabled mode.
        if (QFile::exists(file))
            set.addFile(file, QSize(), mode.second, QIcon::Off);
    }
    button->setIcon(set);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setProperty("MenuIndicator", false);
    button->setToolTip(toolTip);
    return button;
}
