#pragma once

#include "ParameterControl.h"
#include "RollUpOptions.h"

#include <QList>
#include <QSet>
#include <QVector>

class CheckboxControl;
class QBoxLayout;
class QFrame;
class QLayout;
class QToolButton;
class QVBoxLayout;

// The frame of an adjustment panel: the content area the panel fills with
// its controls, and a header bar with an optional on/off toggle (one
// parameter key; off greys the content out) and a reset button that takes
// the panel's controls back to their defaults in one change and one undo
// step. The reset monitor shows the button only while it would change
// something.
class BFRollUpControl : public ParameterControl
{
    Q_OBJECT

public:
    BFRollUpControl(const QString& title, const QString& identifier, QWidget* parent, const RollUpOptions& options);

    QWidget* headerWidget() const { return header_; }
    QBoxLayout* contentLayout() const;
    QFrame* contentFrame() const { return frame_; }
    CheckboxControl* toggle() const { return toggle_; }
    QToolButton* resetButton() const { return resetButton_; }
    const QString& title() const { return title_; }
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);
    void addSpacing(int size);

    // Controls outside the content that the reset also takes back.
    void addResetControl(ParameterControl* control);
    // Controls inside the content that the reset leaves alone.
    void excludeFromReset(QWidget* widget);
    // When not empty, the only controls the reset acts on.
    void setResetControls(const QSet<ParameterControl*>& controls);
    QList<ParameterControl*> resetControls() const;
    QList<int> resetParameterKeys() const;
    void setResetButtonVisible(bool visible);

    QVector<int> GetParameterKeys() const override;

signals:
    void ResetWasPressed();
    // Around a reset: the changes the controls report in between belong
    // to one user action.
    void ResetStarted();
    void ResetFinished();
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void OnOffChanged(int key, QVariant value);
    void Reset();

private:
    void showOnOff(bool on);

    QWidget* header_ = nullptr;
    QFrame* frame_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QString identifier_;
    CheckboxControl* toggle_ = nullptr;
    int toggleKey_ = 0;
    QSet<ParameterControl*> extraResetControls_;
    QList<QWidget*> excluded_;
    QSet<ParameterControl*> explicitResetControls_;
    QToolButton* resetButton_ = nullptr;
    QString title_;
};
