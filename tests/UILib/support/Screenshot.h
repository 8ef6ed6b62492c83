#pragma once

#include "StyleManager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

// Saves a picture of the widget, drawn under the program's style sheet, as
// <name>.png in TEST_SCREENSHOT_DIR when the run asks for pictures.
inline void saveScreenshot(QWidget& widget, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("TEST_SCREENSHOT_DIR"))
        return;
    QTemporaryDir base;
    StyleManager style(base.path());
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(style.styleSheet());
    QApplication::processEvents();
    widget.grab().save(qEnvironmentVariable("TEST_SCREENSHOT_DIR") + "/" + name + ".png");
    qApp->setStyleSheet(before);
}
