/*
 * Lays out a list of template components with an editor beneath it and lets the list's selection
 * decide whether the editor is open. Adding, closing and deleting do not touch the editor
 * directly: they change the selection or the model, and onSelection then opens the editor on a row
 * or closes it. The settings pointer is given to the model and the editor together, since the row
 * numbers passed between them count the same components. A model reset is handled apart from this,
 * through closeEditor.
 */
#include "FileNamingConfigurator.h"

#include "FileNamingComponent.h"
#include "FileNamingSettings.h"
#include "FileNamingSettingsModel.h"
#include "IconToolButton.h"
#include "LvPushButton.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Installs the layout on holder by passing it to the constructor, so holder must not have a layout
// yet. Spacing and margins start at zero; callers that want others set them on the result.
QHBoxLayout* rowLayout(QWidget* holder, const char* name)
{
    auto* layout = new QHBoxLayout(holder);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

FileNamingConfigurator::FileNamingConfigurator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileNamingConfigurator"));
    auto* verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("FileNamingConfigurator", true);
    auto* verticalLayout_4 = new QVBoxLayout(holder);
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(4, 4, 6, 0);

    auto* topWidget = new QWidget(holder);
    topWidget->setObjectName(QStringLiteral("topWidget"));
    QHBoxLayout* horizontalLayout_6 = rowLayout(topWidget, "horizontalLayout_6");
    m_model = new FileNamingSettingsModel(this);
    m_listView = new QListView(topWidget);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setMinimumHeight(40);
    // Equal limits pin the list at 40 pixels, so chips that wrap onto further lines are reached by
    // scrolling.
    m_listView->setMaximumHeight(40);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_listView->setDragDropMode(QAbstractItemView::InternalMove);
    m_listView->setDefaultDropAction(Qt::MoveAction);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setMovement(QListView::Snap);
    m_listView->setFlow(QListView::LeftToRight);
    m_listView->setWrapping(true);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setSpacing(2);
    m_listView->setModel(m_model);
    // setModel has just created the view's selection model, so this line and the selectionChanged
    // connection below must come after it. A later setModel would leave both bound to the former
    // selection model.
    m_model->setSelectionModel(m_listView->selectionModel());
    horizontalLayout_6->addWidget(m_listView);
    auto* rightWidget = new QWidget(topWidget);
    rightWidget->setObjectName(QStringLiteral("rightWidget"));
    auto* verticalLayout_2 = new QVBoxLayout(rightWidget);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 2, 0, 0);
    m_addComponentButton = new LvPushButton(tr("Add..."), rightWidget);
    m_addComponentButton->setObjectName(QStringLiteral("addComponentButton"));
    m_addComponentButton->setFlat(true);
    m_addComponentButton->setAutoDefault(false);
    m_addComponentButton->setProperty("Picklist", true);
    m_addComponentButton->setToolTip(tr("Add another component to the file naming template"));
    m_addMenu = new QMenu(m_addComponentButton);
    m_addMenu->setObjectName(QStringLiteral("addMenu"));
    // The type code travels in the action's data, where onAddComponentTriggered reads it back.
    for (int type : FileNamingSettings::componentTypes())
        m_addMenu->addAction(FileNamingSettings::componentTypeName(type))->setData(type);
    m_addComponentButton->setMenu(m_addMenu);
    verticalLayout_2->addWidget(m_addComponentButton);
    verticalLayout_2->addStretch();
    horizontalLayout_6->addWidget(rightWidget);
    verticalLayout_4->addWidget(topWidget);

    m_closeControls = new QWidget(holder);
    m_closeControls->setObjectName(QStringLiteral("closeControls"));
    QHBoxLayout* horizontalLayout_4 = rowLayout(m_closeControls, "horizontalLayout_4");
    QToolButton* closeButton = makeIconToolButton(m_closeControls, QStringLiteral("closeButton"),
                                                  QStringLiteral("move-up"), QString());
    horizontalLayout_4->addStretch();
    horizontalLayout_4->addWidget(closeButton);
    horizontalLayout_4->addStretch();
    // Qt shows children together with their parent unless they were hidden explicitly, so this
    // keeps the editor closed until something is selected.
    m_closeControls->hide();
    verticalLayout_4->addWidget(m_closeControls);

    m_listControls = new QWidget(holder);
    m_listControls->setObjectName(QStringLiteral("listControls"));
    QHBoxLayout* horizontalLayout_2 = rowLayout(m_listControls, "horizontalLayout_2");
    horizontalLayout_2->setContentsMargins(0, 0, 0, 4);
    auto* componentHolder = new QWidget(m_listControls);
    componentHolder->setObjectName(QStringLiteral("fileNamingComponentHolder"));
    componentHolder->setProperty("FileNamingComponentHolder", true);
    QHBoxLayout* horizontalLayout = rowLayout(componentHolder, "horizontalLayout");
    horizontalLayout->setContentsMargins(4, 4, 4, 4);
    m_fileNamingComponent = new FileNamingComponent(componentHolder);
    m_fileNamingComponent->setObjectName(QStringLiteral("fileNamingComponent"));
    // The menu chooses the type and dragging sets the order here, so the editor goes without those
    // controls.
    m_fileNamingComponent->setTypeAndMoveControlsVisible(false);
    horizontalLayout->addWidget(m_fileNamingComponent);
    horizontalLayout_2->addStretch(1);
    horizontalLayout_2->addWidget(componentHolder);
    horizontalLayout_2->addStretch(1);
    m_listControls->hide();
    verticalLayout_4->addWidget(m_listControls);
    verticalLayout_3->addWidget(holder);

    m_informationHolder = new QWidget(this);
    m_informationHolder->setObjectName(QStringLiteral("informationHolder"));
    QHBoxLayout* horizontalLayout_5 = rowLayout(m_informationHolder, "horizontalLayout_5");
    horizontalLayout_5->setSpacing(8);
    auto* informationLabel = new QLabel(tr("Click to edit or delete; drag to reorder"), m_informationHolder);
    informationLabel->setObjectName(QStringLiteral("informationLabel"));
    informationLabel->setProperty("Information", true);
    horizontalLayout_5->addStretch();
    horizontalLayout_5->addWidget(informationLabel);
    verticalLayout_3->addWidget(m_informationHolder);
    verticalLayout_3->addStretch(1);

    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { onSelection(selected); });
    // A replaced template may not have the row the editor was on.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &FileNamingConfigurator::closeEditor);
    connect(m_addMenu, &QMenu::triggered, this, &FileNamingConfigurator::onAddComponentTriggered);
    connect(closeButton, &QToolButton::clicked, this, &FileNamingConfigurator::onCloseClicked);
    // Scoped to this widget: the naming section and each subfolder level have
    // their own list, and the keys act on the one holding the focus.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(key, this);
        // The default context is the whole window, where the same key in two configurators would
        // be ambiguous and neither shortcut would emit activated.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &FileNamingConfigurator::deleteSelected);
    }
}

