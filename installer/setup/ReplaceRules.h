#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Whether an install replaces an item that is already in place, when it is
// not told to replace everything. A bundle (an item that carries a version)
// is replaced by one at least as new; any other item by one not older than
// the installed copy.
namespace ReplaceRules {

// The one number of a dotted version: each part as a decimal number (an
// unreadable part counts 0) written with four digits and joined, so 7.1
// gives 70001 and 2.5 gives 20005. Parts past the fourth are left out (the
// number would overflow); so are parts' digits past the fourth.
quint64 versionNumber(const QString& version);

// Compares two dotted versions part by part, missing parts counting 0:
// 1.0.0 is older than 2.5 (the joined numbers would say the opposite) and
// 7.1 equals 7.1.0. Negative, 0 or positive, as source < = > installed.
int compareVersions(const QString& source, const QString& installed);

// By version: replace when the installed item carries no version; never
// when the new one carries none; else when the new one is at least as new.
bool okToInstallByVersion(const std::optional<QString>& sourceVersion,
                          const std::optional<QString>& installedVersion);

// By time: replace when nothing is in place (a dangling link counts as
// something) or an empty folder, else when the source's modification time
// is not earlier than the installed item's.
bool okToInstallByModificationTime(const QString& source, const QString& installed);

} // namespace ReplaceRules
