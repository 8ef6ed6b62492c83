#pragma once

#include <QString>

// The catalog's name of a stored colour label ("red", "RED" give "Red"): one
// of Red, Yellow, Green, Blue and Purple, else a null text (no label). No
// trimming: a label with blanks around it is no label.
QString normalizedColorLabel(const QString& label);
