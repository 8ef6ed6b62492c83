#pragma once

#include <string>
#include <vector>

// The blocking alert of this platform: a message box with its header as the
// title, the message as its text and one OK button, shown modal until it is
// dismissed. When no application object exists (a start that failed, the
// notice after the program's own has gone) the box runs in an application of
// its own for as long as it shows. It shows nothing, and answers false, off
// the process's main thread, beside an application without widgets, or where
// nobody could see it (no display, Qt's offscreen platform); the caller then
// writes the text out instead. The programs make it the handler of AlertHook.
class SystemAlert
{
public:
    // Texts in UTF-8; true once the user has dismissed the box.
    static bool show(const std::string& header, const std::string& message);
    // A warning box with the text, the informative text below it and the
    // buttons in their order, the first the default, shown under the same
    // rules; the index of the button pressed, -1 when nothing showed. The
    // text is also the window's title, the box having no header of its own.
    static int ask(const std::string& text, const std::string& informative, const std::vector<std::string>& buttons);
};
