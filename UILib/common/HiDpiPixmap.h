#pragma once

#include <QPixmap>
#include <QString>

// An interface picture from the resources at the screen's resolution: the
// "@2x" twin of ":/res/<name>.png" on a screen of ratio above 1, where the
// resources hold one, else the plain picture.
class HiDpiPixmap
{
public:
    static QPixmap load(const QString& name);
};
