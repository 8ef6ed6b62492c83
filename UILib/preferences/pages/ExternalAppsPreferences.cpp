/*
 * Keeps the editor list, the fields below it and the model in step. A row number means the same
 * definition in the list and in the model, so both must grow and shrink together. Selecting a row
 * loads its definition into the widgets and into one shared naming object; each later edit is
 * written back to the current row at once. loading_ mutes that write-back while a row is being
 * loaded, and previousRow_ remembers whose naming template the shared object holds. Showing the
 * page attaches the naming object and the presets to the widgets, and hiding it detaches them and
 * saves the model.
 */
#include "ExternalAppsPreferences.h"

#include "ChooseApplication.h"
#include "CustomLineEdit.h"
#include "DuplicateExternalEditorDialog.h"
#include "EditorDefinitionFields.h"
#include "ExternalEditorDefinition.h"
#include "ExternalEditorModel.h"
#include "FileNamingPresetManager.h"
#include "FileNamingSettings.h"
#include "FileNamingWidget.h"
#include "FileTypePresetManager.h"
#include "FileTypeWidget.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "ImageSaveOptions.h"
#include "PicklistWidget.h"
#include "PreferencesPaneLayout.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ExternalAppsPreferences::ExternalAppsPreferences(ExternalEditorModel* model, FileTypePresetManager* fileTypePresets,
                                                 FileNamingPresetManager* fileNamingPresets, QWidget* parent)
    : PreferencesPane(parent)
    , model_(model)
    , fileTypePresets_(fileTypePresets)
    , fileNamingPresets_(fileNamingPresets)
    , fileNamingSettings_(new FileNamingSettings)
{
    setObjectName(QStringLiteral("ExternalEditorsPreferences"));
    setWindowTitle(tr("External Editors"));
    setMinimumWidth(492);
    resize(492, 535);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    outer->addLayout(column);

    column->addLayout(EditorDefinitionFields::titleRow("ExternalAppsPreferences", tr("External Editor Definitions"), this, &removeEditorButton_,
                                                       &addEditorButton_));
    editorsListbox_ = new QListWidget(this);
    editorsListbox_->setObjectName(QStringLiteral("editorsListbox"));
    editorsListbox_->setMinimumHeight(150);
    editorsListbox_->setProperty("ListBox", true);
    editorsListbox_->setProperty("ExternalEditorsList", true);
    column->addWidget(editorsListbox_);
    // This local object may go at the end of the constructor, since the widgets belong to the
    // page. The values 0 and 1 become the open modes stored in the model through
    // onOpenPicklistEdited().
    EditorDefinitionFields fields("ExternalAppsPreferences", this, 0, 1);
    editorNameField_ = fields.nameField();
    editorPathField_ = fields.pathField();
    browseFilesButton_ = fields.browseButton();
    openPicklist_ = fields.openPicklist();
    column->addWidget(fields.widget());

    column->addWidget(PreferencesPaneLayout::sectionLabel(tr("Favorite"), this));
    auto* favoriteRow = new QHBoxLayout;
    favoriteRow->setSpacing(8);
    favoriteRow->addWidget(new QLabel(tr("Favorite Editor:"), this));
    favoritePicklist_ = new PicklistWidget(this);
    favoritePicklist_->setObjectName(QStringLiteral("favoritePicklist"));
    favoriteRow->addWidget(favoritePicklist_);
    favoriteRow->addStretch(1);
    column->addLayout(favoriteRow);
    auto* favoriteInfo = new QLabel(tr("Edit selected images in the favorite editor with %1, or edit copies with %2.")
                                        .arg(QKeySequence(Qt::CTRL | Qt::Key_F10).toString(QKeySequence::NativeText),
                                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)
                                                 .toString(QKeySequence::NativeText)),
                                    this);
    favoriteInfo->setObjectName(QStringLiteral("favoriteInfoLabel"));
    favoriteInfo->setWordWrap(true);
    favoriteInfo->setProperty("Information", true);
    column->addWidget(favoriteInfo);

    column->addSpacing(8);
    column->addWidget(PreferencesPaneLayout::sectionLabel(tr("Settings for Copied Images"), this));
    auto* copies = new QLabel(tr("Settings below are applied when using the \"Edit Copy in...\" context menu option."),
                              this);
    copies->setWordWrap(true);
    copies->setProperty("Information", true);
    column->addWidget(copies);
    fileTypeWidget_ = new FileTypeWidget(this);
    fileTypeWidget_->setObjectName(QStringLiteral("fileTypeWidget"));
    column->addWidget(fileTypeWidget_);
    fileNamingWidget_ = new FileNamingWidget(this);
    fileNamingWidget_->setObjectName(QStringLiteral("fileNamingWidget"));
    column->addWidget(fileNamingWidget_);
    column->addStretch(1);
    setTabOrder(editorsListbox_, editorNameField_);
    setTabOrder(editorNameField_, editorPathField_);
    setTabOrder(editorPathField_, favoritePicklist_);

    connect(openPicklist_, &PicklistWidget::currentIndexEdited, this, &ExternalAppsPreferences::onOpenPicklistEdited);
    connect(fileTypeWidget_, &FileTypeWidget::dataChanged, this, &ExternalAppsPreferences::onFileDataChanged);
    fileTypeWidget_->setOutputSharpeningVisible(false);
    fileTypeWidget_->setResolutionVisible(true);
    // Without a preset manager the naming object gets no sequence generator here, and the naming
    // widget no presets.
    if (fileNamingPresets_) {
        fileNamingWidget_->setPresetManager(fileNamingPresets_);
        fileNamingSettings_->setSequenceGenerator(fileNamingPresets_->sequenceGenerator());
    }
    fileNamingWidget_->setConflictOptionsVisible(false);
    connect(fileNamingSettings_, &FileNamingSettings::dataChanged, this, &ExternalAppsPreferences::onFileDataChanged);
    connect(editorNameField_, &QLineEdit::textChanged, this, &ExternalAppsPreferences::on_editorNameField_textChanged);
    connect(editorPathField_, &QLineEdit::textChanged, this, &ExternalAppsPreferences::on_editorPathField_textChanged);
    connect(editorNameField_, &CustomLineEdit::lostFocus, this, &ExternalAppsPreferences::on_editorNameField_lostFocus);

    updateExample();
    for (int row = 0; model_ && row < model_->rowCount(); ++row)
        editorsListbox_->addItem(model_->name(row));
    // Also makes the first connection of the favourite list, so no connect for it stands in this
    // constructor.
    rebuildFavorites();
    connect(editorsListbox_, &QListWidget::currentItemChanged, this,
            &ExternalAppsPreferences::OnEditorSelectionChanged);
    connect(addEditorButton_, &QToolButton::clicked, this, &ExternalAppsPreferences::OnAddEditor);
    connect(removeEditorButton_, &QToolButton::clicked, this, &ExternalAppsPreferences::OnRemoveEditor);
    connect(browseFilesButton_, &QToolButton::clicked, this, &ExternalAppsPreferences::OnBrowseFiles);
    const bool any = model_ && model_->rowCount() > 0;
    setEditorControlsEnabled(any);
    // Comes after the selection signal is connected, because it is this change from no row to row
    // 0 that loads the first definition into the fields.
    if (any)
        editorsListbox_->setCurrentRow(0);
}

