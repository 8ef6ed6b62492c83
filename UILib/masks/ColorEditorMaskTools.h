#pragma once

#include "ColorEditorTools.h"

#include <QObject>

class LCHPickerCoordinator;
class RangePresetManager;

// The mask tools lent to the colour editor: per editor one eyedropper for
// each side (Alt gives all three ranges of that side), the range strips and
// the overlay flavour of the mask display options.
class ColorEditorMaskTools : public QObject, public ColorEditorTools
{
    Q_OBJECT

public:
    // overlayChanged: the overlay's display options changed (the window
    // shows them again).
    ColorEditorMaskTools(RangePresetManager* ranges, std::function<void()> overlayChanged,
                         QObject* parent = nullptr);
    // Uninstalls itself when it is the installed one.
    ~ColorEditorMaskTools() override;

    QWidget* createChooser(QWidget* editor, const ChooserHooks& hooks) override;
    void showColorEdits(QWidget* chooser, const ColorEditList& edits, int activeIndex) override;
    QWidget* createRangeTools(QWidget* editor, int axis, bool from, QuadParameterControl* control,
                              std::function<void(const QString&)> notice) override;
    QWidget* createOverlayOptions(QWidget* editor) override;
    void closeTools(QWidget* editor) override;
    // Where the range strips save and find their ranges.
    RangePresetManager* rangePresets() const { return ranges; }
    // The eyedropper of an editor's side, made on first use.
    LCHPickerCoordinator* picker(QWidget* editor, bool from);

private:
    RangePresetManager* ranges;
    std::function<void()> overlayChanged;
};
