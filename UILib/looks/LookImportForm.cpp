/*
 * Builds the shared body of the look import dialogs and answers what the user entered in it. The
 * constructor makes the table, the category row and the buttons; loadFiles then fills the table
 * through addRow and ends the busy state with finishLoading. Table rows keep the order of the
 * files, invalid ones included, so a row number is also the file's index. The category choice
 * hangs on the picklist's item data, where the number of known categories stands for a new one.
 * validateInput is meant to pass before names and chosenCategory are used.
 */
#include "LookImportForm.h"

#include "BusyWidget.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "PicklistWidget.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Wraps a layout in a widget of its own. Setting the layout hands it to the widget and also adopts
// the widgets already added to it, which is why labels and buttons here can be created without a
// parent.
QWidget* boxed(QWidget* parent, QLayout* layout)
{
    auto* holder = new QWidget(parent);
    holder->setLayout(layout);
    return holder;
}

} // namespace

LookImportForm::LookImportForm(QDialog* dialog, const QString& kind, const QString& tableKind,
                               const QStringList& categories, const QString& newCategoryText)
    : QObject(dialog)
    , dialog_(dialog)
    , categories_(categories)
{
    auto* outer = new QVBoxLayout(dialog);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holderLayout = new QVBoxLayout;
    holderLayout->setSpacing(4);
    QWidget* holder = boxed(dialog, holderLayout);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty(kind.toLatin1().constData(), true);
    outer->addWidget(holder);

    auto* controlsLayout = new QHBoxLayout;
    controlsLayout->setSpacing(12);
    controlsLayout->setContentsMargins(20, 20, 20, 20);
    QWidget* controls = boxed(holder, controlsLayout);
    controls->setObjectName(QStringLiteral("controlsHolder"));
    controls->setProperty("OverlayControls", true);
    holderLayout->addWidget(controls);
    auto* leftLayout = new QVBoxLayout;
    leftLayout->setSpacing(0);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* left = boxed(controls, leftLayout);
    left->setObjectName(QStringLiteral("leftHolder"));
    controlsLayout->addWidget(left, 1);

    auto* selectLayout = new QVBoxLayout;
    selectLayout->setSpacing(4);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* select = boxed(controls, selectLayout);
    select->setObjectName(QStringLiteral("selectHolder"));
    select->setProperty("Section", true);
    leftLayout->addWidget(select);
    table = new QTableWidget(0, 2, select);
    table->setObjectName(QStringLiteral("tableWidget"));
    table->setProperty(tableKind.toLatin1().constData(), true);
    table->setHorizontalHeaderLabels({tr("File"), tr("Name")});
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setDefaultSectionSize(200);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    selectLayout->addWidget(table);
    auto* infoLayout = new QHBoxLayout;
    infoLayout->setSpacing(0);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addStretch();
    auto* renameInfo = new QLabel(tr("Double-click in Name column to rename"));
    renameInfo->setObjectName(QStringLiteral("renameInfoLabel"));
    renameInfo->setProperty("Information", true);
    infoLayout->addWidget(renameInfo);
    selectLayout->addWidget(boxed(select, infoLayout));

    // Must exist before the first addPicklistRow call below, which appends its row to this layout.
    settingsLayout_ = new QVBoxLayout;
    settingsLayout_->setSpacing(4);
    settingsLayout_->setContentsMargins(0, 4, 0, 0);
    QWidget* settings = boxed(controls, settingsLayout_);
    settings->setObjectName(QStringLiteral("settingsHolder"));
    leftLayout->addWidget(settings);
    QWidget* categoryRow = addPicklistRow(tr("Category:"), categoryPicklist, "category");
    categoryLineEdit = new QLineEdit(categoryRow);
    categoryLineEdit->setObjectName(QStringLiteral("categoryLineEdit"));
    // The row holds label, picklist and spacer at 0, 1 and 2. The spacer is fetched first, because
    // inserting the line edit at 2 moves it to 3. Either the line edit or the spacer is meant to
    // fill the rest of the row, as onCategoryPicked switches between them.
    categorySpacer = categoryRow->layout()->itemAt(2)->widget();
    static_cast<QHBoxLayout*>(categoryRow->layout())->insertWidget(2, categoryLineEdit);

    auto* buttonLayout = new QHBoxLayout;
    buttonLayout->setSpacing(8);
    buttonLayout->setContentsMargins(0, 8, 0, 0);
    buttonLayout->addStretch();
    busyWidget = new BusyWidget;
    busyWidget->setObjectName(QStringLiteral("busyWidget"));
    busyWidget->setInitialDelay(0);
    busyWidget->setIconHeight(22);
    busyWidget->setFixedSize(22, 22);
    buttonLayout->addWidget(busyWidget);
    cancelButton = new LvPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    importButton = new LvPushButton(tr("Import"));
    importButton->setObjectName(QStringLiteral("importButton"));
    for (QPushButton* button : {cancelButton, importButton}) {
        button->setFlat(true);
        buttonLayout->addWidget(button);
    }
    QWidget* buttons = boxed(holder, buttonLayout);
    buttons->setObjectName(QStringLiteral("buttonHolder"));
    holderLayout->addWidget(buttons);
    importButton->setDefault(true);

    // Each entry carries its index in categories_ as data, and the new-category entry carries the
    // count. With three categories the data are 0, 1, 2 and then 3. Code must compare this data
    // and not the picklist's own index, which the separator may shift.
    for (int i = 0; i < categories_.size(); ++i)
        categoryPicklist->addItem(categories_[i], i);
    categoryPicklist->addSeparator();
    categoryPicklist->addItem(tr("New Category..."), categories_.size());
    // With no categories the new-category entry is the only choice, so the name field stays
    // visible and starts with the suggested text.
    if (categories_.isEmpty()) {
        categoryLineEdit->setText(newCategoryText);
        categoryLineEdit->setFocus();
    } else {
        categoryLineEdit->hide();
    }
    // Re-picking the current entry counts too: it clears the new name.
    connect(categoryPicklist, &PicklistWidget::currentIndexEdited, this, &LookImportForm::onCategoryPicked);
    // Cancel is connected here, while Import is left to the dialog that owns the form.
    connect(cancelButton, &QPushButton::clicked, dialog_, &QDialog::reject);
}

