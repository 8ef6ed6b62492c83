/*
 * Shows one preset, or blank fields for a new one, in an editable form, and hands the entered
 * values out through getters without writing them to the preset. Data comes in through setPreset,
 * which also follows later changes of the preset, or through setPresetDetails, which needs no
 * preset. The category picklist stores positions in m_categories as entry data, with -1 for none
 * and the list's size for a new category; filling, selecting and reading all depend on that
 * coding. refresh switches between the factory, user and blank states.
 */
#include "PresetWidget.h"

#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetItemModel.h"
#include "PresetManager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

// Holds pointers into the widget tree and owns nothing: setupUi gives each widget and layout a
// parent that deletes it. The pointers are null until setupUi has run.
struct PresetWidget::Form {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* holder = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLabel* categoryLabel = nullptr;
    QWidget* categoryHolder = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    PicklistWidget* categoryPicklist = nullptr;
    QLineEdit* categoryEdit = nullptr;
    QWidget* categorySpacer = nullptr;
    QLabel* descriptionLabel = nullptr;
    QTextEdit* descriptionEdit = nullptr;
    QLabel* hiddenLabel = nullptr;
    QCheckBox* hiddenCheckBox = nullptr;

    static QLabel* label(const QString& name, const QString& text, QWidget* parent)
    {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setProperty("Section", false);
        return l;
    }

    void setupUi(QWidget* widget)
    {
        if (widget->objectName().isEmpty())
            widget->setObjectName(QStringLiteral("PresetWidget"));
        widget->resize(343, 289);
        widget->setWindowTitle(PresetWidget::tr("Preset"));
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        holder = new QWidget(widget);
        holder->setObjectName(QStringLiteral("holder"));
        gridLayout = new QGridLayout(holder);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(8);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        nameLabel = label(QStringLiteral("nameLabel"), PresetWidget::tr("Name"), holder);
        nameEdit = new QLineEdit(holder);
        nameEdit->setObjectName(QStringLiteral("nameEdit"));
        gridLayout->addWidget(nameLabel, 0, 0);
        gridLayout->addWidget(nameEdit, 0, 1);

        categoryLabel = label(QStringLiteral("categoryLabel"), PresetWidget::tr("Category"), holder);
        categoryHolder = new QWidget(holder);
        categoryHolder->setObjectName(QStringLiteral("categoryHolder"));
        horizontalLayout = new QHBoxLayout(categoryHolder);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(8);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        categoryPicklist = new PicklistWidget(categoryHolder);
        categoryPicklist->setObjectName(QStringLiteral("categoryPicklist"));
        categoryEdit = new QLineEdit(categoryHolder);
        categoryEdit->setObjectName(QStringLiteral("categoryEdit"));
        // Takes turns with categoryEdit: onCategoryIndexChanged shows one and hides the other, so
        // something fills the rest of the row beside the picklist in both cases.
        categorySpacer = new QWidget(categoryHolder);
        categorySpacer->setObjectName(QStringLiteral("categorySpacer"));
        categorySpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        horizontalLayout->addWidget(categoryPicklist);
        horizontalLayout->addWidget(categoryEdit);
        horizontalLayout->addWidget(categorySpacer);
        gridLayout->addWidget(categoryLabel, 1, 0);
        gridLayout->addWidget(categoryHolder, 1, 1);

        descriptionLabel = label(QStringLiteral("descriptionLabel"), PresetWidget::tr("Description"), holder);
        descriptionEdit = new QTextEdit(holder);
        descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
        descriptionEdit->setMinimumSize(250, 75);
        // Pasted formatting is dropped, in line with description(), which returns plain text only.
        descriptionEdit->setAcceptRichText(false);
        gridLayout->addWidget(descriptionLabel, 2, 0, Qt::AlignTop);
        gridLayout->addWidget(descriptionEdit, 2, 1);

        hiddenLabel = label(QStringLiteral("hiddenLabel"), PresetWidget::tr("Hidden"), holder);
        hiddenCheckBox = new QCheckBox(holder);
        hiddenCheckBox->setObjectName(QStringLiteral("hiddenCheckBox"));
        hiddenCheckBox->setToolTip(PresetWidget::tr("Factory presets can be hidden, but not deleted or edited"));
        gridLayout->addWidget(hiddenLabel, 3, 0);
        gridLayout->addWidget(hiddenCheckBox, 3, 1);
        verticalLayout->addWidget(holder);
    }
};

