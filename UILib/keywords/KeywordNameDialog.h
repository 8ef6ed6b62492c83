#pragma once

#include <QString>

class QWidget;

// The small frameless box that asks for a keyword or set name, centred
// above the pointer and kept inside the screen.
class KeywordNameDialog
{
public:
    // The typed text as it stands; a null string when cancelled.
    static QString ask(QWidget* parent, const QString& label, const QString& text = QString());
};
