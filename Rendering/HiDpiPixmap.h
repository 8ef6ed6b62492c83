#pragma once

#include <QPixmap>
#include <QString>

// Loads an interface picture. On a screen whose device pixel ratio is above
// 1, a double-resolution twin beside the file ("name@2x.png" for
// "name.png") is loaded instead when it exists, with device pixel ratio 2.
// File paths and resource paths alike. The ratio is that of the screen that
// shows the main window, as the application last set it; until it does, the
// application's highest.
QPixmap loadHiDpiPixmap(const QString& path);
// The application keeps the ratio of its main window's screen here.
void setHiDpiPixmapRatio(qreal devicePixelRatio);
// The same for a given device pixel ratio.
QPixmap loadHiDpiPixmap(const QString& path, qreal devicePixelRatio);
// The twin's path: the folder, the text before the first dot of the file
// name, "@2x", and the suffix after the last dot. Empty when the base name
// already ends with "@2x".
QString hiDpiTwinPath(const QString& path);
