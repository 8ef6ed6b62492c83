#pragma once

#include <QString>
#include <QStringList>

// Path-aware natural comparison: runs of digits compare by value (or digit by
// digit when a run has a leading zero), '/' sorts before every other
// character, letter case is ignored in the insensitive mode. Only the sign of
// the result is meaningful. Allocation-free; safe on any thread.
int bf_pathicmp(const QString& a, const QString& b, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// Short display form of a folder: the longest standard folder (Desktop,
// Pictures, Home, Documents, Download) the path lies in is replaced by its
// last name, a volume mount prefix is dropped, and with `arrows` the
// separators become " \u25B9 ". User-interface thread only (the standard
// folders are gathered once, on first use).
QString folderDisplayPath(const QString& path, bool arrows);

// The same against an explicit list of standard folders, longest first.
QString folderDisplayPath(const QString& path, bool arrows, const QStringList& standardFolders);

// The standard folders used by folderDisplayPath, absolute, longest first.
QStringList folderDisplayStandardFolders();

// Unicode canonical composition (NFC) by the running Qt's Unicode tables.
QString toNfc(const QString& s);

// The words of a search text: lower-cased, split at white space, '#' and '*',
// empty words dropped.
QStringList splitSearchWords(const QString& text);
