#pragma once

#include "FilterMultiSelect.h"
#include "FlagPicker.h"

// Pick, Reject and Unset as toggle buttons: any combination of pick flags.
class FlagMultiSelect : public FilterMultiSelect
{
    Q_OBJECT

public:
    explicit FlagMultiSelect(QWidget* parent = nullptr);

    using FilterMultiSelect::setSelection;
    void setSelection(const QSet<FlagPicker::FlagState>& selection);

signals:
    void selectionChanged(QSet<FlagPicker::FlagState> selection);
    void clicked(QSet<FlagPicker::FlagState> selection);

private slots:
    void onSelectionChanged(const QSet<int>& selection);
    void onClicked(const QSet<int>& selection);
};
