#pragma once

#include <QString>

// A name the user made (a preset, collection, keyword, layer, workspace,
// brush, ...) as the text of a menu entry or action: each ampersand doubled,
// so that Qt shows "Black & White" and takes no letter of it for an
// accelerator. Texts of the program's own with accelerators stay as they are.
namespace MenuText {

QString literal(const QString& name);

} // namespace MenuText
