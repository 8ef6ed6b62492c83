/*
 * Builds a page that edits a VideoPlayer's mode and its external editor. The mode is loaded in the
 * constructor and written as soon as it is edited. The editor's fields work as a draft instead:
 * showEvent loads them from the player, browsing and clearing change only the widgets, and
 * hideEvent writes them back. With a null player the page still works as a form, but nothing is
 * loaded or stored.
 */
#include "VideoPreferences.h"

#include "ChooseApplication.h"
#include "CustomLineEdit.h"
#include "EditorDefinitionFields.h"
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

// The name an application goes by: its file name up to the first dot.
QString applicationName(const QString& path)
{
    // baseName stops at the first dot, so "/opt/cutter-2.1.sh" gives "cutter-2".
    return QFileInfo(path).baseName();
}

} // namespace

VideoPreferences::VideoPreferences(VideoPlayer* player, QWidget* parent) : PreferencesPane(parent), player_(player)
{
    setObjectName(QStringLiteral("VideoPreferences"));
    setWindowTitle(tr("Video"));
    resize(319, 261);
    QVBoxLayout* column = PreferencesPaneLayout::holderColumn(this, 8);
    QWidget* holder = column->parentWidget();
    column->addWidget(PreferencesPaneLayout::sectionLabel(tr("Playback"), holder));
    QHBoxLayout* modeRow = PreferencesPaneLayout::row(column, 8);
    modeRow->addWidget(new QLabel(tr("Mode"), holder));
    modePicklist_ = new PicklistWidget(holder);
    modePicklist_->setObjectName(QStringLiteral("modePicklist"));
    modeRow->addWidget(modePicklist_);
    modeRow->addStretch(1);

    // titleRow fills in the two button pointers, which the connections at the end of the
    // constructor need.
    column->addLayout(
        EditorDefinitionFields::titleRow("VideoPreferences", tr("External Editor"), holder, &removeEditorButton_, &addEditorButton_));

    // This helper is a local that ends with the constructor. The page keeps pointers to its
    // widgets, which live on because the column places them under the holder.
    EditorDefinitionFields fields("VideoPreferences", holder, false, true);
    editorNameField_ = fields.nameField();
    editorPathField_ = fields.pathField();
    browseFilesButton_ = fields.browseButton();
    openPicklist_ = fields.openPicklist();
    column->addWidget(fields.widget());

    // NativeText spells the shortcut the way the platform does, such as Ctrl+F10 on Windows.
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
        // Selected before the connection below, so that loading the mode does not write it back to
        // the player.
        const int at = modePicklist_->findData(player_->videoMode());
        if (at >= 0)
            modePicklist_->setCurrentIndex(at);
    }
    connect(modePicklist_, &PicklistWidget::currentIndexEdited, this, [this] {
        if (player_)
            player_->setVideoMode(modePicklist_->currentData().toInt());
    });
    // There is a single editor, so adding and browsing are the same step: both replace what the
    // fields hold.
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

// Writes the draft to the player. A path without a name gets the application's name, which the
// field shows at the next showEvent; with both fields empty, empty strings are stored, which is
// how a cleared editor reaches the player.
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

// An empty path leaves the fields alone. Otherwise the name is replaced too, even one typed by
// hand.
void VideoPreferences::onBrowseFiles()
{
    const QString path = chooseApplication();
    if (path.isEmpty())
        return;
    editorPathField_->setText(path);
    // setText leaves the cursor at the end, which would scroll a long path to its tail; this shows
    // its beginning.
    editorPathField_->setCursorPosition(0);
    editorNameField_->setText(applicationName(path));
}

// Empties only the widgets, after a confirmation; the player keeps the old editor until the page
// hides.
void VideoPreferences::onClear()
{
    if (!EditorDefinitionFields::confirmRemoval("VideoPreferences", nullptr))
        return;
    editorNameField_->clear();
    editorPathField_->clear();
    openPicklist_->setCurrentIndex(0);
}
