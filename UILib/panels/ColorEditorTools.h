#pragma once

#include <QList>

#include <functional>

class ColorEditList;
class QAction;
class QString;
class QWidget;
class QuadParameterControl;

// What the colour editor borrows from the mask tools, which sit above the
// panels: the strips of ready-made ranges with the eyedropper beside its
// range controls, and the overlay's display options. The editing window
// installs the mask tools' implementation; without one the editor shows
// its controls alone.
class ColorEditorTools
{
public:
    virtual ~ColorEditorTools() = default;

    // What the swatches of the colour edits ask for, each with the 1-based
    // place of the edit concerned; the extra actions join every cell's menu,
    // set up by aboutToShow first.
    struct ChooserHooks
    {
        std::function<void()> add;
        std::function<void(int)> reset, remove, changeActive, moveUp, moveDown, aboutToShow;
        QList<QAction*> additionalActions;
    };
    // The swatches of an editor's colour edits, made once.
    virtual QWidget* createChooser(QWidget* editor, const ChooserHooks& hooks) = 0;
    // Shows the edits with the active one (1-based) chosen.
    virtual void showColorEdits(QWidget* chooser, const ColorEditList& edits, int activeIndex) = 0;

    // The strip beside the control of an axis (0 luminance, 1 saturation,
    // 2 hue) on the from or to side of editor; its ranges go straight to the
    // control. notice shows a short text (a range saved or removed).
    virtual QWidget* createRangeTools(QWidget* editor, int axis, bool from, QuadParameterControl* control,
                                      std::function<void(const QString&)> notice) = 0;
    // The button with the overlay's display options.
    virtual QWidget* createOverlayOptions(QWidget* editor) = 0;
    // Ends an eyedropper pick of the editor still under way.
    virtual void closeTools(QWidget* editor) = 0;

    // The installed tools; null while none are.
    static ColorEditorTools* installed();
    static void install(ColorEditorTools* tools);
};
