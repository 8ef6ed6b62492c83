/*
 * Builds the check boxes from the category list, marks those the loaded edit has changed, and
 * reads the boxes back into a selection that cuts the edit down. The base boxes are made once, in
 * the constructor; the layer blocks are thrown away and rebuilt on a radio button click, so the
 * lists of sets, grids and include boxes are filled and cleared together and share the layer
 * index. setMediaParams stores the edit and marks boxes; selectedMediaParams later runs
 * getSelection and filters that edit. The boxes themselves are the only record of the user's
 * choices.
 */
#include "SelectSettingsWidget.h"

#include "AdjustmentCategory.h"
#include "LensCorrectionPipeline.h"
#include "LvMessageBox.h"
#include "SelectAdjustmentsSettings.h"
#include "SelectLayerAdjustments.h"
#include "WindowUtils.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 5;
// This and the next are category ids looked up in m_baseBoxes. They must agree with
// AdjustmentCategory::id(), or the lookup gives null and the box is silently left as it is.
constexpr int kCropAndRotate = 1;
constexpr int kTransform = 4;

// A named box layout on the widget, without margins.
template <typename Box>
Box* box(const QString& name, QWidget* on, int spacing)
{
    // Passing the widget installs the layout on it. Qt allows a widget one layout, so call this
    // once per widget.
    auto* layout = new Box(on);
    layout->setObjectName(name);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* vertical(const QString& name, QWidget* on, int spacing)
{
    return box<QVBoxLayout>(name, on, spacing);
}

QHBoxLayout* horizontal(const QString& name, QWidget* on, int spacing)
{
    return box<QHBoxLayout>(name, on, spacing);
}

QFrame* line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// A style sheet rule that selects on a dynamic property is not evaluated again when the property
// changes. Unpolishing and polishing makes the style look at the widget afresh.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// Pointers to the widgets and layouts needed after setup. Nothing is owned here: Qt's parent chain
// deletes them.
struct SelectSettingsWidget::Form {
    QWidget* holder = nullptr;
    QHBoxLayout* baseHolderLayout = nullptr;
    QFrame* sectionDivider = nullptr;
    QWidget* layerRadioButtons = nullptr;
    QRadioButton* applyAllRadioButton = nullptr;
    QRadioButton* perLayerRadioButton = nullptr;
    QVBoxLayout* layerHolderLayout = nullptr;

    // Builds the fixed frame from top to bottom and leaves baseHolder and layerHolder empty, for
    // createBaseCheckBoxes and createLayerControls to fill.
    void setupUi(QWidget* widget)
    {
        widget->setObjectName(QStringLiteral("SelectSettingsWidget"));
        widget->resize(271, 100);
        QVBoxLayout* verticalLayout = vertical(QStringLiteral("verticalLayout"), widget, 0);
        holder = new QWidget(widget);
        holder->setObjectName(QStringLiteral("holder"));
        holder->setProperty("SelectSettingsWidget", true);
        QVBoxLayout* holderLayout = vertical(QStringLiteral("holderLayout"), holder, 4);

        auto* baseControls = new QWidget(holder);
        baseControls->setObjectName(QStringLiteral("baseControls"));
        auto* label = new QLabel(SelectSettingsWidget::tr("Base Adjustments"), baseControls);
        label->setObjectName(QStringLiteral("label"));
        label->setProperty("Section", true);
        horizontal(QStringLiteral("horizontalLayout"), baseControls, 0)->addWidget(label);
        holderLayout->addWidget(baseControls);

        auto* baseHolder = new QWidget(holder);
        baseHolder->setObjectName(QStringLiteral("baseHolder"));
        baseHolderLayout = horizontal(QStringLiteral("baseHolderLayout"), baseHolder, 12);
        holderLayout->addWidget(baseHolder);

        sectionDivider = line(holder);
        sectionDivider->setObjectName(QStringLiteral("sectionDivider"));
        sectionDivider->setProperty("HorizontalDivider", true);
        holderLayout->addWidget(sectionDivider);

        auto* layerControls = new QWidget(holder);
        layerControls->setObjectName(QStringLiteral("layerControls"));
        QVBoxLayout* verticalLayout_2 = vertical(QStringLiteral("verticalLayout_2"), layerControls, 0);
        auto* title = new QWidget(layerControls);
        title->setObjectName(QStringLiteral("widget"));
        QHBoxLayout* horizontalLayout_2 = horizontal(QStringLiteral("horizontalLayout_2"), title, 0);
        auto* label_2 = new QLabel(SelectSettingsWidget::tr("Layers"), title);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setProperty("Section", true);
        horizontalLayout_2->addWidget(label_2);
        horizontalLayout_2->addStretch();
        verticalLayout_2->addWidget(title);
        layerRadioButtons = new QWidget(layerControls);
        layerRadioButtons->setObjectName(QStringLiteral("layerRadioButtons"));
        QHBoxLayout* horizontalLayout_3 = horizontal(QStringLiteral("horizontalLayout_3"), layerRadioButtons, 0);
        // Sharing one parent makes the two radio buttons exclusive, which is why perLayer() needs
        // to ask just one of them.
        applyAllRadioButton = new QRadioButton(SelectSettingsWidget::tr("Apply to all layers"), layerRadioButtons);
        applyAllRadioButton->setObjectName(QStringLiteral("applyAllRadioButton"));
        perLayerRadioButton = new QRadioButton(SelectSettingsWidget::tr("Choose per layer"), layerRadioButtons);
        perLayerRadioButton->setObjectName(QStringLiteral("perLayerRadioButton"));
        horizontalLayout_3->addWidget(applyAllRadioButton);
        horizontalLayout_3->addSpacing(12);
        horizontalLayout_3->addWidget(perLayerRadioButton);
        horizontalLayout_3->addStretch();
        verticalLayout_2->addWidget(layerRadioButtons);
        holderLayout->addWidget(layerControls);

        auto* layerHolder = new QWidget(holder);
        layerHolder->setObjectName(QStringLiteral("layerHolder"));
        layerHolderLayout = vertical(QStringLiteral("layerHolderLayout"), layerHolder, 4);
        holderLayout->addWidget(layerHolder);
        holderLayout->addStretch();
        verticalLayout->addWidget(holder);
    }
};

SelectSettingsWidget::SelectSettingsWidget(QWidget* parent) : QWidget(parent), m_form(std::make_unique<Form>())
{
    // Has to come before createBaseCheckBoxes, which walks the category list.
    SelectAdjustmentsSettings::initializeCategories();
    m_form->setupUi(this);
    createBaseCheckBoxes();
    // The blocks were built just above with neither button checked, so perLayer() was false and
    // one shared block was made, which matches this choice. setChecked does not emit clicked, so
    // nothing is rebuilt.
    m_form->applyAllRadioButton->setChecked(true);
    connect(m_form->applyAllRadioButton, &QRadioButton::clicked, this, &SelectSettingsWidget::onPerLayerClicked);
    connect(m_form->perLayerRadioButton, &QRadioButton::clicked, this, &SelectSettingsWidget::onPerLayerClicked);
}

// Defaulted here because unique_ptr needs the complete Form to delete it, and the header only
// declares it.
SelectSettingsWidget::~SelectSettingsWidget() = default;

bool SelectSettingsWidget::perLayer() const
{
    return m_form->perLayerRadioButton->isChecked();
}

// Boxes are kept by category id, the key that getSelection and setSelection use too. Finishes by
// building the layer blocks, so the constructor needs this one call.
void SelectSettingsWidget::createBaseCheckBoxes()
{
    for (AdjustmentCategory* category : SelectAdjustmentsSettings::categories()) {
        if (!category->isBase())
            continue;
        auto* box = new QCheckBox(category->label(), m_form->holder);
        box->setObjectName(category->label() + QStringLiteral("CheckBox"));
        box->setChecked(category->selectedByDefault());
        m_form->baseHolderLayout->addWidget(box);
        m_baseBoxes.insert(category->id(), box);
    }
    m_form->baseHolderLayout->addStretch();
    createLayerControls();
}

// Builds one block, or one per layer, and appends to the member lists without emptying them: on a
// rebuild, clearLayerControls must run first. Boxes start from the category defaults, so earlier
// choices are not carried over.
void SelectSettingsWidget::createLayerControls()
{
    const bool each = perLayer();
    const int blocks = each ? m_params.layerCount() : 1;
    QVBoxLayout* holder = m_form->layerHolderLayout;
    QWidget* parent = holder->parentWidget();
    for (int d = 0; d < blocks; ++d) {
        const QString n = QString::number(d + 1);
        if (each) {
            auto* header = new QGridLayout();
            header->setContentsMargins(0, 0, 0, 0);
            header->setHorizontalSpacing(12);
            header->setVerticalSpacing(0);
            QFrame* divider = line(parent);
            divider->setProperty("SubHorizontalDivider", true);
            // The row keeps its room; the line in it is drawn 1 pixel high.
            header->setRowMinimumHeight(0, 12);
            header->addWidget(divider, 0, 0);
            auto* row = new QHBoxLayout();
            auto* include = new QCheckBox(QStringLiteral("Include"), parent);
            include->setObjectName(QStringLiteral("Include") + n + QStringLiteral("CheckBox"));
            include->setChecked(true);
            include->setToolTip(tr("Include or exclude this layer"));
            // Zero-based index into m_layerSets, read back by onIncludeCheckBoxClicked; the object
            // name counts from one.
            include->setProperty("Layer", d);
            auto* name = new QLabel(m_params.layer(d).displayName(), parent);
            name->setProperty("DataField", true);
            row->addWidget(include);
            row->addWidget(name);
            row->addStretch();
            header->addLayout(row, 1, 0);
            // Each header goes in at the top and its grid at position 1 right below it, so later
            // layers stand above earlier ones. With two layers the holder reads header 2, grid 2,
            // header 1, grid 1, while the lists stay in layer order.
            holder->insertLayout(0, header);
            m_headerGrids.append(header);
            m_includeBoxes.append(include);
            connect(include, &QCheckBox::clicked, this, &SelectSettingsWidget::onIncludeCheckBoxClicked);
        }
        auto* grid = new QGridLayout();
        grid->setContentsMargins(each ? 12 : 0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(0);
        QHash<int, QCheckBox*> set;
        int index = 0;
        for (AdjustmentCategory* category : SelectAdjustmentsSettings::categories()) {
            if (category->isBase())
                continue;
            auto* box = new QCheckBox(category->label(), parent);
            box->setObjectName(category->label() + QStringLiteral(" CheckBox ") + n);
            box->setChecked(category->selectedByDefault());
            // Fills row by row: with five columns, the seventh box has index 6 and lands in row 1,
            // column 1.
            grid->addWidget(box, index / kColumns, index % kColumns);
            set.insert(category->id(), box);
            ++index;
        }
        // The expanding spacer sits in the column after the last box and takes the spare width, so
        // the boxes stay packed to the left.
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, kColumns);
        holder->insertLayout(each ? 1 : holder->count(), grid);
        m_categoryGrids.append(grid);
        m_layerSets.append(set);
    }
    // New boxes carry no marks yet. During construction this returns at once, as no edit has been
    // set.
    updateModifiedCategories();
}

// Takes the grids out of the holder and empties every list that points into them, so no pointer to
// a removed box is left for the next build or for getSelection.
void SelectSettingsWidget::clearLayerControls()
{
    for (const QList<QGridLayout*>* grids : {&m_categoryGrids, &m_headerGrids}) {
        for (QGridLayout* grid : *grids) {
            clearLayout(grid);
            // removeItem only detaches the grid and does not delete it, hence the delete that
            // follows.
            m_form->layerHolderLayout->removeItem(grid);
            delete grid;
        }
    }
    m_categoryGrids.clear();
    m_headerGrids.clear();
    m_layerSets.clear();
    m_includeBoxes.clear();
}

// Both radio buttons arrive here, so the argument is ignored and createLayerControls asks
// perLayer() for the mode.
void SelectSettingsWidget::onPerLayerClicked(bool)
{
    clearLayerControls();
    createLayerControls();
}

// Marks the existing blocks but does not rebuild them; the new layer count and names are used at
// the next radio button click.
void SelectSettingsWidget::setMediaParams(const MediaParams& params, int fileType)
{
    m_params = params;
    m_fileType = fileType;
    m_paramsSet = true;
    updateModifiedCategories();
}

void SelectSettingsWidget::updateModifiedCategories()
{
    if (!m_paramsSet || m_layerSets.isEmpty())
        return;
    const bool each = perLayer();
    // Only values that differ from their defaults count as changes, so they are stripped from a
    // copy; m_params stays whole for selectedMediaParams.
    MediaParams changed = m_params;
    changed.removeDefaultValues();
    bool olderEngine = false;
    // One layer with a process engine version below 4 is enough: versions 5, 3 and 5 show the two
    // boxes, 5 and 5 hide them. Hiding does not alter a box's check state.
    for (int i = 0; i < m_params.layerCount(); ++i)
        olderEngine = olderEngine || m_params.processEngineVersion(i) < 4;
    for (int id : {kCropAndRotate, kTransform}) {
        if (QCheckBox* box = m_baseBoxes.value(id))
            box->setVisible(olderEngine);
    }
    QList<QCheckBox*> all = m_baseBoxes.values();
    for (const QHash<int, QCheckBox*>& set : qAsConst(m_layerSets))
        all += set.values();
    // Clears marks from an earlier call first, since the loop below only ever sets them.
    for (QCheckBox* box : all)
        box->setProperty("ModifiedCategory", false);

    for (AdjustmentCategory* category : SelectAdjustmentsSettings::categories()) {
        if (category->isBase()) {
            for (int key : category->keys()) {
                if (changed.global().values.contains(key)) {
                    m_baseBoxes.value(category->id())->setProperty("ModifiedCategory", true);
                    break;
                }
            }
            continue;
        }
        for (int i = 0; i < changed.layerCount(); ++i) {
            // With one shared block all layers report to set 0, so a category changed in any layer
            // is marked there. Per layer, a change in layer 2 touches set 2 alone.
            const int target = each ? i : 0;
            if (target >= m_layerSets.size())
                break;
            const MediaParams::Layer layer = changed.layer(i);
            for (int key : category->keys()) {
                if (layer.values.contains(key)) {
                    QCheckBox* box = m_layerSets.at(target).value(category->id());
                    box->setProperty("ModifiedCategory", true);
                    // A changed layer category is checked even if it is off by default; the base
                    // categories above are only marked.
                    box->setChecked(true);
                    break;
                }
            }
        }
    }
    for (QCheckBox* box : all)
        repolish(box);
}

// Entries follow the order of m_layerSets: one entry for the shared block, or one per layer with
// its Include state.
void SelectSettingsWidget::getSelection(SelectAdjustmentsSettings* settings) const
{
    if (!settings)
        return;
    QHash<int, bool> base;
    for (auto it = m_baseBoxes.cbegin(); it != m_baseBoxes.cend(); ++it)
        base.insert(it.key(), it.value()->isChecked());
    QList<SelectLayerAdjustments> layers;
    for (int i = 0; i < m_layerSets.size(); ++i) {
        QHash<int, bool> choices;
        for (auto it = m_layerSets.at(i).cbegin(); it != m_layerSets.at(i).cend(); ++it)
            choices.insert(it.key(), it.value()->isChecked());
        const bool include = perLayer() ? m_includeBoxes.value(i) && m_includeBoxes.at(i)->isChecked() : true;
        layers.append(SelectLayerAdjustments(include, choices));
    }
    settings->setBaseAdjustments(base);
    settings->setPerLayer(perLayer());
    settings->setLayerAdjustments(layers);
}

void SelectSettingsWidget::setSelection(const SelectAdjustmentsSettings* settings)
{
    if (!settings || settings->perLayer() || settings->layerAdjustments().size() != 1 || m_layerSets.isEmpty())
        return;
    const QHash<int, bool>& layerChoices = settings->layerAdjustments().at(0).adjustments();
    for (AdjustmentCategory* category : SelectAdjustmentsSettings::categories()) {
        const QHash<int, bool>& choices = category->isBase() ? settings->baseAdjustments() : layerChoices;
        // A category the stored selection does not know falls back to its default.
        const bool state = choices.value(category->id(), category->selectedByDefault());
        QCheckBox* box = category->isBase() ? m_baseBoxes.value(category->id())
                                            : m_layerSets.at(0).value(category->id());
        if (box)
            box->setChecked(state);
    }
}

void SelectSettingsWidget::setLayerChoiceVisible(bool visible)
{
    m_form->layerRadioButtons->setVisible(visible);
    m_form->sectionDivider->setVisible(visible);
}

void SelectSettingsWidget::selectAll()
{
    setAllChecked(true);
}

void SelectSettingsWidget::selectNone()
{
    setAllChecked(false);
}

// Unchecking leaves the Include boxes alone; checking also brings excluded layers back in.
void SelectSettingsWidget::setAllChecked(bool checked)
{
    for (QCheckBox* box : qAsConst(m_baseBoxes))
        box->setChecked(checked);
    for (const QHash<int, QCheckBox*>& set : qAsConst(m_layerSets)) {
        for (QCheckBox* box : set)
            box->setChecked(checked);
    }
    if (!checked)
        return;
    for (QCheckBox* include : qAsConst(m_includeBoxes)) {
        if (!include->isChecked())
            include->click();
    }
}

// Excluding a layer disables its boxes but keeps their checks, so including it again restores the
// same choices. The layer comes from sender(), so a direct call does nothing.
void SelectSettingsWidget::onIncludeCheckBoxClicked(bool checked)
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box)
        return;
    const int layer = box->property("Layer").toInt();
    if (layer < 0 || layer >= m_layerSets.size())
        return;
    for (QCheckBox* category : m_layerSets.at(layer))
        category->setEnabled(checked);
}

bool SelectSettingsWidget::validateSelection()
{
    // The shared block has no Include box and always counts as included.
    if (!perLayer())
        return true;
    for (QCheckBox* include : qAsConst(m_includeBoxes)) {
        if (include->isChecked())
            return true;
    }
    LvMessageBox::warning(this, QStringLiteral("Error"), tr("At least one layer must be included"), QMessageBox::Ok);
    return false;
}

MediaParams SelectSettingsWidget::selectedMediaParams() const
{
    SelectAdjustmentsSettings settings;
    getSelection(&settings);
    // Without a known file type there is nothing to settle lens corrections against, so the edit
    // is filtered as stored.
    if (m_fileType == 0)
        return settings.selectiveCopy(m_params);
    // "Auto" lens corrections are settled for the image copied from: pasted
    // onto a file of another type they would mean something else.
    MediaParams resolved = m_params;
    // Works on the copy, before filtering, so the settled values are what selectiveCopy sees.
    applyLensCorrectionDefaults(m_fileType, resolved);
    return settings.selectiveCopy(resolved);
}