ExternalAppsPreferences::~ExternalAppsPreferences()
{
    // The naming object has no parent and is deleted here, while the naming widget lives on until
    // the base class deletes its children. Detaching first keeps the widget from holding a
    // dangling pointer.
    fileNamingWidget_->setFileNamingSettings(nullptr);
    delete fileNamingSettings_;
}

// Covers just the controls that edit the selected definition. The list, the add and remove buttons
// and the favourite stay usable, so a first editor can still be added.
void ExternalAppsPreferences::setEditorControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{ browseFilesButton_, fileTypeWidget_, fileNamingWidget_,
                                                              editorNameField_, editorPathField_, openPicklist_ })
        control->setEnabled(enabled);
}

bool ExternalAppsPreferences::namingIsValid()
{
    return fileNamingSettings_->validate(QString(), false, this);
}

bool ExternalAppsPreferences::validate()
{
    // The naming widget is disabled while there are no editors, and then there is no template to
    // check. Otherwise the shared naming object is checked, which holds the template of the row
    // loaded last.
    return !fileNamingWidget_->isEnabled() || namingIsValid();
}

// Reads the format from the file type widget, so it has to run after that widget has been given
// its new settings.
void ExternalAppsPreferences::updateExample()
{
    std::shared_ptr<ImageMediaItem> sample = FileNamingSettings::exampleMediaItem();
    int format = fileTypeWidget_->fileType();
    // Copies in the original format are written as TIFF.
    if (format == 0)
        format = 4;
    // The extension follows the output format: with format 0 the lookup uses 4, and the sample is
    // Photo_001 with the TIFF extension.
    sample->setFileName(QStringLiteral("%1.%2").arg(QStringLiteral("Photo_001"), fileFormatExtension(format)));
    fileNamingWidget_->setExampleMediaItem(*sample);
}

