/*
 * Keeps the recent colours in memory, newest first, and carries them between runs through the
 * settings. Controls share one object through acquire(), which keeps just a weak reference, so the
 * last control to go destroys it.
 */
#include "ColorHistory.h"

#include <QCoreApplication>
#include <QSettings>

namespace amplon {

namespace {

// The controls hold the history; the process only remembers it.
std::weak_ptr<ColorHistory>& Shared()
{
    static std::weak_ptr<ColorHistory> shared;
    return shared;
}

} // namespace

ColorHistory::ColorHistory() : colours(kSize)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("ColorHistory"));
    for (int i = 0; i < kSize; ++i)
        colours[i] = ParameterColour::fromText(settings.value(QString::number(i)).toString());
    // Controls may outlive the application object, and the destructor then saves nothing; this
    // save covers that case.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ColorHistory::save);
}

ColorHistory::~ColorHistory()
{
    // The last control went: save while the application is still there.
    if (QCoreApplication::instance())
        save();
}

std::shared_ptr<ColorHistory> ColorHistory::acquire()
{
    std::shared_ptr<ColorHistory> history = Shared().lock();
    if (!history)
    {
        history = std::make_shared<ColorHistory>();
        Shared() = history;
    }
    return history;
}

void ColorHistory::addColor(ParameterColour const& colour)
{
    // With A to F held, adding G gives G, A, B, C, D, E. Repeats are not merged: a colour added
    // twice takes two places.
    colours.prepend(colour);
    colours.resize(kSize);
}

void ColorHistory::save() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("ColorHistory"));
    for (int i = 0; i < kSize; ++i)
        settings.setValue(QString::number(i), colours[i].text());
}

} // namespace amplon