PresetWidget::PresetWidget(QWidget* parent) : QWidget(parent), m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    // Connected before any entry exists, so the handler also runs for changes made while the
    // picklist is being filled.
    connect(m_form->categoryPicklist, &PicklistWidget::currentIndexChanged, this,
            &PresetWidget::onCategoryIndexChanged);
    // With no preset yet this sets up the blank state, hiding the category edit and the hidden
    // row.
    refresh();
}

// Defined here, where Form is a complete type, as deleting it through the smart pointer requires.
PresetWidget::~PresetWidget() = default;

Preset* PresetWidget::preset() const { return m_preset.data(); }
QLineEdit* PresetWidget::nameEdit() const { return m_form->nameEdit; }
PicklistWidget* PresetWidget::categoryPicklist() const { return m_form->categoryPicklist; }
QLineEdit* PresetWidget::categoryEdit() const { return m_form->categoryEdit; }
QTextEdit* PresetWidget::descriptionEdit() const { return m_form->descriptionEdit; }
QCheckBox* PresetWidget::hiddenCheckBox() const { return m_form->hiddenCheckBox; }

void PresetWidget::setPresetManager(PresetManager* manager, bool categoryRequired)
{
    m_manager = manager;
    m_model = new PresetItemModel(manager, this);
    // Must precede the fill, since fillCategories reads the flag to decide whether to offer
    // "None".
    m_categoryRequired = categoryRequired;
    updateCategories();
    // Rows coming or going may mean that a category appeared or vanished; fillCategories returns
    // early when the list is still the same.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PresetWidget::updateCategories);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PresetWidget::updateCategories);
}

void PresetWidget::showSelectedPreset()
{
    if (m_manager)
        setPreset(m_manager->selectedPreset());
}

// Fills the picklist from a given list, so it works without a manager.
void PresetWidget::setCategories(const QStringList& categories, bool categoryRequired)
{
    m_categoryRequired = categoryRequired;
    fillCategories(categories);
}

void PresetWidget::updateCategories()
{
    if (m_manager)
        fillCategories(m_manager->categories(false));
}

void PresetWidget::fillCategories(const QStringList& categories)
{
    PicklistWidget* picklist = m_form->categoryPicklist;
    // An unchanged list leaves the current choice and any typed category alone; a refill would end
    // in updateCurrentCategory and replace them.
    if (categories == m_categories && picklist->count() > 0)
        return;
    m_categories = categories;
    picklist->clear();
    if (!m_categoryRequired) {
        picklist->addItem(tr("None"), -1);
        picklist->addSeparator();
    }
    // The unnamed category gets no entry, but the others keep their position in the full list as
    // data. For the list "", "Bass", "Drums" the data are 1 for Bass, 2 for Drums and 3 for the
    // new-category entry.
    for (int i = 0; i < m_categories.size(); ++i) {
        if (!m_categories.at(i).isEmpty())
            picklist->addItem(m_categories.at(i), i);
    }
    picklist->addSeparator();
    // The size is one past the last position, so it cannot collide with a real category.
    picklist->addItem(tr("New Category..."), m_categories.size());
    updateCurrentCategory();
}

// A shown preset decides the category; without one the manager's previous category is proposed,
// which is what rememberCategory stored. With neither, the empty name selects the first entry.
void PresetWidget::updateCurrentCategory()
{
    QString category;
    if (m_preset)
        category = m_preset->presetCategory();
    else if (m_manager)
        category = m_manager->previousCategory();
    selectCategory(category);
}