// Writes the new picklist back through the reference, so the caller's pointer is valid as soon as
// this returns. Rows appear in the order of the calls, which puts the category row first.
QWidget* LookImportForm::addPicklistRow(const QString& label, PicklistWidget*& picklist, const char* name)
{
    const QString stem = QLatin1String(name);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* row = boxed(dialog_, layout);
    row->setObjectName(stem + QStringLiteral("Holder"));
    layout->addWidget(new QLabel(label, row));
    picklist = new PicklistWidget(row);
    picklist->setObjectName(stem + QStringLiteral("Picklist"));
    picklist->setProperty("autoDefault", false);
    picklist->setProperty("flat", true);
    layout->addWidget(picklist);
    auto* spacer = new QWidget(row);
    spacer->setObjectName(stem + QStringLiteral("Spacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(spacer);
    settingsLayout_->addWidget(row);
    return row;
}

// Shows the name field for the new-category entry and the spacer for the others. Hiding the field
// leaves its text in place, which does no harm since chosenCategory reads it only for the
// new-category entry.
void LookImportForm::onCategoryPicked(int index)
{
    if (categoryPicklist->itemData(index).toInt() == categories_.size()) {
        categoryLineEdit->clear();
        categoryLineEdit->show();
        categorySpacer->hide();
        categoryLineEdit->setFocus();
    } else {
        categoryLineEdit->hide();
        categorySpacer->show();
    }
}

// The dialog needs its object name before this is called: the form does not set it, and it selects
// the settings group here and in saveGeometry.
void LookImportForm::restoreGeometry()
{
    QSettings settings;
    settings.beginGroup(dialog_->objectName());
    if (settings.contains(QStringLiteral("geometry")))
        dialog_->restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    else
        dialog_->resize(dialog_->minimumSizeHint());
}

void LookImportForm::saveGeometry() const
{
    NativeSettings settings;
    settings.beginGroup(dialog_->objectName());
    settings.setValue(QStringLiteral("geometry"), dialog_->saveGeometry());
}

// An invalid file still gets a row, so that rows and files stay aligned, but without flags it can
// be neither selected nor renamed. A valid file loses only its last suffix: "Warm.v2.cube"
// proposes "Warm.v2".
void LookImportForm::addRow(const QString& path, bool valid)
{
    const int row = table->rowCount();
    table->insertRow(row);
    const QFileInfo info(path);
    auto* file = new QTableWidgetItem(info.fileName());
    auto* name = new QTableWidgetItem(valid ? info.completeBaseName() : tr("Invalid File"));
    file->setFlags(valid ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags);
    name->setFlags(valid ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
    table->setItem(row, 0, file);
    table->setItem(row, 1, name);
}

// Runs last in loading. Import stays disabled when no file was valid, which includes an empty file
// list.
void LookImportForm::finishLoading(bool anyValid)
{
    busyWidget->stop();
    importButton->setEnabled(anyValid);
}

// Without a current entry the data reads as 0: the first category, or the name field when there
// are no categories.
QString LookImportForm::chosenCategory() const
{
    const int index = categoryPicklist->currentData().toInt();
    if (index == categories_.size())
        return categoryLineEdit->text();
    return categories_.value(index);
}

// One name per row, with the placeholder text for invalid files, so the list can be indexed like
// the files. It relies on addRow having put an item into column 1 of each row.
QStringList LookImportForm::names() const
{
    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << table->item(row, 1)->text().trimmed();
    return result;
}

// Stops at the first problem and leaves the user where it can be mended: the blank cell is opened
// for editing, or the category field gets the focus. Names are judged trimmed, so one made of
// spaces counts as blank.
bool LookImportForm::validateInput()
{
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* name = table->item(row, 1);
        if (name->text().trimmed().isEmpty()) {
            LvMessageBox::warning(dialog_, tr("Blank Name"), tr("Name cannot be blank"));
            table->editItem(name);
            return false;
        }
    }
    if (chosenCategory().isEmpty()) {
        LvMessageBox::warning(dialog_, tr("Blank Category"), tr("Category cannot be blank"));
        categoryLineEdit->setFocus();
        return false;
    }
    return true;
}
