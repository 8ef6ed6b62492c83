#pragma once

#include "MediaParams.h"

#include <QObject>
#include <QWidget>

#include <memory>

// The base of the editing window: a widget that keeps the shared object the
// application's window factory hands over for the window's lifetime, the
// window's current edit and whether that edit was changed since it was
// last applied or saved as a preset.
class FilterWindow : public QWidget
{
    Q_OBJECT

public:
    FilterWindow(QWidget* parent, std::shared_ptr<QObject> shared);
    ~FilterWindow() override;

    std::shared_ptr<QObject> sharedObject() const { return m_shared; }
    const MediaParams& currentParams() const { return m_currentParams; }
    bool isSettingModified() const { return m_settingModified; }

public slots:
    // Stores the flag; the current edit's "SEmo" is set when true and
    // removed when false.
    void setModifiedFlag(bool val);

private:
    std::shared_ptr<QObject> m_shared;
    MediaParams m_currentParams;
    bool m_settingModified = false;
};
