#pragma once

#include "ColorManager.h"

#include <QString>

// A shared holder of one colour profile (a Little CMS profile handle) with
// its name and colour-space code. A holder without a handle stands for "no
// profile": transforms from or to it only convert the sample format.
class ColorManager::ColorProfileWrapper
{
public:
    // Takes over the handle (may be null) and closes it with the last owner.
    // An empty name is replaced by a new UUID text, so that every unnamed
    // profile is told apart from every other. The colour-space code is 9999.
    ColorProfileWrapper(void* handle, const QString& name);
    ~ColorProfileWrapper();

    ColorProfileWrapper(const ColorProfileWrapper&) = delete;
    ColorProfileWrapper& operator=(const ColorProfileWrapper&) = delete;

    void* handle() const { return m_handle; }
    bool hasProfile() const { return m_handle != nullptr; }
    // Transforms are cached by this name.
    const QString& name() const { return m_name; }
    int colorSpace() const { return m_colorSpace; }
    void setColorSpace(int colorSpace) { m_colorSpace = colorSpace; }

private:
    void* m_handle;
    QString m_name;
    int m_colorSpace;
};