void PresetWidget::selectCategory(const QString& category)
{
    PicklistWidget* picklist = m_form->categoryPicklist;
    if (category.isEmpty()) {
        picklist->setCurrentIndex(0);
        return;
    }
    // Entry indexes differ from list positions because of "None", the separators and the skipped
    // unnamed category, so the entry is looked up by its data. A name that is not in the list
    // gives position -1, which is the data of "None" if that entry exists; a negative lookup
    // result is raised to 0.
    const int position = m_categories.indexOf(category);
    const int entry = picklist->findData(position);
    picklist->setCurrentIndex(qMax(entry, 0));
}

// Ignores the index it is given and judges by the entry's data, which keeps its meaning however
// the entries are arranged.
void PresetWidget::onCategoryIndexChanged(int)
{
    // Read before the visibility changes, because hiding a focused widget takes the focus away
    // from it.
    const bool editHadFocus = m_form->categoryEdit->hasFocus();
    const bool newCategory = isNewCategory();
    m_form->categoryEdit->setVisible(newCategory);
    m_form->categorySpacer->setVisible(!newCategory);
    if (newCategory) {
        m_form->categoryEdit->clear();
        // The default is offered only while there are no categories at all; otherwise the edit
        // starts empty.
        if (!m_defaultCategory.isEmpty() && m_categories.isEmpty())
            m_form->categoryEdit->setText(m_defaultCategory);
        m_form->categoryEdit->setFocus(Qt::OtherFocusReason);
    } else if (editHadFocus) {
        // The focus moves to the name only if the edit being hidden had it; elsewhere it is left
        // where the user put it.
        m_form->nameEdit->setFocus(Qt::OtherFocusReason);
        m_form->nameEdit->selectAll();
    }
}

// Showing the same preset again is a no-op, so text the user has typed survives such a call.
void PresetWidget::setPreset(Preset* preset)
{
    if (preset == m_preset)
        return;
    // The old preset is unhooked first, or its later changes would overwrite the fields of the new
    // one. The refresh with no preset then returns the form to its blank, editable state, which is
    // also the final state when the new preset is null.
    if (m_preset) {
        disconnect(m_preset, &Preset::presetNameChanged, m_form->nameEdit, &QLineEdit::setText);
        disconnect(m_preset, &Preset::presetCategoryChanged, this, &PresetWidget::updateCurrentCategory);
        disconnect(m_preset, &Preset::presetDescriptionChanged, this, &PresetWidget::setDescriptionText);
        m_preset = nullptr;
        refresh();
    }
    m_preset = preset;
    if (m_preset) {
        // A change made to the preset elsewhere replaces what the matching field holds, including
        // text being typed there.
        connect(m_preset, &Preset::presetNameChanged, m_form->nameEdit, &QLineEdit::setText);
        connect(m_preset, &Preset::presetCategoryChanged, this, &PresetWidget::updateCurrentCategory);
        connect(m_preset, &Preset::presetDescriptionChanged, this, &PresetWidget::setDescriptionText);
        refresh();
    }
}

// Brings the fields and their access in line with m_preset. The factory branch returns early,
// because makeEditable would unlock the fields and hide the row it has just shown.
void PresetWidget::refresh()
{
    Form& f = *m_form;
    if (m_preset) {
        f.nameEdit->setText(m_preset->presetName());
        updateCurrentCategory();
        setDescriptionText(m_preset->presetDescription());
        if (m_preset->isFactory()) {
            f.nameEdit->setReadOnly(true);
            f.descriptionEdit->setReadOnly(true);
            f.categoryPicklist->setEnabled(false);
            f.hiddenLabel->show();
            f.hiddenCheckBox->show();
            // The hidden flag is asked of the manager, not of the preset, so without a manager the
            // box stays unchecked.
            f.hiddenCheckBox->setChecked(m_manager && m_manager->isPresetHidden(m_preset));
            return;
        }
        makeEditable();
        return;
    }
    f.nameEdit->clear();
    f.nameEdit->setReadOnly(false);
    // Without a manager the picklist is left as it is; when the constructor calls this it has no
    // entries yet.
    if (m_manager)
        f.categoryPicklist->setCurrentIndex(0);
    // Hidden directly, so the result does not hinge on the picklist reporting a change of index.
    f.categoryEdit->hide();
    f.categoryPicklist->setEnabled(true);
    clearDescriptionText();
    hideHiddenRow();
}

