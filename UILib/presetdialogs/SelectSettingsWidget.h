#pragma once

#include "MediaParams.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGridLayout;
class SelectAdjustmentsSettings;

// Chooses which adjustments of an edit take part in a copy, a paste or a
// preset: one check box per adjustment category, the image-wide ones in one
// row, the layer ones either in one block for all layers or in one block per
// layer with an "Include" box. Categories the image has changed are marked
// ("ModifiedCategory") and, for layers, checked.
class SelectSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SelectSettingsWidget(QWidget* parent = nullptr);
    ~SelectSettingsWidget() override;

    // The image's edit and file-type code (0 unknown); once, after construction.
    void setMediaParams(const MediaParams& params, int fileType);
    // The stored edit reduced to the chosen categories.
    MediaParams selectedMediaParams() const;
    // False (after telling the user) when no layer is included per layer.
    bool validateSelection();
    void getSelection(SelectAdjustmentsSettings* settings) const;
    // Only a selection for all layers (one layer entry) is taken.
    void setSelection(const SelectAdjustmentsSettings* settings);
    void setLayerChoiceVisible(bool visible);

public slots:
    void selectAll();
    void selectNone();
    void onPerLayerClicked(bool checked);
    void onIncludeCheckBoxClicked(bool checked);

private:
    struct Form;

    void createBaseCheckBoxes();
    void createLayerControls();
    void clearLayerControls();
    void updateModifiedCategories();
    void setAllChecked(bool checked);
    bool perLayer() const;

    std::unique_ptr<Form> m_form;
    MediaParams m_params;
    int m_fileType = 0;
    bool m_paramsSet = false;
    QHash<int, QCheckBox*> m_baseBoxes;
    QList<QHash<int, QCheckBox*>> m_layerSets;
    QList<QGridLayout*> m_categoryGrids;
    QList<QGridLayout*> m_headerGrids;
    QList<QCheckBox*> m_includeBoxes;
};
