#include "VideoPreferences.h"

#include "ChooseApplication.h"
#include "CustomLineEdit.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "PreferencesPaneLayout.h"
#include "VideoPlayer.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* toolButton(const QString& name, const QString& text, const QString& toolTip, int side, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(side, side);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoRaise(true);
    button->setText(text);
    button->setToolTip(toolTip);
    return button;
}

// The name an application goes by: its file name up to the first dot.
QString applicationName(const QString& path)
{
    return QFileInfo(path).baseName();
}

} // namespace

VideoPreferences::VideoPreferences(VideoPlayer* player, QWidget* parent) : PreferencesPane(parent), player_(player)
{
    setObjectName(QStringLiteral("VideoPreferences"));
    setWindowTitle(tr("Video"));
    resize(319, 261);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("PanelPreferences", true);
    layout->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(PreferencesPaneLayout::sectionLabel(tr("Playback"), holder));
    QHBoxLayout* modeRow = PreferencesPaneLayout::row(column, 8);
    modeRow->addWidget(new QLabel(tr("Mode"), holder));
    modePicklist_ = new PicklistWidget(holder);
    modePicklist_->setObjectName(QStringLiteral("modePicklist"));
    modeRow->addWidget(modePicklist_);
    modeRow->addStretch(1);

    QHBoxLayout* editorTitle = PreferencesPaneLayout::row(column, 4);
    editorTitle->addWidget(PreferencesPaneLayout::sectionLabel(tr("External Editor"), holder));
    editorTitle->addStretch(1);
    removeEditorButton_ = toolButton(QStringLiteral("removeEditorButton"), QStringLiteral("\u2212"),
                                     tr("Remove the selected image editor definition."), 20, holder);
    addEditorButton_ = toolButton(QStringLiteral("addEditorButton"), QStringLiteral("+"),
                                  tr("Add a new image editor definition."), 20, holder);
    editorTitle->addWidget(removeEditorButton_);
    editorTitle->addWidget(addEditorButton_);

    auto* fields = new QWidget(holder);
    fields->setObjectName(QStringLiteral("widget_2"));
    auto* grid = new QGridLayout(fields);
    grid->setSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Name"), fields), 0, 0);
    editorNameField_ = new CustomLineEdit(fields);
    editorNameField_->setObjectName(QStringLiteral("editorNameField"));
    editorNameField_->setToolTip(tr("Image editor definition name."));
    grid->addWidget(editorNameField_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Path"), fields), 1, 0);
    editorPathField_ = new QLineEdit(fields);
    editorPathField_->setObjectName(QStringLiteral("editorPathField"));
    editorPathField_->setReadOnly(true);
    editorPathField_->setToolTip(tr("Image editor file location."));
    grid->addWidget(editorPathField_, 1, 1);
    browseFilesButton_ = toolButton(QStringLiteral("browseFilesButton"), QString(),
                                    tr("Browse for the image editor disk location."), 24, fields);
    browseFilesButton_->setIconSize(QSize(20, 20));
    browseFilesButton_->setIcon(QIcon(QStringLiteral(":/res/folder.png")));
    grid->addWidget(browseFilesButton_, 1, 2);
    grid->addWidget(new QLabel(tr("Open"), fields), 2, 0);
    openPicklist_ = new PicklistWidget(fields);
    openPicklist_->setObjectName(QStringLiteral("openPicklist"));
    auto* openRow = new QHBoxLayout;
    openRow->setSpacing(8);
    openRow->addWidget(openPicklist_);
    openRow->addStretch(1);
    grid->addLayout(openRow, 2, 1, 1, 2);
    column->addWidget(fields);

    favoriteInfoLabel_ = new QLabel(tr("Edit selected videos in the editor with %1.")
                                        .arg(QKeySequence(Qt::CTRL | Qt::Key_F10).toString(QKeySequence::NativeText)),
                                    holder);
    favoriteInfoLabel_->setObjectName(QStringLiteral("favoriteInfoLabel"));
    favoriteInfoLabel_->setWordWrap(true);
    favoriteInfoLabel_->setProperty("Information", true);
    column->addWidget(favoriteInfoLabel_);
    column->addStretch(1);

    modePicklist_->addItem(tr("Inline"), 0);
    modePicklist_->addItem(tr("Window"), 1);
    modePicklist_->addItem(tr("External"), 2);
    if (player_) {
        const int at = modePicklist_->findData(player_->videoMode());
        if (at >= 0)
            modePicklist_->setCurrentIndex(at);
    }
    connect(modePicklist_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (player_)
            player_->setVideoMode(modePicklist_->currentData().toInt());
    });
    openPicklist_->addItem(tr("Per Image"), false);
    openPicklist_->addItem(tr("Single Batch"), true);
    openPicklist_->setCurrentIndex(0);
    connect(addEditorButton_, &QToolButton::clicked, this, &VideoPreferences::onBrowseFiles);
    connect(browseFilesButton_, &QToolButton::clicked, this, &VideoPreferences::onBrowseFiles);
    connect(removeEditorButton_, &QToolButton::clicked, this, &VideoPreferences::onClear);
}

void VideoPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    if (!player_)
        return;
    editorNameField_->setText(player_->editorName());
    editorPathField_->setText(player_->editorPath());
    const int at = openPicklist_->findData(player_->editorBatchOpen());
    if (at >= 0)
        openPicklist_->setCurrentIndex(at);
}

void VideoPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    if (!player_)
        return;
    QString name = editorNameField_->text();
    if (name.isEmpty() && !editorPathField_->text().isEmpty())
        name = applicationName(editorPathField_->text());
    player_->setEditorName(name);
    player_->setEditorPath(editorPathField_->text());
    player_->setEditorBatchOpen(openPicklist_->currentData().toBool());
}

void VideoPreferences::onBrowseFiles()
{
    const QString path = chooseApplication();
    if (path.isEmpty())
        return;
    editorPathField_->setText(path);
    editorPathField_->setCursorPosition(0);
    editorNameField_->setText(applicationName(path));
}

void VideoPreferences::onClear()
{
    LvMessageBox box(QMessageBox::Information, tr("Remove Item?"),
                     tr("Are you sure you want to remove this editor definition?"),
                     QMessageBox::Yes | QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    editorNameField_->clear();
    editorPathField_->clear();
    openPicklist_->setCurrentIndex(0);
}
