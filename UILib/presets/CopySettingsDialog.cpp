/*
 * Lets the user choose which adjustments to copy, in a SelectSettingsWidget inside a scroll area,
 * and gives the result through selectedMediaParams. The constructor builds the form and then calls
 * restoreState, which remembers the widget's initial selection for the Defaults button before
 * applying a stored one. The selection is stored in accept, so cancelling leaves the stored one
 * alone, while the geometry is stored by the destructor either way. Both use the dialog's object
 * name as their settings group.
 */
#include "CopySettingsDialog.h"

#include "DialogForm.h"

#include "LvPushButton.h"
#include "MediaParams.h"
#include "NativeSettings.h"
#include "SelectSettingsWidget.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

LvPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* made = new LvPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    made->setFlat(true);
    // Push buttons in a dialog are auto-default otherwise, and Enter would press whichever has the
    // focus; this way it goes to Copy, the default button.
    made->setAutoDefault(false);
    return made;
}

} // namespace

CopySettingsDialog::CopySettingsDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // Also the settings group for restoreState and saveState, so it has to be set before either
    // runs, and a new name would lose the stored values.
    setObjectName(QStringLiteral("CopySettingsDialog"));
    setWindowTitle(tr("Copy Settings"));
    resize(774, 264);
    QWidget* holder = makeDialogHolder(this, "CopySettingsDialog");
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    holderLayout->setSpacing(8);

    auto* scroll = new QScrollArea(holder);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setMinimumSize(750, 200);
    // The contents follow the scroll area's width instead of keeping their own size.
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("scrollAreaContentsLayout"));
    contentsLayout->setSpacing(8);
    const QMargins margins = contentsLayout->contentsMargins();
    contentsLayout->setContentsMargins(20, margins.top(), 40, margins.bottom());
    widget_ = new SelectSettingsWidget(contents);
    widget_->setObjectName(QStringLiteral("selectSettingsWidget"));
    contentsLayout->addWidget(widget_);
    scroll->setWidget(contents);
    holderLayout->addWidget(scroll);

    auto* buttons = new QWidget(holder);
    buttons->setObjectName(QStringLiteral("buttonHolder"));
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout_12"));
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    LvPushButton* all = button("selectAllButton", tr("Select All"), buttons);
    LvPushButton* none = button("selectNoneButton", tr("Select None"), buttons);
    LvPushButton* reset = button("defaultsButton", tr("Defaults"), buttons);
    summaryLabel_ = new QLabel(buttons);
    summaryLabel_->setObjectName(QStringLiteral("summaryLabel"));
    LvPushButton* cancel = button("cancelButton", tr("Cancel"), buttons);
    LvPushButton* copy = button("copyButton", tr("Copy"), buttons);
    copy->setDefault(true);
    row->addWidget(all);
    row->addWidget(none);
    row->addWidget(reset);
    row->addStretch();
    row->addWidget(summaryLabel_);
    row->addWidget(cancel);
    row->addWidget(copy);
    holderLayout->addWidget(buttons);

    connect(all, &QPushButton::clicked, widget_, &SelectSettingsWidget::selectAll);
    connect(none, &QPushButton::clicked, widget_, &SelectSettingsWidget::selectNone);
    connect(reset, &QPushButton::clicked, this, &CopySettingsDialog::defaults);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, &CopySettingsDialog::accept);
    // Comes last, since it reads and sets widget_ and may size the dialog from the finished
    // layout.
    restoreState();
}

CopySettingsDialog::~CopySettingsDialog()
{
    // Runs in the destructor's body, where the window still exists and saveGeometry can read it.
    saveState();
}

void CopySettingsDialog::setMediaParams(const MediaParams& params, int fileType)
{
    widget_->setMediaParams(params, fileType);
    // New parameters can change the columns, so the width is measured only after the widget has
    // them.
    fitScrollAreaToColumns();
}

void CopySettingsDialog::showEvent(QShowEvent* event)
{
    // The style sheet's fonts are known once the dialog is polished.
    QDialog::showEvent(event);
    fitScrollAreaToColumns();
}

// Widens the scroll area so that the columns fit without scrolling sideways. The vertical bar is
// counted even while hidden, so its appearing does not cover a column. For example, columns of
// 800, a bar of 16 and a frame of 1 give 818, while columns of 600 give 618 and the least width of
// 750 applies.
void CopySettingsDialog::fitScrollAreaToColumns()
{
    constexpr int kLeastWidth = 750;
    const int columns = scroll_->widget()->minimumSizeHint().width();
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    scroll_->setMinimumWidth(std::max(kLeastWidth, columns + bar + 2 * scroll_->frameWidth()));
}

MediaParams CopySettingsDialog::selectedMediaParams() const
{
    return widget_->selectedMediaParams();
}

void CopySettingsDialog::restoreState()
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // Without a usable stored geometry the layout's own size hint replaces the size set in the
    // constructor.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint());
    // Has to be read before a stored selection is applied, or Defaults would bring back the stored
    // choice. The early returns below leave this selection showing.
    widget_->getSelection(&defaultSelection_);
    const QByteArray stored = settings.value(QStringLiteral("selectAdjustmentsSettings")).toByteArray();
    if (stored.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored, &error);
    // Anything but an all-layers selection shows the defaults.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    SelectAdjustmentsSettings selection;
    selection.fromJson(document.object());
    if (!selection.perLayer())
        widget_->setSelection(&selection);
}

void CopySettingsDialog::saveState()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

void CopySettingsDialog::defaults()
{
    // Changes only what is shown; nothing is stored until Copy is pressed.
    widget_->setSelection(&defaultSelection_);
}

void CopySettingsDialog::accept()
{
    // A selection that fails validation leaves the dialog open and stores nothing.
    if (!widget_->validateSelection())
        return;
    SelectAdjustmentsSettings selection;
    widget_->getSelection(&selection);
    // A per-layer choice fits only this image: it is used, not kept.
    if (!selection.perLayer()) {
        QJsonObject json;
        selection.toJson(json);
        QSettings settings;
        settings.beginGroup(objectName());
        // Written as compact JSON bytes under the key restoreState reads, so the two must change
        // together. After a per-layer choice the earlier stored selection stays in place.
        settings.setValue(QStringLiteral("selectAdjustmentsSettings"), QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    // Closes with the Accepted result, and only after the selection has been read and stored.
    QDialog::accept();
}