// Puts the cursor in the name with all of it selected, so typing replaces it at once.
void PresetWidget::makeEditable()
{
    Form& f = *m_form;
    f.nameEdit->setReadOnly(false);
    f.nameEdit->setFocus(Qt::OtherFocusReason);
    f.nameEdit->selectAll();
    f.categoryPicklist->setEnabled(true);
    hideHiddenRow();
}

// Besides hiding the row it unlocks the description, which both the blank and the user-preset
// state need after a factory preset. Unchecking the box keeps a factory preset's mark from
// lingering.
void PresetWidget::hideHiddenRow()
{
    Form& f = *m_form;
    f.descriptionEdit->setReadOnly(false);
    f.hiddenLabel->hide();
    f.hiddenCheckBox->hide();
    f.hiddenCheckBox->setChecked(false);
}

// Fills the form from plain values and leaves m_preset as it is. A category that is not in the
// list selects the first entry instead of being added.
void PresetWidget::setPresetDetails(const QString& name, const QString& category, const QString& description)
{
    m_form->nameEdit->setText(name);
    selectCategory(category);
    setDescriptionText(description);
    makeEditable();
}

QString PresetWidget::name() const
{
    return m_form->nameEdit->text();
}

// Decodes the entry data: -1 gives an empty name, the list's size gives the typed text exactly as
// entered, and other values index m_categories. With two categories, 1 yields the second and 2
// yields the text of the edit.
QString PresetWidget::category() const
{
    const QVariant data = m_form->categoryPicklist->currentData();
    // Without this test an invalid value would convert to 0 and be taken for the first category.
    if (!data.isValid())
        return QString();
    const int position = data.toInt();
    if (position == -1)
        return QString();
    if (position == m_categories.size())
        return m_form->categoryEdit->text();
    return m_categories.value(position);
}

QString PresetWidget::description() const
{
    return m_form->descriptionEdit->toPlainText();
}

bool PresetWidget::isNewCategory() const
{
    const QVariant data = m_form->categoryPicklist->currentData();
    // The validity test matters when there are no categories: an invalid value converts to 0,
    // which would equal the size of the empty list.
    return data.isValid() && data.toInt() == m_categories.size();
}

bool PresetWidget::isPresetHidden() const
{
    // isHidden reports whether the box itself was hidden, so the answer is right even while the
    // window is not on screen; isVisible would be false then.
    return !m_form->hiddenCheckBox->isHidden() && m_form->hiddenCheckBox->isChecked();
}

// Stores the chosen or typed category for updateCurrentCategory to propose next time. Trimming
// turns " Bass " into "Bass", so that stray blanks do not defeat the exact comparison in
// selectCategory.
void PresetWidget::rememberCategory()
{
    if (m_manager)
        m_manager->setPreviousCategory(category().trimmed());
}

// Pins the edit to the minimum height given in setupUi, so that it no longer grows with the form.
void PresetWidget::fixDescriptionHeight()
{
    m_form->descriptionEdit->setFixedHeight(75);
}

// QTextEdit has no signal for user edits alone: textChanged fires for text set by code too.
// Blocking it keeps a refresh from looking like typing to listeners.
void PresetWidget::setDescriptionText(const QString& description)
{
    const QSignalBlocker blocker(m_form->descriptionEdit);
    m_form->descriptionEdit->setPlainText(description);
}

void PresetWidget::clearDescriptionText()
{
    const QSignalBlocker blocker(m_form->descriptionEdit);
    m_form->descriptionEdit->clear();
}
