#pragma once

#include <QString>

// The name a damaged or replaced file is kept under beside itself:
// "<base> backup <yyyy-MM-dd HHmmss>.<suffix>", with a number added when
// that name is taken. The catalog and the settings files keep theirs alike.
namespace BackupName {

QString beside(const QString& path);

} // namespace BackupName
