#pragma once

#include <QIcon>

namespace amplon {

// The filter window's tool bar icons: the pictures of res/amplon_toolbar
// under ":/icons/" (24 px and twice that for HiDPI screens), a grey normal
// form and a blue active one. The select-all button and the pane toggles'
// arrows are drawn here.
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
