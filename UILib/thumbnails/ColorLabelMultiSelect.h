#pragma once

#include "ColorLabelPicker.h"

#include <QSet>
#include <QWidget>

class QToolButton;

// A row of six toggle buttons, Red to Purple and then Unset, with which the
// browse filter and the search criteria choose a set of colour labels.
class ColorLabelMultiSelect : public QWidget
{
    Q_OBJECT

public:
    explicit ColorLabelMultiSelect(QWidget* parent = nullptr);

    QSet<ColorLabelPicker::ColorLabel> selection() const;
    // Checks exactly the buttons of the set, then reports the selection.
    void setSelection(const QSet<ColorLabelPicker::ColorLabel>& selection);
    const QList<QToolButton*>& buttons() const { return buttons_; }

signals:
    void selectionChanged(QSet<ColorLabelPicker::ColorLabel> selection);
    // The user toggled a button; after selectionChanged.
    void clicked(QSet<ColorLabelPicker::ColorLabel> selection);

protected slots:
    void onSelectionChanged(const QSet<int>& selection);
    void onClicked(const QSet<int>& selection);

private:
    QSet<int> checkedValues() const;

    QList<QToolButton*> buttons_;
};
