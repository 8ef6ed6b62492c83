#pragma once

#include <QApplication>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <memory>

#include "ProductIdentity.h"

namespace amplon {

class FilterWindow;

// Amplon 3's application object: its names for Qt and the settings, the
// "AppData" and "UserData" search paths, the style sheet, the translations,
// and Qt's plug-in folders with the program's own folder in front.
class BaseGraphicsApplication : public QApplication, public ProductIdentity
{
    Q_OBJECT

public:
    BaseGraphicsApplication(int& argc, char** argv);

    virtual Qt::WindowFlags mainWindowFlags() const;
    // Kind 0 is the enlargement dialog; anything else a plain filter window.
    virtual std::shared_ptr<FilterWindow> createMainWindow(QWidget* parent, int kind);
    virtual QStringList supportedExtensions() const;
    // The enlargement dialog lives above the shell, with the presets it
    // holds: the program installs how it is made.
    using DialogFactory = std::function<std::shared_ptr<FilterWindow>(QWidget* parent)>;
    static DialogFactory& enlargementDialogFactory();

private:
    QTranslator applicationTranslator;
    QTranslator qtTranslator;
};

} // namespace amplon
