#pragma once

#include <QString>

class QWidget;

// Where exported files go. Only the destination folder is held so far.
class DestinationSettings
{
public:
    DestinationSettings() = default;

    QString folder;

    // True when the destination folder exists and is writable; otherwise shows
    // a message titled "Destination" on parent (when one is given) and returns
    // false. The text and flag are kept for the completion checks.
    bool validate(const QString& context, bool flag, QWidget* parent) const;
};
