#pragma once

#include <QIcon>

namespace amplon {

// The filter window's tool bar icons, drawn at 24 px and twice that for
// HiDPI screens: a grey normal form and a dark active one.
class ToolBarIcons
{
public:
    enum Kind
    {
        Hand,
        Zoom,
        ZoomIn,
        ZoomOut,
        InPreview,
        Help,
        SelectAll,
        Upload,
    };
    static QIcon icon(Kind kind);
    // The split modes in the selector's order: none, A|B side by side, B
    // over A, B|A side by side, A over B.
    static QIcon splitIcon(int mode);
    // The pane toggles' small arrows, pointing where the pane folds.
    static QIcon arrow(Qt::ArrowType direction);
};

} // namespace amplon
