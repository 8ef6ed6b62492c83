/*
 * Runs a two-pane dialog with a tree of presets and categories on the left and, on the right, a
 * stack of pages for the current row. Tree signals lead to updateControls, which picks the page
 * and keeps the shown node in m_currentNode; typing leads to onDataEdited, which sets m_modified
 * and enables Apply and Revert. While m_modified is set the page holds text that has not been
 * written back, so moving to another row or closing the window asks the user first. apply writes a
 * preset's fields directly but renames a category through the model, and revert reloads the page.
 * setPresetManager must come first: until then the tree has no model, and import, export and
 * delete return at once.
 */
#include "ManagePresetsDialog.h"

#include "CheckedSaveFile.h"
#include "DialogForm.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetItemModel.h"
#include "PresetItemNode.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "ShowInShell.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSettings>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Serves both as the settings group and as the dialog's object name, so changing it also loses the
// stored geometry and folders.
const QString kGroup = QStringLiteral("ManagePresetsDialog");
const QString kGeometry = QStringLiteral("geometry");
const QString kSplitter = QStringLiteral("splitter");
const QString kExportDirectory = QStringLiteral("exportDirectory");
const QString kImportDirectory = QStringLiteral("importDirectory");

// A preset file larger than this is no preset file; it is not read.
constexpr qint64 kMaximumImportBytes = 64 * 1024 * 1024;

// Holds the one replacement for the file dialogs, shared by all instances of the dialog. A
// function-local static is built on first use, so it does not depend on the order in which globals
// are initialised. While it is empty, chooseFile falls back to QFileDialog.
ManagePresetsDialog::FileChooser& currentFileChooser()
{
    static ManagePresetsDialog::FileChooser chooser;
    return chooser;
}

