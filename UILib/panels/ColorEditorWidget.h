#pragma once

#include "ColorEdit.h"
#include "ColorEditList.h"
#include "ParameterControl.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

class ColorEditPresetManager;
class EditWindowServices;
class LayersTableModel;
class MediaItemsModel;
class QAction;
class QMenu;
class QModelIndex;
class PicklistWidget;
class QCheckBox;
class QHBoxLayout;
class QToolButton;
class QLineEdit;
class QuadParameterControl;
class QuadValueFields;
class QuadRangeParameterControl;
class QuadWheelParameterControl;
struct QuadValues;

// The colour editor: the list of colour edits of the current layer under
// "CHel", each mapping a "from" region of hue, saturation and luminance onto
// a "to" region. Numbered cells choose the active edit; beside them edits
// are added, reset, removed and moved. Per axis the "to" range follows the
// "from" range while linked, or maps reversed. The list is published whole
// (empty while it is the one default edit); the window hands it back.
class ColorEditorWidget : public ParameterControl
{
    Q_OBJECT

public:
    enum Axis { Luminance = 0, Saturation = 1, Hue = 2 };

    explicit ColorEditorWidget(EditWindowServices* window, QWidget* parent = nullptr);
    ~ColorEditorWidget() override;

    QVector<int> GetParameterKeys() const override;
    void setActive(bool active);
    bool isActive() const { return active_; }

    const ColorEditList& colorEdits() const { return edits_; }
    // 1-based, as the cells are numbered.
    int activeIndex() const { return activeIndex_; }
    bool isLinked(int axis) const { return linked_[axis]; }

    // Luminance and saturation; null for the hue, which is a wheel.
    QuadRangeParameterControl* rangeControl(int axis, bool from) const;
    QuadWheelParameterControl* hueWheel(bool from) const;
    // The four hue values of a side as text, handle 1 (lower feather) to 4.
    QLineEdit* hueField(bool from, int handle) const;
    QToolButton* linkBox(int axis) const { return link_[axis]; }
    QToolButton* reverseBox(int axis) const { return reverse_[axis]; }
    QToolButton* cell(int index) const { return cells_.value(index - 1); }
    QToolButton* addButton() const { return add_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* resetButton() const { return reset_; }
    // Clears every colour edit.
    QToolButton* resetAllButton() const { return resetAll_; }
    PicklistWidget* modePicklist() const { return mode_; }
    QToolButton* presetButton() const { return presetButton_; }
    QMenu* presetMenu() const { return presetMenu_; }
    QCheckBox* showOverlayBox() const { return showOverlay_; }
    QToolButton* brushButton() const { return brushButton_; }
    // The swatches of the edits; null without the mask tools.
    QWidget* chooser() const { return chooser_; }
    // Before the editor's window goes: a pick ends, the overlay leaves.
    void closeTools();
    QAction* convertAction() const { return convert_; }
    QAction* copyAction() const { return copy_; }

    // The colour-edit presets of the gear menu. The editor's
    // saveNewRequested(QString, QString, QString, QString) asks for new ones;
    // it is connected by name, since the editor lives above the panels.
    // Once; false for a null manager or a second call.
    bool setPresets(QObject* presetEditor, ColorEditPresetManager* manager);
    // The current item's display parameters and layers, for the overlay of
    // what the active edit selects. Once.
    void setModels(MediaItemsModel* model, LayersTableModel* layers);

signals:
    void AddUndoStep(QVariant description);
    // The active edit's JSON, for the mask tools' colour constraints.
    void addColorConstraint(QString colorEditJson);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void addColorEdit(const QString& colorEditJson);
    void onAddConstraint();
    void onResetConstraint(int index);
    void onRemoveConstraint(int index);
    void onChangeActiveConstraint(int index);
    void onMoveConstraintUp(int index);
    void onMoveConstraintDown(int index);
    void onReset();
    void setCompositingMode(int index, int mode);
    void saveNewColorEditPreset(const QString& identifier, const QString& name, const QString& category,
                                const QString& description);
    void applyColorEditPreset(QAction* action);
    void saveExistingColorEditPreset();
    // Shows or hides the preview overlay of the active edit's colours
    // through the display parameters "PDli", "PDls" and "BKpm".
    void updateMaskParameters();
    // The active edit handed to the mask tools as a colour constraint:
    // copied, or moved out of the list (the only edit is reset instead).
    void onCopyToColorConstraint();
    void onConvertToColorConstraint();

    // The range controls' changes; the sender's "which" ("from" or "to")
    // says which side moved.
    void onLuminanceUpdateValues(const QuadValues& values);
    void onSaturationUpdateValues(const QuadValues& values);
    void onHueUpdateValues(const QuadValues& values);
    void onLuminanceLinkClicked(bool checked);
    void onSaturationLinkClicked(bool checked);
    void onHueLinkClicked(bool checked);
    void onLuminanceDirectionClicked(bool checked);
    void onSaturationDirectionClicked(bool checked);
    void onHueDirectionClicked(bool checked);

private slots:
    void colorEditActionMenuAboutToShow();
    void colorEditActionMenuAboutToHide();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onCurrentLayerChanged(int currentLayer, int previousLayer);

private:
    // The editor is a window of its own: its commands are its editing
    // window's.
    const QObject* commandWindow() const;
    void load();
    double shownHue(bool from, int handle) const;
    void publish();
    void undo(const QString& change);
    ColorEdit activeEdit() const;
    void setActiveEdit(const ColorEdit& edit);
    void refreshLinkStates();
    void refreshControls();
    void onRangeValues(int axis, bool from, const QuadValues& values);
    void onSenderValues(int axis, const QuadValues& values);
    void onLinkClicked(int axis, bool checked);
    void onDirectionClicked(int axis, bool checked);

    EditWindowServices* window_;
    bool active_ = false;
    ColorEdit defaultEdit_;
    ColorEditList defaultEdits_;
    QString storedValue_;
    // What the editor itself sent last: a different value coming in is
    // another image's or an undo's, whose links are worked out afresh.
    QString lastPublished_;
    ColorEditList edits_;
    int activeIndex_ = 1;
    bool linked_[3] = { true, true, true };
    bool linkRefreshPending_ = true;
    QHBoxLayout* cellRow_;
    QList<QToolButton*> cells_;
    QToolButton* add_;
    QToolButton* remove_;
    QToolButton* up_;
    QToolButton* down_;
    QToolButton* reset_;
    QToolButton* resetAll_;
    PicklistWidget* mode_;
    QuadParameterControl* from_[3];
    QuadParameterControl* to_[3];
    QuadValueFields* hueFields_[2] = {};
    QToolButton* link_[3];
    QToolButton* reverse_[3];
    QToolButton* presetButton_;
    QAction* convert_;
    QAction* copy_;
    QMenu* presetMenu_;
    QCheckBox* showOverlay_;
    QToolButton* brushButton_ = nullptr;
    // The mask tools' swatches of the edits, when installed.
    QWidget* chooser_ = nullptr;
    QAction* matchInput_ = nullptr;
    QAction* matchCumulative_ = nullptr;
    // The edit whose swatch menu is open, 1-based.
    int contextEdit_ = 0;
    QPointer<ColorEditPresetManager> presets_;
    QList<QMetaObject::Connection> menuConnections_;
    QPointer<MediaItemsModel> model_;
    QPointer<LayersTableModel> layers_;
    int currentLayer_ = -1;
    // Between the switch-off and the switch-on of a layer change.
    bool overlayPaused_ = false;
};