// Builds the list anew from the model, so it is called after each change of a name or of the
// number of rows. An entry carries its model row as data, and "None" carries -1.
void ExternalAppsPreferences::rebuildFavorites()
{
    // Filling the list is not a choice of favourite.
    disconnect(favoritePicklist_, &PicklistWidget::currentIndexChanged, this,
               &ExternalAppsPreferences::onFavoriteCurrentIndexChanged);
    favoritePicklist_->clear();
    favoritePicklist_->addItem(tr("None"), -1);
    const int rows = model_ ? model_->rowCount() : 0;
    // A favourite that matches no row, such as -1, leaves "None" selected, since the loop below
    // then never moves the selection.
    const int favorite = model_ ? model_->favorite() : -1;
    favoritePicklist_->setCurrentIndex(0);
    favoritePicklist_->addSeparator();
    for (int row = 0; row < rows; ++row) {
        favoritePicklist_->addItem(model_->name(row), row);
        // The row cannot serve as the list index because "None" comes first: row 0 is never at
        // index 0. The entry is therefore found by its data.
        if (row == favorite)
            favoritePicklist_->setCurrentIndex(favoritePicklist_->findData(row));
    }
    // Pairs with the disconnect above. Without that, each rebuild would add one more connection,
    // and clearing the list could overwrite the stored favourite.
    connect(favoritePicklist_, &PicklistWidget::currentIndexChanged, this,
            &ExternalAppsPreferences::onFavoriteCurrentIndexChanged);
}

void ExternalAppsPreferences::onFavoriteCurrentIndexChanged(int)
{
    // Stores the entry's data, not its index, so "None" arrives in the model as -1.
    if (model_)
        model_->setFavorite(favoritePicklist_->currentData().toInt());
}

void ExternalAppsPreferences::onOpenPicklistEdited(int)
{
    const int row = editorsListbox_->currentRow();
    if (model_ && row >= 0)
        model_->setOpenMode(row, openPicklist_->currentData().toInt());
}

