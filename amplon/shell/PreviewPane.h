#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace amplon {

// The enlargement window's progressive preview, which a library above the
// shell provides: the window shows its widget and tells it when the
// parameters or the current image changed. Without an installed factory
// the window shows its crop preview alone.
class PreviewPane
{
public:
    virtual ~PreviewPane() = default;
    virtual QWidget* widget() = 0;
    virtual void parametersChanged() = 0;
    virtual void imageChanged() = 0;

    using Factory = std::function<std::unique_ptr<PreviewPane>(QWidget* parent)>;
    static Factory& factory();
};

} // namespace amplon
