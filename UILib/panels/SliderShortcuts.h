#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;
class SliderControl;

// The keyboard steps of a panel's slider group, registered with the
// shortcut manager: large, normal and small steps down and up, and, when
// asked, a reset; the actions belong to the panel. A group of several
// sliders steps the one the panel shows. The sliders' tool tips name the
// step keys and follow when the user changes them.
namespace SliderShortcuts {

struct Group
{
    QList<SliderControl*> sliders;
    QString identifier; // "exposure": "exposureStepUp", ...
    QString title;      // "Exposure": "Exposure Step Up", ...
    QStringList category;
    int downKey = 0;    // Qt::Key_unknown: no default key
    int upKey = 0;
    bool withReset = false;
};

// The registered actions by identifier; one already registered elsewhere is
// left out.
QHash<QString, QAction*> add(QWidget* panel, const Group& group);
// The identifiers add registers for a group of that name.
QStringList identifiers(const QString& name, bool withReset);
// "base (D, F)"; "none" for a missing key; the bare base without keys.
QString toolTip(const QString& base, const QAction* stepDown, const QAction* stepUp);

} // namespace SliderShortcuts
