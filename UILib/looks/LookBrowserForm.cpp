/*
 * Builds the widgets of a look browser dialog around a preset grid that the caller supplies, and
 * turns button clicks and tile activations into the dialog's accept or reject. The constructor
 * lays everything out, connects it and restores size, columns and search text from the settings;
 * the grid then waits until bind gives it an image and a manager. Search text passes through
 * heldFilter_ on its way to the grid's proxy model, so text entered before binding is kept. Once
 * the dialog has closed, importRequested and currentPresetId tell the caller what the user wanted.
 */
#include "LookBrowserForm.h"

#include "BrowseGraphicsView.h"
#include "BrowseGraphicsWidget.h"
#include "BrowsePresetsProxyModel.h"
#include "DialogForm.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "SearchLineEdit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

// The form is a child of the dialog and goes with it. `kind` serves three uses at once: the
// dialog's object name, its settings group, and the name of a dynamic property set on the holder,
// which a style sheet can match.
LookBrowserForm::LookBrowserForm(QDialog* dialog, const QString& kind, const QString& title,
                                 const QString& searchToolTip, BrowseGraphicsView* gridView, const QString& viewName)
    : QObject(dialog), view(gridView), dialog_(dialog)
{
    dialog->setObjectName(kind);
    dialog->setWindowTitle(title);
    dialog->resize(500, 400);
    dialog->setMinimumSize(500, 400);
    auto* verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(dialog);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty(kind.toLatin1().constData(), true);
    auto* verticalLayout_2 = new QVBoxLayout(holder);
    verticalLayout_2->setSpacing(8);

    auto* top = new QWidget(holder);
    top->setObjectName(QStringLiteral("buttonHolder_3"));
    top->setFixedHeight(24);
    topBar_ = new QHBoxLayout(top);
    topBar_->setSpacing(8);
    topBar_->setContentsMargins(0, 0, 0, 0);
    searchText = new SearchLineEdit(top);
    searchText->setObjectName(QStringLiteral("searchText"));
    searchText->setFixedWidth(140);
    searchText->setToolTip(searchToolTip);
    searchText->setPlaceholderText(tr("Search"));
    topBar_->addWidget(searchText);
    topBar_->addStretch();
    increaseColumnsButton = makeGridSizeButton(top, QStringLiteral("increaseColumnsButton"), false);
    topBar_->addWidget(increaseColumnsButton);
    columnSlider = new QSlider(Qt::Horizontal, top);
    columnSlider->setObjectName(QStringLiteral("columnSlider"));
    columnSlider->setFixedWidth(100);
    columnSlider->setRange(1, 10);
    columnSlider->setPageStep(1);
    columnSlider->setValue(kDefaultColumns);
    // Inverted, so the highest value is at the left: moving the handle right gives fewer columns
    // and thus larger tiles. That is why the button that adds columns stands left of the slider
    // and the one that removes them right.
    columnSlider->setInvertedAppearance(true);
    columnSlider->setToolTip(tr("Adjust the number of columns in the thumbnail grid"));
    topBar_->addWidget(columnSlider);
    decreaseColumnsButton = makeGridSizeButton(top, QStringLiteral("decreaseColumnsButton"), true);
    topBar_->addWidget(decreaseColumnsButton);
    verticalLayout_2->addWidget(top);

    auto* browseHolder = new QWidget(holder);
    browseHolder->setObjectName(QStringLiteral("browseHolder"));
    browseHolder->setProperty("ThumbnailGroupView", true);
    auto* verticalLayout_3 = new QVBoxLayout(browseHolder);
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    // The grid is made by the caller; from here on it belongs to this holder and is deleted with
    // the dialog.
    view->setParent(browseHolder);
    view->setObjectName(viewName);
    verticalLayout_3->addWidget(view);
    verticalLayout_2->addWidget(browseHolder, 1);

    auto* bottom = new QWidget(holder);
    bottom->setObjectName(QStringLiteral("buttonHolder"));
    auto* horizontalLayout_12 = new QHBoxLayout(bottom);
    horizontalLayout_12->setSpacing(8);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    importButton = makeFlatButton(tr("Import"), QStringLiteral("importButton"), bottom, false);
    horizontalLayout_12->addWidget(importButton);
    horizontalLayout_12->addStretch();
    closeButton = makeFlatButton(tr("Close"), QStringLiteral("closeButton"), bottom, false);
    horizontalLayout_12->addWidget(closeButton);
    applyButton = makeFlatButton(tr("Apply"), QStringLiteral("applyButton"), bottom);
    applyButton->setDefault(true);
    horizontalLayout_12->addWidget(applyButton);
    verticalLayout_2->addWidget(bottom);
    verticalLayout->addWidget(holder);
    QWidget::setTabOrder(searchText, view);
    QWidget::setTabOrder(view, increaseColumnsButton);
    QWidget::setTabOrder(increaseColumnsButton, columnSlider);
    QWidget::setTabOrder(columnSlider, decreaseColumnsButton);
    QWidget::setTabOrder(decreaseColumnsButton, importButton);
    QWidget::setTabOrder(importButton, closeButton);
    QWidget::setTabOrder(closeButton, applyButton);

    connect(searchText, &SearchLineEdit::searchTextChanged, this, &LookBrowserForm::setSearchText);
    connect(columnSlider, &QSlider::valueChanged, view->grid(), &BrowseGraphicsWidget::setColumns);
    // Both buttons step the slider instead of the grid, so the slider stays the one source of the
    // column count and its range of 1 to 10 also limits the buttons: at 10 another click changes
    // nothing.
    connect(increaseColumnsButton, &QToolButton::clicked, columnSlider,
            [this] { columnSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    connect(decreaseColumnsButton, &QToolButton::clicked, columnSlider,
            [this] { columnSlider->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    connect(view->grid(), &BrowseGraphicsWidget::currentPresetIdChanged, applyButton,
            [this](const QUuid& uuid) { applyButton->setEnabled(!uuid.isNull()); });
    // Import closes the dialog with the same rejected result as Close; the flag, set before
    // reject, is what tells the two apart afterwards.
    connect(importButton, &QPushButton::clicked, dialog, [this] {
        importRequested_ = true;
        dialog_->reject();
    });
    connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, dialog, &QDialog::accept);
    // Activating a tile (a double click, Return) applies it as Apply does.
    connect(view->grid(), &BrowseGraphicsWidget::thumbnailActivated, dialog, [this](const QUuid& uuid) {
        if (!uuid.isNull())
            dialog_->accept();
    });
    applyButton->setEnabled(false);

    QSettings settings;
    settings.beginGroup(kind);
    // A missing or unreadable geometry falls back to the size hint, but to no less than 500 by
    // 400: a hint of 420 by 460 gives 500 by 460.
    if (!settings.contains(QStringLiteral("geometry"))
        || !dialog->restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        dialog->resize(dialog->sizeHint().expandedTo(QSize(500, 400)));
    // The slider clamps what was stored: 25 becomes 10, and text that is no number reads as 0 and
    // becomes 1.
    columnSlider->setValue(settings.value(QStringLiteral("numColumns"), kDefaultColumns).toInt());
    // The grid has no model to filter until it is bound: the text waits.
    heldFilter_ = settings.value(QStringLiteral("filter")).toString();
    if (!heldFilter_.isEmpty()) {
        // With signals blocked, filling in the stored text does not count as a search by the user;
        // bind applies it later.
        const QSignalBlocker quiet(searchText);
        searchText->setText(heldFilter_);
    }
    // Set explicitly, because valueChanged stays silent when the stored count equals the slider's
    // present value, and the grid would then never be told.
    view->grid()->setColumns(columnSlider->value());
}

void LookBrowserForm::bind(const MediaItemPtr& image, PresetManager* manager)
{
    if (bound_)
        return;
    // Set before the held text is applied, since setSearchText leaves the grid alone while this is
    // false. The text must also follow initialize, as it needs the proxy model.
    bound_ = true;
    // The tiles show the browser's image; its window's screen decides their
    // pixel ratio and colour profile.
    view->initialize(image, manager, view->window()->windowHandle());
    if (!heldFilter_.isEmpty())
        setSearchText(heldFilter_);
    applyButton->setEnabled(!currentPresetId().isNull());
}

// Keeps the text in every case, but filters only once the grid is bound and has a proxy model.
void LookBrowserForm::setSearchText(const QString& text)
{
    heldFilter_ = text;
    if (bound_ && view->grid()->proxyModel())
        view->grid()->proxyModel()->setFilterText(text);
}

QUuid LookBrowserForm::currentPresetId() const
{
    return QUuid(view->grid()->currentPresetId());
}

// Writes to the group the constructor read from: the dialog's object name was set to `kind` there,
// so renaming the dialog in between would separate the two.
void LookBrowserForm::saveSettings() const
{
    NativeSettings settings;
    settings.beginGroup(dialog_->objectName());
    settings.setValue(QStringLiteral("geometry"), dialog_->saveGeometry());
    settings.setValue(QStringLiteral("numColumns"), columnSlider->value());
}
