#pragma once

#include "ColorEdit.h"
#include "ColorEditList.h"
#include "ParameterControl.h"

#include <QList>
#include <QPointer>

class EditWindowServices;
class PicklistWidget;
class QCheckBox;
class QHBoxLayout;
class QToolButton;
class QuadRangeParameterControl;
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
    // Longer lists from a sidecar or preset are cut to this.
    static constexpr int kMaxEdits = 64;

    explicit ColorEditorWidget(EditWindowServices* window, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override;
    void setActive(bool active);
    bool isActive() const { return active_; }

    const ColorEditList& colorEdits() const { return edits_; }
    // 1-based, as the cells are numbered.
    int activeIndex() const { return activeIndex_; }
    bool isLinked(int axis) const { return linked_[axis]; }

    QuadRangeParameterControl* rangeControl(int axis, bool from) const { return (from ? from_ : to_)[axis]; }
    QCheckBox* linkBox(int axis) const { return link_[axis]; }
    QCheckBox* reverseBox(int axis) const { return reverse_[axis]; }
    QToolButton* cell(int index) const { return cells_.value(index - 1); }
    QToolButton* addButton() const { return add_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* resetButton() const { return reset_; }
    PicklistWidget* modePicklist() const { return mode_; }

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

private:
    void load();
    void publish();
    void undo(const QString& change);
    ColorEdit activeEdit() const;
    void setActiveEdit(const ColorEdit& edit);
    void refreshLinkStates();
    void refreshControls();
    void onRangeValues(int axis, bool from, const QuadValues& values);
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
    PicklistWidget* mode_;
    QuadRangeParameterControl* from_[3];
    QuadRangeParameterControl* to_[3];
    QCheckBox* link_[3];
    QCheckBox* reverse_[3];
};
