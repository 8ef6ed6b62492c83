#pragma once

#include "EditWindowOverModel.h"

#include <QTest>

// The editing window over an item model, assembled and shown at a desktop's
// size; false when it never came on screen.
inline bool showAttachedWindow(FilterWindow& window, SimpleMediaItemsModel& model, Undoer& undoer)
{
    attachWindow(window, model, undoer);
    window.Init();
    window.resize(1400, 900);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}
