#pragma once

#include "ColorManager.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <vector>

class DisplayProfileSource;
class QScreen;
class QWidget;

// The colour profile of the screen that shows the main window, and the one
// conversion every image bound for that screen goes through. The profile
// comes from the first source that has one for the screen under the
// window's centre (the colour daemon, then the X server's root window),
// else it is sRGB. A change is announced only when the profile's bytes
// change: moves arrive in floods. Conversions may run on any thread, never
// in a paint event; they are skipped while the display is sRGB.
class DisplayColourService : public QObject
{
    Q_OBJECT

public:
    // The program's sources, in the order they are asked.
    explicit DisplayColourService(QObject* parent = nullptr);
    DisplayColourService(std::vector<std::unique_ptr<DisplayProfileSource>> sources, QObject* parent = nullptr);
    ~DisplayColourService() override;

    // Looks at the screen under the centre of the window's frame again.
    void update(const QWidget* window);
    // The same for a frame rectangle in desktop coordinates.
    void updateForFrame(const QRect& frame);
    // Looks again only when the frame's centre is over another screen than
    // at the last look: a move or resize within one screen asks no source.
    void updateIfScreenChanged(const QWidget* window);

    bool isSRGB() const;
    // Grows by one with every change of profile.
    int generation() const;
    QByteArray digest() const;
    // Where the profile came from ("sRGB" when none had one).
    QString sourceName() const;
    ColorManager::ColorProfilePtr profile() const;

    // The sRGB image in the display's colour space (the image itself while
    // the display is sRGB). Any thread.
    QImage convertedForDisplay(const QImage& srgb) const;

signals:
    // The display profile changed: display caches are to be cleared and
    // the images converted again.
    void displayProfileChanged(int generation);

private:
    std::vector<std::unique_ptr<DisplayProfileSource>> m_sources;
    mutable QMutex m_mutex;
    ColorManager::ColorProfilePtr m_profile;
    ColorManager::ColorTransformPtr m_transform;
    QByteArray m_digest;
    QString m_sourceName;
    int m_generation = 0;
    // The screen of the last look; the GUI thread's alone.
    QPointer<QScreen> m_lastScreen;
};
