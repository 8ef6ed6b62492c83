#pragma once

#include "ParameterControl.h"
#include "QuadValues.h"

class QBoxLayout;
class QVBoxLayout;

// What the quad range and quad wheel controls share: bound to no key, they
// report all four values through updateValues and undo points through
// AddUndoStep ("label Range;;Changed" and the like, with a usage event),
// and stand beside their label.
class QuadParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    QVector<int> GetParameterKeys() const override { return {}; }

    // Tools for the range (pickers, presets) under the label; the first
    // widget given stays, later ones are ignored.
    void setToolsWidget(QWidget* tools);
    QWidget* toolsWidget() const { return tools_; }

signals:
    void updateValues(QuadValues values);
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int, QVariant) override {}

protected:
    QuadParameterControl(const QString& panelName, const QString& name, const QString& label);

    // The label column and the content column side by side; the content
    // takes the stretch.
    void placeBesideLabel(QBoxLayout* content, int labelWidth, bool labelOnRight);
    // handle NoHandle: the label alone; tracked: with a usage event.
    void recordChange(QuadValues::Handle handle, const QString& change, bool tracked);

private:
    QString panelName_;
    QString name_;
    QString label_;
    QVBoxLayout* labelColumn_ = nullptr;
    QWidget* tools_ = nullptr;
};