// Runs when the current item changes, and is called directly by takeRow(). It loads the current
// row, or empties the fields when there is none.
void ExternalAppsPreferences::OnEditorSelectionChanged()
{
    const int row = editorsListbox_->currentRow();
    if (!model_)
        return;
    if (row < 0) {
        // With no current row the text slots return early, so clearing the fields writes nothing
        // to the model.
        editorNameField_->clear();
        editorPathField_->clear();
        openPicklist_->setCurrentIndex(0);
        loading_ = true;
        fileTypeWidget_->setSettings(ImageSaveOptions());
        *fileNamingSettings_ = FileNamingSettings();
        loading_ = false;
        previousRow_ = -1;
        updateExample();
        return;
    }
    // The new row is not loaded yet, so the naming object still holds the template of
    // previousRow_. Going from row 0 to row 2 checks row 0's template; if it fails, row 2 is not
    // loaded and row 0 is selected again. That second change finds previousRow_ equal to row and
    // skips the check, so it does not ask twice.
    if (previousRow_ != -1 && previousRow_ != row && previousRow_ < model_->rowCount() && !namingIsValid()) {
        // Back to the definition whose template needs mending, once this
        // change of selection has finished.
        QPointer<ExternalAppsPreferences> page = this;
        // Copied because previousRow_ may have changed by the time the timer fires. The count is
        // checked then too, as rows may have been removed meanwhile.
        const int back = previousRow_;
        QTimer::singleShot(0, this, [page, back] {
            if (page && back < page->editorsListbox_->count())
                page->editorsListbox_->setCurrentRow(back);
        });
        return;
    }
    // The text slots run during these calls, but the list already has the new row as current, so
    // they just write that row's own name and path back.
    editorNameField_->setText(model_->name(row));
    editorPathField_->setText(model_->path(row));
    const int mode = openPicklist_->findData(model_->openMode(row));
    if (mode >= 0)
        openPicklist_->setCurrentIndex(mode);
    ImageSaveOptions options;
    model_->applyToSaveOptions(row, options);
    options.naming.setSequenceGenerator(fileNamingSettings_->sequenceGenerator());
    // Without this flag, a dataChanged from the file type widget would reach onFileDataChanged()
    // while the naming object still holds the previous row's template, and that template would be
    // stored in the new row.
    loading_ = true;
    fileTypeWidget_->setSettings(options);
    // Read before the assignment and set again after it, so the naming object keeps the same
    // generator whatever the assignment brings along.
    SequenceGenerator* generator = fileNamingSettings_->sequenceGenerator();
    *fileNamingSettings_ = options.naming;
    fileNamingSettings_->setSequenceGenerator(generator);
    loading_ = false;
    // Set only once the load is complete, so it names the row whose template is in the naming
    // object.
    previousRow_ = row;
    updateExample();
}

// Serves both the file type widget and the naming object. Whichever of them changed, the file
// settings and the template are gathered into one set of options and stored together in the
// current row.
void ExternalAppsPreferences::onFileDataChanged()
{
    const int row = editorsListbox_->currentRow();
    if (loading_ || !model_ || row < 0)
        return;
    ImageSaveOptions options;
    fileTypeWidget_->getSettings(options);
    options.naming = *fileNamingSettings_;
    model_->setFromSaveOptions(row, options);
    updateExample();
}

// Appends the chosen application as a new definition and selects it. An empty path means nothing
// was chosen and leaves everything as it was.
void ExternalAppsPreferences::OnAddEditor()
{
    if (!model_)
        return;
    const QString path = chooseApplication();
    if (path.isEmpty())
        return;
    setEditorControlsEnabled(true);
    ExternalEditorDefinition definition;
    // baseName() stops at the first dot, so a file called photo.tool.exe gives the name "photo".
    definition.name = QFileInfo(path).baseName();
    definition.path = path;
    openPicklist_->setCurrentIndex(openPicklist_->findData(definition.openMode));
    // The model must have the definition before the list selects it, as the selection change reads
    // the new row from the model. Selecting the last list row relies on the definition being last
    // in the model as well.
    model_->addEditor(definition);
    editorsListbox_->addItem(definition.name);
    editorsListbox_->setCurrentRow(editorsListbox_->count() - 1);
    // Puts the user in the name field, so leaving it checks whether the name taken from the file
    // is unique.
    editorNameField_->setFocus(Qt::OtherFocusReason);
    rebuildFavorites();
}

