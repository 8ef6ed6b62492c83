#pragma once

#include <QByteArray>
#include <QString>

// A menu entry as installed below a prefix: its Exec and TryExec lines name
// the program by its absolute path there, quoted as the desktop entry
// specification wants, so the entry starts that copy whatever PATH holds.
QByteArray desktopEntryForPrefix(const QByteArray& entry, const QString& binFolder);
