#pragma once

#include <QString>
#include <QStringList>

// Reveals the files in the desktop's file manager and records the usage
// event; nothing for an empty list.
void showInShell(const QStringList& paths);

// The translated text of the reveal command.
QString showInShellText();