// Passing the widget to the constructor installs the layout on it, and the widget then owns the
// layout; callers need not delete the result.
QVBoxLayout* vertical(const QString& name, QWidget* on, int spacing)
{
    auto* layout = new QVBoxLayout(on);
    layout->setObjectName(name);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Plain pointers to the dialog's widgets. Qt's parent-child tree owns the widgets, so destroying
// the Form frees none of them.
struct ManagePresetsDialog::Form {
    QWidget* holder = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* navigation = nullptr;
    QTreeView* presetTreeView = nullptr;
    QWidget* importExportHolder = nullptr;
    LvPushButton* exportButton = nullptr;
    LvPushButton* importButton = nullptr;
    QWidget* controls = nullptr;
    QStackedWidget* controlStack = nullptr;
    QWidget* blankPage = nullptr;
    QWidget* presetPage = nullptr;
    PresetWidget* presetWidget = nullptr;
    QWidget* categoryPage = nullptr;
    QLabel* label_7 = nullptr;
    QLineEdit* categoryNameEdit = nullptr;
    QWidget* buttonHolder = nullptr;
    LvPushButton* deleteButton = nullptr;
    LvPushButton* revertButton = nullptr;
    LvPushButton* applyButton = nullptr;

    // Builds the widget tree without connecting anything or loading state; the constructor does
    // both afterwards. The order in which the three pages join controlStack matters, because the
    // rest of the class selects them by number.
    void setupUi(QDialog* dialog)
    {
        dialog->resize(663, 382);
        QVBoxLayout* verticalLayout = vertical(QStringLiteral("verticalLayout"), dialog, 0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        holder = new QWidget(dialog);
        holder->setObjectName(QStringLiteral("holder"));
        holder->setProperty("ManagePresetsDialog", true);
        QVBoxLayout* verticalLayout_4 = vertical(QStringLiteral("verticalLayout_4"), holder, 0);
        splitter = new QSplitter(Qt::Horizontal, holder);
        splitter->setObjectName(QStringLiteral("splitter"));
        splitter->setHandleWidth(12);
        // Together with the minimum width of the navigation pane, this stops the user from
        // dragging either pane down to nothing.
        splitter->setChildrenCollapsible(false);
        verticalLayout_4->addWidget(splitter);

        navigation = new QWidget(splitter);
        navigation->setObjectName(QStringLiteral("navigation"));
        navigation->setMinimumWidth(220);
        QVBoxLayout* verticalLayout_2 = vertical(QStringLiteral("verticalLayout_2"), navigation, 8);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        presetTreeView = new QTreeView(navigation);
        presetTreeView->setObjectName(QStringLiteral("presetTreeView"));
        presetTreeView->setAcceptDrops(true);
        presetTreeView->setDragEnabled(true);
        // InternalMove accepts drops that come from this same view, so rows can be rearranged
        // within the tree but not dragged in from another widget.
        presetTreeView->setDragDropMode(QAbstractItemView::InternalMove);
        presetTreeView->setDefaultDropAction(Qt::MoveAction);
        // Several rows can be selected for export, yet the right-hand page follows just the
        // current row. Selection and current index are therefore handled separately throughout the
        // class.
        presetTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        presetTreeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        presetTreeView->setProperty("PresetTree", true);
        presetTreeView->header()->setVisible(false);
        verticalLayout_2->addWidget(presetTreeView);
        importExportHolder = new QWidget(navigation);
        importExportHolder->setObjectName(QStringLiteral("importExportHolder"));
        auto* horizontalLayout = new QHBoxLayout(importExportHolder);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        exportButton =
            makeFlatButton(ManagePresetsDialog::tr("Export Selected"), QStringLiteral("exportButton"),
                           importExportHolder, false);
        importButton = makeFlatButton(ManagePresetsDialog::tr("Import"), QStringLiteral("importButton"),
                                      importExportHolder, false);
        horizontalLayout->addWidget(exportButton);
        // No width of its own: the pane's first share is just wide enough for
        // both buttons under the style sheet.
        horizontalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout->addWidget(importButton);
        verticalLayout_2->addWidget(importExportHolder);

        controls = new QWidget(splitter);
        controls->setObjectName(QStringLiteral("controls"));
        controls->setProperty("PresetControls", true);
        QVBoxLayout* verticalLayout_3 = vertical(QStringLiteral("verticalLayout_3"), controls, 20);
        verticalLayout_3->setContentsMargins(20, 20, 20, 20);
        controlStack = new QStackedWidget(controls);
        controlStack->setObjectName(QStringLiteral("controlStack"));
        // Created without a parent, as are the other two pages; addWidget hands them to the stack.
        // This one becomes index 0, presetPage index 1 and categoryPage index 2, the numbers
        // updateControls passes to setCurrentIndex.
        blankPage = new QWidget();
        blankPage->setObjectName(QStringLiteral("blankPage"));
        controlStack->addWidget(blankPage);
        presetPage = new QWidget();
        presetPage->setObjectName(QStringLiteral("presetPage"));
        QVBoxLayout* verticalLayout_5 = vertical(QStringLiteral("verticalLayout_5"), presetPage, 0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        presetWidget = new PresetWidget(presetPage);
        presetWidget->setObjectName(QStringLiteral("presetWidget"));
        verticalLayout_5->addWidget(presetWidget);
        controlStack->addWidget(presetPage);
        categoryPage = new QWidget();
        categoryPage->setObjectName(QStringLiteral("categoryPage"));
        QVBoxLayout* verticalLayout_6 = vertical(QStringLiteral("verticalLayout_6"), categoryPage, 0);
        verticalLayout_6->setContentsMargins(0, 0, 0, 0);
        auto* widget_2 = new QWidget(categoryPage);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        auto* gridLayout_2 = new QGridLayout(widget_2);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setSpacing(8);
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        label_7 = new QLabel(ManagePresetsDialog::tr("Category"), widget_2);
        label_7->setObjectName(QStringLiteral("label_7"));
        categoryNameEdit = new QLineEdit(widget_2);
        categoryNameEdit->setObjectName(QStringLiteral("categoryNameEdit"));
        gridLayout_2->addWidget(label_7, 0, 0);
        gridLayout_2->addWidget(categoryNameEdit, 0, 1);
        verticalLayout_6->addWidget(widget_2);
        verticalLayout_6->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        controlStack->addWidget(categoryPage);
        verticalLayout_3->addWidget(controlStack);

        buttonHolder = new QWidget(controls);
        buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
        auto* horizontalLayout_2 = new QHBoxLayout(buttonHolder);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(8);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        deleteButton =
            makeFlatButton(ManagePresetsDialog::tr("Delete"), QStringLiteral("deleteButton"), buttonHolder, false);
        revertButton =
            makeFlatButton(ManagePresetsDialog::tr("Revert"), QStringLiteral("revertButton"), buttonHolder, false);
        applyButton =
            makeFlatButton(ManagePresetsDialog::tr("Apply"), QStringLiteral("applyButton"), buttonHolder, false);
        // Enter pressed in one of the line edits clicks the default button, so it applies the
        // edit. With nothing pending the button is disabled and Enter does nothing.
        applyButton->setDefault(true);
        horizontalLayout_2->addWidget(deleteButton);
        horizontalLayout_2->addWidget(revertButton);
        horizontalLayout_2->addWidget(applyButton);
        verticalLayout_3->addWidget(buttonHolder);
        verticalLayout->addWidget(holder);
    }
};

// Builds the form, wires the widgets and restores the window layout. The tree stays empty, and its
// own signals unconnected, until setPresetManager supplies a model.
ManagePresetsDialog::ManagePresetsDialog(QWidget* parent)
    : QDialog(parent,
              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_form(std::make_unique<Form>())
{
    setObjectName(kGroup);
    m_form->setupUi(this);
    setWindowTitle(tr("Manage Presets"));
    Form& f = *m_form;
    f.presetTreeView->header()->hide();
    f.exportButton->setEnabled(false);
    // Starts on the blank page with the buttons hidden, the state updateControls also chooses when
    // no row is both current and selected.
    f.controlStack->setCurrentIndex(0);
    f.buttonHolder->hide();
    connect(f.exportButton, &QPushButton::clicked, this, &ManagePresetsDialog::exportSelected);
    connect(f.importButton, &QPushButton::clicked, this, &ManagePresetsDialog::import);
    connect(f.deleteButton, &QPushButton::clicked, this, &ManagePresetsDialog::onDeleteClicked);
    connect(f.revertButton, &QPushButton::clicked, this, &ManagePresetsDialog::revert);
    connect(f.applyButton, &QPushButton::clicked, this, &ManagePresetsDialog::apply);
    PresetWidget* widget = f.presetWidget;
    connect(widget->hiddenCheckBox(), &QCheckBox::clicked, this, &ManagePresetsDialog::onHiddenClicked);
    // textEdited reports typing but not setText, so filling the field from code does not count as
    // an edit. The description box below has no such signal: QTextEdit::textChanged fires for
    // both, which is why updateControls clears the modified flag last.
    connect(widget->nameEdit(), &QLineEdit::textEdited, this, &ManagePresetsDialog::onDataEdited);
    connect(widget->categoryPicklist(), &PicklistWidget::currentIndexEdited, this, &ManagePresetsDialog::onDataEdited);
    connect(widget->descriptionEdit(), &QTextEdit::textChanged, this, &ManagePresetsDialog::onDataEdited);
    connect(f.categoryNameEdit, &QLineEdit::textEdited, this, &ManagePresetsDialog::onDataEdited);

    QSettings settings;
    settings.beginGroup(kGroup);
    // The geometry key decides for both values, since the destructor writes them together. On a
    // first run the window is 700 wide and the splitter shares it as 250 for the tree and 450 for
    // the page.
    if (settings.contains(kGeometry)) {
        restoreGeometry(settings.value(kGeometry).toByteArray());
        f.splitter->restoreState(settings.value(kSplitter).toByteArray());
    } else {
        resize(700, 400);
        f.splitter->setSizes({250, 450});
    }
}

// Saves the layout here rather than on close, so it is kept whichever way the dialog was
// dismissed. The body runs before members and child widgets are destroyed, so the splitter can
// still be asked for its state.
ManagePresetsDialog::~ManagePresetsDialog()
{
    NativeSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(kGeometry, saveGeometry());
    settings.setValue(kSplitter, m_form->splitter->saveState());
}

// Returns the chooser that was in force so that a caller can put it back later. Passing an empty
// one restores the ordinary file dialogs.
ManagePresetsDialog::FileChooser ManagePresetsDialog::setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(currentFileChooser());
    currentFileChooser() = std::move(chooser);
    return previous;
}

// Takes effect once: a null manager is ignored, and so is a later call after one has been
// accepted. The manager is kept as a plain pointer, while the model is created as a child of the
// dialog.
void ManagePresetsDialog::setPresetManager(PresetManager* manager)
{
    if (m_manager || !manager)
        return;
    m_manager = manager;
    m_model = new PresetItemModel(manager, this);
    QTreeView* tree = m_form->presetTreeView;
    // setModel gives the view a new selection model, so the connections to selectionModel()
    // further down have to be made after this line.
    tree->setModel(m_model);
    m_form->presetWidget->setPresetManager(manager, false);
    Preset* selected = manager->selectedPreset();
    // The manager's selected preset is made current before currentChanged is connected, so this
    // first choice does not run the handler. The default preset is left out, and the dialog then
    // opens on the blank page.
    if (selected && selected != manager->defaultPreset()) {
        const QModelIndex index = m_model->indexForPreset(selected);
        tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
        tree->scrollTo(index);
    }
    updateControls();
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ManagePresetsDialog::onCurrentChanged);
    // Called by hand because the selection made above was not reported to the slot; it sets the
    // initial state of the export button.
    onSelectionChanged(tree->selectionModel()->selection(), QItemSelection());
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ManagePresetsDialog::onSelectionChanged);
    connect(m_model, &PresetItemModel::renamingCategory, this, &ManagePresetsDialog::onRenamingCategory);
    connect(m_model, &PresetItemModel::categoryRenamed, this, &ManagePresetsDialog::onCategoryRenamed);
}

// Tests the node whose page is shown, not the tree's current row. The two differ while an edit is
// pending and the user has already moved to another row.
bool ManagePresetsDialog::showsPreset() const
{
    return m_currentNode && m_currentNode->isPreset();
}

bool ManagePresetsDialog::showsCategory() const
{
    return m_currentNode && m_currentNode->isCategory();
}

// Changes the flag and the two buttons together. Setting m_modified directly would leave Apply and
// Revert out of step with it.
void ManagePresetsDialog::setModified(bool modified)
{
    m_modified = modified;
    m_form->revertButton->setEnabled(modified);
    m_form->applyButton->setEnabled(modified);
}

// Puts a name in the category field ready to be typed over. Because setText does not emit
// textEdited, this leaves the modified flag alone.
void ManagePresetsDialog::focusCategoryName(const QString& name)
{
    QLineEdit* edit = m_form->categoryNameEdit;
    edit->setText(name);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

// Brings the right-hand side into line with the tree. It is called after many kinds of change and
// returns early when the proper page is already up, so repeated calls do not reset what the user
// is typing.
void ManagePresetsDialog::updateControls()
{
    if (m_restoringSelection || !m_model)
        return;
    Form& f = *m_form;
    QItemSelectionModel* selection = f.presetTreeView->selectionModel();
    // A row has to be both current and selected to be shown. Ctrl-clicking the current row
    // deselects it but leaves it current, and the blank page then appears.
    const QModelIndex current = selection->currentIndex();
    PresetItemNode* node =
        current.isValid() && selection->isSelected(current) ? m_model->nodeForIndex(current) : nullptr;
    // Two null nodes do not prove that the page is right: m_currentNode can be null while a preset
    // page is still up. For example, with page 1 showing and both nodes null, the test below fails
    // and the code goes on to switch to page 0.
    const bool blankShown = f.controlStack->currentIndex() == 0;
    if (node == m_currentNode.data() && (node || blankShown))
        return;
    // Pending edits stay until the user has answered for them: the change
    // of the current index asks (a keyboard step changes the selection
    // before the current index).
    if (m_modified && m_currentNode)
        return;
    // The widget drops the earlier preset before another node is taken over, so it is not left
    // pointing at a preset whose page is no longer shown.
    f.presetWidget->setPreset(nullptr);
    m_currentNode = node;
    if (!node || node->isRoot()) {
        f.controlStack->setCurrentIndex(0);
        f.buttonHolder->hide();
    } else if (node->isPreset()) {
        f.controlStack->setCurrentIndex(1);
        f.presetWidget->setPreset(node->preset());
        // Factory presets get no Delete, Revert or Apply. Their one change, the hidden box, takes
        // effect at once in onHiddenClicked.
        f.buttonHolder->setVisible(!node->preset()->isFactory());
        f.deleteButton->show();
    } else {
        f.controlStack->setCurrentIndex(2);
        focusCategoryName(node->category());
        f.buttonHolder->show();
        // Delete works on presets alone, as onDeleteClicked returns for anything else, so the
        // button is hidden for a category.
        f.deleteButton->hide();
    }
    f.deleteButton->setEnabled(true);
    // Has to stay last: filling the page above can emit the description's textChanged, which would
    // mark the fresh page as edited.
    setModified(false);
}

// Without pending edits this just updates the page. Otherwise the user must settle them: a
// successful Apply or a Revert lets the move go ahead, while Cancel puts the earlier row back.
void ManagePresetsDialog::onCurrentChanged(const QModelIndex&, const QModelIndex& previous)
{
    if (!m_modified) {
        updateControls();
        return;
    }
    // The delayed setCurrentIndex below emits this signal again with the edits still pending;
    // without this return the question would come up a second time.
    if (m_restoringSelection)
        return;
    LvMessageBox box(QMessageBox::NoIcon, tr("Outstanding Changes"),
                     tr("You must Apply or Revert the outstanding changes before selecting another preset."),
                     QMessageBox::NoButton, this);
    QPushButton* applyButton = box.addButton(tr("Apply"), QMessageBox::ApplyRole);
    QPushButton* revertButton = box.addButton(tr("Revert"), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(applyButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    // The comma runs apply first and then tests its result. If apply refuses a blank name,
    // m_modified stays true, the condition fails, and the last branch treats the click like
    // Cancel.
    if (box.clickedButton() == applyButton && (apply(), !m_modified)) {
        updateControls();
    } else if (box.clickedButton() == revertButton) {
        revert();
        updateControls();
    } else {
        // The pending edits and the page stay; the earlier preset becomes
        // current again once the view has finished its own change.
        m_restoringSelection = true;
        // The lambda runs from the event loop, when the model may have changed. A persistent index
        // follows its row through such changes, where a plain QModelIndex could go stale.
        const QPersistentModelIndex back(previous);
        QTimer::singleShot(0, this, [this, back] {
            m_form->presetTreeView->selectionModel()->setCurrentIndex(back, QItemSelectionModel::SelectCurrent);
            // Cleared only after the index is back, so that the signals sent by setCurrentIndex
            // still find the flag set and updateControls leaves the edited page alone.
            m_restoringSelection = false;
        });
    }
}

// Export needs just some selected row, whichever is current. updateControls runs as well because
// deselecting the current row changes the page without changing the current index.
void ManagePresetsDialog::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    m_form->exportButton->setEnabled(!m_form->presetTreeView->selectionModel()->selection().isEmpty());
    updateControls();
}

// Notes whether the category is open while its old row can still be asked; onCategoryRenamed uses
// the answer to reopen the row under the new name.
void ManagePresetsDialog::onRenamingCategory(const QModelIndex& modelIndex)
{
    m_categoryWasExpanded = m_form->presetTreeView->isExpanded(modelIndex);
}

// Finds the category again by its new name among the root's children, makes it current and
// restores its expanded state. An empty name skips the search. The saved flag is cleared either
// way, so it cannot leak into a later rename.
void ManagePresetsDialog::onCategoryRenamed(bool, const QString& newCategory, bool factoryPresetsNotMoved)
{
    QTreeView* tree = m_form->presetTreeView;
    if (!newCategory.isEmpty() && m_model) {
        for (PresetItemNode* child : m_model->rootNode()->children()) {
            if (child->isCategory() && child->category() == newCategory) {
                const QModelIndex index = m_model->indexForNode(child);
                tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
                if (m_categoryWasExpanded)
                    tree->expand(index);
                tree->scrollTo(index);
                break;
            }
        }
    }
    m_categoryWasExpanded = false;
    if (factoryPresetsNotMoved) {
        // Puts the shown node's own category name back in the field before the warning, so the
        // field matches the tree again when the message closes.
        focusCategoryName(m_currentNode ? m_currentNode->category() : QString());
        LvMessageBox::warning(this, tr("Factory Presets"), tr("Factory presets cannot be moved to other categories"),
                              QMessageBox::Ok);
    }
}

// Runs on each keystroke, but just the first one after a load, apply or revert changes the flag
// and the buttons.
void ManagePresetsDialog::onDataEdited()
{
    if (!m_modified)
        setModified(true);
}

// Deletes the shown preset once the user confirms. The preset pointer is taken first, because
// m_currentNode is cleared before the manager is called.
void ManagePresetsDialog::onDeleteClicked()
{
    if (!showsPreset() || !m_manager)
        return;
    Preset* preset = m_currentNode->preset();
    if (preset->isFactory() || !PresetEditor::confirmDelete(this, preset))
        return;
    // Pending edits are dropped first. If m_modified were still set, a change of the current row
    // during the deletion would bring up the question about outstanding changes for a preset that
    // is going away.
    if (m_modified)
        revert();
    // The page lets go of the preset before the manager destroys it.
    m_form->presetWidget->setPreset(nullptr);
    m_currentNode = nullptr;
    m_form->controlStack->setCurrentIndex(0);
    m_form->buttonHolder->hide();
    m_manager->deletePreset(preset);
    // Shows whichever row the tree has made current after the removal, or keeps the blank page if
    // there is none.
    updateControls();
}

// Passes the box's state straight to the manager with no Apply step, since the button row is
// hidden for factory presets. Other presets are ignored here.
void ManagePresetsDialog::onHiddenClicked(bool hidden)
{
    if (!showsPreset() || !m_manager)
        return;
    Preset* preset = m_currentNode->preset();
    if (preset->isFactory())
        m_manager->setPresetHidden(preset, hidden);
}

// Both file prompts go through here, so a chooser set with setFileChooser replaces them together.
// Callers treat an empty path as a cancelled choice.
QString ManagePresetsDialog::chooseFile(const QString& caption, const QString& start, const QString& filter,
                                        bool forSaving)
{
    if (currentFileChooser())
        return currentFileChooser()(this, caption, start, filter, forSaving);
    return forSaving ? QFileDialog::getSaveFileName(this, caption, start, filter)
                     : QFileDialog::getOpenFileName(this, caption, start, filter);
}

// Returns the folder stored under the key or, if there is none, a default worked out from the
// user's standard folders.
QString ManagePresetsDialog::rememberedFolder(const QString& key) const
{
    QSettings settings;
    settings.beginGroup(kGroup);
    // Many Linux desktops have no Desktop folder: Documents, else home.
    QString start = QDir::homePath();
    // The last match wins, so Desktop beats Documents when both exist. Qt may return the home
    // folder for a location that is not set up; skipping that case keeps it from replacing a
    // Documents folder already found.
    for (const auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::DesktopLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && folder != QDir::homePath())
            start = folder;
    }
    return settings.value(key, start).toString();
}

// Stores the folder holding the file, with symbolic links resolved, and not the file itself.
void ManagePresetsDialog::rememberFolder(const QString& key, const QString& file)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(key, QFileInfo(file).absoluteDir().canonicalPath());
}

// Asks for a target, gathers the selected presets, writes them and offers to reveal the file. The
// path is settled, suffix included, before the check for an existing file, so the question
// concerns the name that will really be written.
void ManagePresetsDialog::exportSelected()
{
    if (!m_manager || !m_model)
        return;
    const QModelIndexList selected = m_form->presetTreeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QString start = QDir(rememberedFolder(kExportDirectory)).filePath(m_manager->storeFileName());
    QString path = chooseFile(tr("Select Export File"), start, QStringLiteral("*.presets"), true);
    if (path.isEmpty())
        return;
    // Not every file dialog applies the filter's suffix.
    if (!path.endsWith(QLatin1String(".presets"), Qt::CaseInsensitive))
        path += QStringLiteral(".presets");
    // Remembered before the overwrite question, so the next export starts in this folder even if
    // the user now answers No.
    rememberFolder(kExportDirectory, path);
    if (QFileInfo::exists(path)
        && LvMessageBox::question(this, tr("Confirm Overwrite"),
                                  tr("'%1' already exists: overwrite?").arg(QFileInfo(path).fileName()),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return;

    // A set, because a preset can be reached twice. Selecting a category that holds A and B, and B
    // as well, still yields two presets, not three.
    QSet<Preset*> chosen;
    for (const QModelIndex& index : selected) {
        PresetItemNode* node = m_model->nodeForIndex(index);
        if (!index.isValid() || !node)
            continue;
        if (node->isPreset()) {
            chosen.insert(node->preset());
        } else if (node->isCategory()) {
            for (PresetItemNode* child : node->children()) {
                if (child->isPreset())
                    chosen.insert(child->preset());
            }
        }
    }
    // Walking the manager's list gives the export the manager's order; the set has no order of its
    // own, and the selection follows the user's clicks.
    QList<Preset*> presets;
    for (Preset* preset : m_manager->presets()) {
        if (chosen.contains(preset))
            presets.append(preset);
    }
    const QByteArray bytes = m_manager->exportPresets(presets);

    // Written beside the target and put in its place whole, so a failed
    // write leaves an earlier file as it was.
    CheckedSaveFile file(path);
    file.setChosenByUser();
    // The steps are chained so that commit is reached only when the file opened and the full
    // number of bytes was accepted. A short write counts as a failure.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        LvMessageBox::warning(this, tr("Error Writing File"), tr("Could not write to file '%1'").arg(path),
                              QMessageBox::Ok);
        return;
    }
    const QString count = presets.size() == 1 ? tr("1 preset") : tr("%1 presets").arg(presets.size());
    LvMessageBox box(QMessageBox::Information, tr("Export Succsessful"), tr("%1 successfully exported").arg(count),
                     QMessageBox::NoButton, this);
    QPushButton* reveal = box.addButton(showInShellText(), QMessageBox::YesRole);
    reveal->setMinimumWidth(125);
    QPushButton* close = box.addButton(tr("Close"), QMessageBox::NoRole);
    box.setDefaultButton(close);
    box.exec();
    if (box.clickedButton() == reveal)
        showInShell({path});
}

// Reads a chosen file whole and passes its bytes to the manager. Success is judged by how much the
// preset list has grown.
void ManagePresetsDialog::import()
{
    if (!m_manager)
        return;
    const QString path = chooseFile(tr("Select File"), rememberedFolder(kImportDirectory),
                                    tr("Presets (*.presets)"), false);
    if (path.isEmpty())
        return;
    rememberFolder(kImportDirectory, path);
    QFile file(path);
    // The size is tested before readAll, so an oversized file is turned down without being loaded
    // into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumImportBytes) {
        LvMessageBox::warning(this, tr("Error Reading File"), tr("Could not read file '%1'").arg(path),
                              QMessageBox::Ok);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const int before = m_manager->presets().size();
    const bool read = m_manager->importPresets(bytes);
    const int after = m_manager->presets().size();
    // With 12 presets before and 15 after, the message reports 3 imported. A file that was read
    // but added nothing gets the same warning as one that could not be understood.
    if (read && after > before) {
        LvMessageBox::information(this, tr("Successful Import"), tr("%1 presets imported").arg(after - before),
                                  QMessageBox::Ok);
    } else {
        LvMessageBox::warning(this, tr("Error Reading File"),
                              tr("No '%1' presets found in file '%2'").arg(m_manager->name(), path), QMessageBox::Ok);
    }
}

// Writes the page back to the preset or the category. Callers can tell a refusal by m_modified
// still being true on return; onCurrentChanged and closeEvent both rely on this.
void ManagePresetsDialog::apply()
{
    // A blank name or category would file the preset under nothing: the
    // edit stays pending until it is mended or reverted.
    if (showsPreset() && m_form->presetWidget->name().trimmed().isEmpty()) {
        LvMessageBox::warning(this, tr("Blank Name"), tr("Preset name cannot be blank"), QMessageBox::Ok);
        return;
    }
    if (showsCategory() && m_form->categoryNameEdit->text().trimmed().isEmpty()) {
        LvMessageBox::warning(this, tr("Blank Category"), tr("Preset category cannot be blank"), QMessageBox::Ok);
        return;
    }
    // Cleared before anything is written, because the changes below can move rows and so change
    // the current index. With the flag still set, onCurrentChanged would ask about the very edits
    // being applied.
    if (m_modified)
        setModified(false);
    if (showsPreset() && m_manager) {
        Preset* preset = m_currentNode->preset();
        PresetWidget* widget = m_form->presetWidget;
        // All three texts are copied before the first setter runs, so a page refresh set off by
        // one change cannot alter the values still to be written.
        const QString name = widget->name();
        const QString category = widget->category();
        const QString description = widget->description();
        // Brackets the three setters as one update; endUpdate must follow on each path, so avoid
        // adding an early return in between.
        m_manager->beginUpdate();
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setPresetDescription(description);
        m_manager->endUpdate();
        // A new name or category can place the row elsewhere in the tree, so the view is scrolled
        // to keep it in sight.
        m_form->presetTreeView->scrollTo(m_form->presetTreeView->selectionModel()->currentIndex());
    } else if (showsCategory() && m_model) {
        const QModelIndex index = m_model->indexForNode(m_currentNode);
        // Saved for onCategoryRenamed, which opens the renamed row again if it was open here.
        m_categoryWasExpanded = m_form->presetTreeView->isExpanded(index);
        // The rename goes through the model with the role that in-place editing in a tree view
        // also uses, so both routes end in the same setData.
        m_model->setData(index, m_form->categoryNameEdit->text().trimmed(), Qt::EditRole);
    }
}

// Nothing typed reaches the preset or category before apply, so undoing it means loading the page
// again from the node. Clearing the widget and then setting the same preset makes it refill its
// fields.
void ManagePresetsDialog::revert()
{
    if (m_modified)
        setModified(false);
    if (showsPreset()) {
        Preset* preset = m_currentNode->preset();
        m_form->presetWidget->setPreset(nullptr);
        m_form->presetWidget->setPreset(preset);
    } else if (showsCategory()) {
        focusCategoryName(m_currentNode->category());
    }
}

// Escape works in two steps: with edits pending it reverts them and the dialog stays open, and the
// next press closes it. Returning here keeps QDialog from handling the key too, which would close
// the dialog on the first press.
void ManagePresetsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_modified)
            revert();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lets the window close only when no edit is left hanging, either on the page or in the tree.
void ManagePresetsDialog::closeEvent(QCloseEvent* event)
{
    if (!m_modified) {
        auto* editing = qobject_cast<QLineEdit*>(focusWidget());
        // A line edit inside the tree is the editor for renaming a row in place. Its text is not
        // covered by m_modified, so closing is refused while it has the focus.
        if (editing && m_form->presetTreeView->isAncestorOf(editing)) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
        return;
    }
    LvMessageBox box(QMessageBox::Warning, tr("Unsaved Changes"), tr("You have unsaved changes. What do you want to do?"),
                     QMessageBox::NoButton, this);
    box.addButton(tr("Cancel"), QMessageBox::NoRole);
    QPushButton* revertButton = box.addButton(tr("Revert"), QMessageBox::ResetRole);
    QPushButton* applyButton = box.addButton(tr("Apply"), QMessageBox::ApplyRole);
    box.setDefaultButton(applyButton);
    box.exec();
    // Cancel needs no branch of its own. The outcome is read from m_modified below, which both a
    // successful apply and a revert clear.
    if (box.clickedButton() == applyButton)
        apply();
    else if (box.clickedButton() == revertButton)
        revert();
    // Cancel, or an apply refused for a blank text: the edit stays pending
    // and the dialog open.
    if (m_modified) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
