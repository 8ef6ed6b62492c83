#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A 22 x 22 auto-raised tool button showing an 18 x 18 icon of the
// resource set ":/res/<icon>-normal|disabled|active.png", with no menu arrow.
// Sets without a disabled picture leave it out.
QToolButton* makeIconToolButton(QWidget* parent, const QString& objectName, const QString& icon,
                                const QString& toolTip);