// Needs a model and a valid row, which both callers check first. They also rebuild the favourites
// afterwards, since the rows behind the removed one have moved up.
void ExternalAppsPreferences::takeRow(int row)
{
    // The list picks a neighbour as the item goes, while the definition is
    // still in the model; once it is gone the neighbour is shown again from
    // its own row.
    previousRow_ = -1;
    // takeItem() hands the item over, so it must be deleted here. With rows A, B and C, taking A
    // selects B while B is still row 1 in the model; after removeEditor(0) B is row 0 and is
    // loaded from there. With previousRow_ at -1, an unusable template in A cannot stop its
    // removal.
    delete editorsListbox_->takeItem(row);
    model_->removeEditor(row);
    // The selection change during takeItem() may have set this to a row number from before the
    // removal.
    previousRow_ = -1;
    if (editorsListbox_->currentRow() >= 0)
        OnEditorSelectionChanged();
    if (model_->rowCount() == 0)
        setEditorControlsEnabled(false);
}

// The row is read before the question is asked. The page is tested after the answer, because the
// question runs an event loop in which the page may be destroyed.
void ExternalAppsPreferences::OnRemoveEditor()
{
    const int row = editorsListbox_->currentRow();
    if (!model_ || row < 0)
        return;
    QPointer<ExternalAppsPreferences> page = this;
    if (!EditorDefinitionFields::confirmRemoval("ExternalAppsPreferences", nullptr) || !page)
        return;
    takeRow(row);
    rebuildFavorites();
}

void ExternalAppsPreferences::OnBrowseFiles()
{
    const int row = editorsListbox_->currentRow();
    if (!model_ || row < 0)
        return;
    const QString path = chooseApplication();
    if (path.isEmpty())
        return;
    // Setting the text already stores a changed path through on_editorPathField_textChanged(). The
    // cursor goes to the front so that a long path shows its beginning.
    editorPathField_->setText(path);
    editorPathField_->setCursorPosition(0);
    model_->setPath(row, path);
}

// Runs for typing and for setText() alike. The name is stored without a uniqueness check, which
// waits until the field loses the focus, so a half-typed name may match another one for a while.
void ExternalAppsPreferences::on_editorNameField_textChanged(const QString& text)
{
    const int row = editorsListbox_->currentRow();
    if (!model_ || row < 0)
        return;
    editorsListbox_->item(row)->setText(text);
    model_->setName(row, editorNameField_->text());
    rebuildFavorites();
}

void ExternalAppsPreferences::on_editorPathField_textChanged(const QString&)
{
    const int row = editorsListbox_->currentRow();
    if (model_ && row >= 0)
        model_->setPath(row, editorPathField_->text());
}

// Opens the duplicate dialog when the name left in the field is not unique. The dialog works on
// the same model row, so the list and the field have to be brought in line with the model
// afterwards.
void ExternalAppsPreferences::on_editorNameField_lostFocus()
{
    const int row = editorsListbox_->currentRow();
    if (!model_ || row < 0 || model_->isNameUnique(editorNameField_->text()))
        return;
    QPointer<ExternalAppsPreferences> page = this;
    DuplicateExternalEditorDialog dialog(this, model_, row);
    const int result = dialog.exec();
    // The page may have gone with its window while the dialog ran.
    if (!page)
        return;
    if (result == 1) {
        takeRow(row);
    } else {
        const QString name = model_->name(row);
        editorsListbox_->item(row)->setText(name);
        // The model already holds this name, so the text slot has nothing to store, and the
        // favourites are rebuilt below anyway.
        const QSignalBlocker quiet(editorNameField_);
        editorNameField_->setText(name);
    }
    rebuildFavorites();
}

// The widgets hold the naming object and the presets just while the page is shown. Rows loaded
// before that are not lost, as they go into the page's own naming object.
void ExternalAppsPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    fileNamingWidget_->setFileNamingSettings(fileNamingSettings_);
    fileTypeWidget_->setPresetManager(fileTypePresets_);
}

// The base class handles the event first, then the widgets are detached and the model is saved.
// Edits are already in the model by now, so nothing has to be collected from the fields.
void ExternalAppsPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    fileNamingWidget_->setFileNamingSettings(nullptr);
    fileTypeWidget_->setPresetManager(nullptr);
    if (model_)
        model_->save();
}