FileNamingConfigurator::~FileNamingConfigurator() = default;

// Model and editor must get the same object, because onSelection hands the editor a row of the
// model.
void FileNamingConfigurator::setFileNamingSettings(FileNamingSettings* settings)
{
    m_model->setFileNamingSettings(settings);
    m_fileNamingComponent->setFileNamingSettings(settings);
}

FileNamingSettings* FileNamingConfigurator::fileNamingSettings() const
{
    return m_model->fileNamingSettings();
}

void FileNamingConfigurator::setExampleMediaItem(const ImageMediaItem& item)
{
    m_model->setExampleMediaItem(item);
}

const ImageMediaItem& FileNamingConfigurator::exampleMediaItem() const
{
    return m_model->exampleMediaItem();
}

void FileNamingConfigurator::setInformationVisible(bool visible)
{
    m_informationHolder->setVisible(visible);
}

// isVisibleTo ignores whether the window itself is on screen, so the answer is right before the
// first show as well.
bool FileNamingConfigurator::isInformationVisible() const
{
    return m_informationHolder->isVisibleTo(this);
}

void FileNamingConfigurator::disablePrompt()
{
    m_fileNamingComponent->disablePrompt();
}

void FileNamingConfigurator::onAddComponentTriggered(QAction* action)
{
    FileNamingSettings* settings = m_model->fileNamingSettings();
    if (!settings || !action)
        return;
    settings->appendComponent(FileNamingSettings::defaultComponent(action->data().toInt()));
    // Relies on the model having taken up the appended component by now. With three components
    // before the call, rowCount() is 4 and row 3 gets selected.
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    // Selecting the row emits selectionChanged, and onSelection opens the editor on the new
    // component.
    m_listView->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
}

void FileNamingConfigurator::onCloseClicked()
{
    // With nothing left selected, onSelection closes the editor.
    m_listView->selectionModel()->clearSelection();
}

void FileNamingConfigurator::deleteSelected()
{
    // Removes one row per key press, that of the first index if several are selected; without a
    // selection the key does nothing.
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        m_model->removeRows(selected.first().row(), 1);
}

// Gets just the newly selected indexes, so an empty set means that something was deselected, not
// that nothing is selected. Moving from row 0 to row 2 arrives as one change with row 2 in it and
// skips the branch below.
void FileNamingConfigurator::onSelection(const QItemSelection& selected)
{
    if (selected.isEmpty()) {
        // A removal hands the selection to a neighbour in a second change.
        if (!m_listView->selectionModel()->hasSelection())
            closeEditor();
        return;
    }
    m_listControls->show();
    m_closeControls->show();
    m_fileNamingComponent->setRow(selected.indexes().first().row());
}

// Leaves the selection alone. It is also run ahead of a model reset, because the selection model
// then clears itself without emitting selectionChanged and onSelection would not be called.
void FileNamingConfigurator::closeEditor()
{
    m_listControls->hide();
    m_closeControls->hide();
    m_fileNamingComponent->clearRow();
}
