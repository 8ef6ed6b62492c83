#pragma once

#include "PresetManager.h"

#include <functional>

class PrintPreset;

// The store "PrintPreset". The print dialog attaches its capture and apply
// functions while it is open; without them choosing, saving and saving new
// presets do nothing.
class PrintPresetManager : public PresetManager
{
    Q_OBJECT

public:
    using Capture = std::function<void(PrintPreset &)>;
    using Apply = std::function<void(const PrintPreset &)>;

    explicit PrintPresetManager(QObject *parent = nullptr);

    // Ignored while functions are attached (a second dialog).
    void setHandlers(Capture capture, Apply apply);
    void clearHandlers();
    bool hasHandlers() const { return m_attached; }

public slots:
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);
    void saveExisting();

private:
    bool m_attached = false;
    Capture m_capture;
    Apply m_apply;
};
