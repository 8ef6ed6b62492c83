/*
 * Shows stock Qt widgets next to the program's own controls in one dialog, most of them as mere
 * samples without behaviour. The parts that act are the quad slider, the message button and a
 * small video player. buildPlayer() creates the player during construction, showEvent() gives it a
 * video from the desktop folder, and hideEvent() stops it. From then on the player's signals drive
 * the button and the position slider, and these two in turn control the player.
 */
#include "WidgetDebug.h"

#include "HistogramWidget.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "Picklist.h"
#include "ProxyStyle.h"
#include "QuadSlider.h"
#include "QuadWheel.h"
#include "SquareLayout.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

QComboBox* combo(const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

} // namespace

WidgetDebug::WidgetDebug(QWidget* parent)
    : QDialog(parent)
    , menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("WidgetDebug"));
    setWindowTitle(QStringLiteral("WidgetDebug"));
    // One exclusive group spans the menu and its submenu, so choosing "stuff" unchecks "subaction"
    // although they are in different menus.
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const auto addAction = [group](QMenu* menu, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        group->addAction(action);
        return action;
    };
    addAction(menu_, QStringLiteral("thing"));
    addAction(menu_, QStringLiteral("stuff"));
    menu_->addSeparator();
    addAction(menu_, QStringLiteral("other"));
    QMenu* sub = menu_->addMenu(QStringLiteral("submenu"));
    addAction(sub, QStringLiteral("subaction"))->setChecked(true);
    addAction(sub, QStringLiteral("subaction 2"));
    addAction(sub, QStringLiteral("M_jgq"));

    auto* column = new QVBoxLayout(this);
    auto* first = new QHBoxLayout;
    // A tall letter, an underscore and descenders in one text make clipping at either edge
    // visible.
    first->addWidget(new QLabel(QStringLiteral("M_jgq"), this));
    auto* tool = new QToolButton(this);
    tool->setText(QStringLiteral("Tool"));
    first->addWidget(tool);
    auto* tooltip = new LvPushButton(QStringLiteral("Tooltip"), this);
    tooltip->setObjectName(QStringLiteral("tooltipButton"));
    tooltip->setToolTip(QStringLiteral(
        "<html><head/><body><p>Here is a wonderful tooltip floating over the tooltip button</p></body></html>"));
    first->addWidget(tooltip);
    auto* byDefault = new LvPushButton(QStringLiteral("Default"), this);
    byDefault->setDefault(true);
    first->addWidget(byDefault);
    first->addWidget(new QCheckBox(QStringLiteral("Mjq"), this));
    first->addWidget(new QRadioButton(QStringLiteral("Mjq"), this));
    auto* menuButton = new LvPushButton(QStringLiteral("Menu jgq"), this);
    menuButton->setObjectName(QStringLiteral("menuButton"));
    menuButton->setToolTip(QStringLiteral("this is a tooltip"));
    // A push button does not take ownership of its menu. The dialog stays the parent, so the same
    // menu can serve the picklist below, and a choice made in one shows in the other.
    menuButton->setMenu(menu_);
    first->addWidget(menuButton);
    first->addWidget(combo({QStringLiteral("Mjq"), QStringLiteral("aBc"), QStringLiteral("abdgs abc abc asdfawef")}, this));
    first->addStretch();
    column->addLayout(first);

    auto* quads = new QHBoxLayout;
    auto* quadSlider = new QuadSlider(this);
    quadSlider->setObjectName(QStringLiteral("quadSlider"));
    // It takes every value asked for.
    connect(quadSlider, &QuadSlider::valueChangeRequested, quadSlider,
            [quadSlider](QuadValues::Handle handle, double value) { quadSlider->setValue(handle, value); });
    quads->addWidget(quadSlider);
    auto* quadWheel = new QuadWheel(this);
    quadWheel->setObjectName(QStringLiteral("quadWheel"));
    quads->addWidget(quadWheel);
    column->addLayout(quads);

    auto* third = new QHBoxLayout;
    third->addWidget(new QLabel(QStringLiteral("M_jgq"), this));
    third->addWidget(new QDateTimeEdit(this));
    third->addWidget(new QDoubleSpinBox(this));
    third->addWidget(new QSlider(Qt::Horizontal, this));
    third->addWidget(new QLineEdit(this));
    third->addWidget(new QSpinBox(this));
    auto* progress = new QProgressBar(this);
    // The range is left at the default of 0 to 100, so the bar stands at 67 percent.
    progress->setValue(67);
    third->addWidget(progress);
    auto* picklist = new Picklist(this);
    picklist->setObjectName(QStringLiteral("picklist"));
    picklist->setText(QStringLiteral("PickStyle"));
    picklist->setMenu(menu_);
    third->addWidget(picklist);
    column->addLayout(third);

    auto* box = new QGroupBox(QStringLiteral("Group"), this);
    // A checkable group box starts checked, and unchecking it disables the two boxes inside.
    box->setCheckable(true);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(new QCheckBox(QStringLiteral("CheckBox"), box));
    boxColumn->addWidget(new QCheckBox(QStringLiteral("CheckBox"), box));
    column->addWidget(box);

    auto* fifth = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("TextLabel"), this));
    auto* message = new LvPushButton(QStringLiteral("Message"), this);
    message->setObjectName(QStringLiteral("messageButton"));
    connect(message, &QPushButton::clicked, this, &WidgetDebug::showMessage);
    left->addWidget(message);
    left->addWidget(combo({QStringLiteral("Mjq"), QStringLiteral("aBc"), QStringLiteral("abdgs abc abc")}, this));
    // Radio buttons with the same parent exclude each other. This one and "Mjq" in the first row
    // both belong to the dialog, so checking one unchecks the other despite their separate
    // layouts.
    left->addWidget(new QRadioButton(QStringLiteral("RadioButton"), this));
    left->addWidget(new QCheckBox(QStringLiteral("CheckBox"), this));
    left->addWidget(new QLineEdit(this));
    fifth->addLayout(left);
    // Has to happen before the dialog is shown or hidden, since both event handlers use player_
    // without a check.
    fifth->addWidget(buildPlayer());
    column->addLayout(fifth);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    // The layout is installed on the panel before setWidget() below, as the scroll area needs it
    // to size the panel.
    auto* square = new SquareLayout(panel);
    auto* histogram = new HistogramWidget(panel);
    histogram->setObjectName(QStringLiteral("histogram"));
    square->addWidget(histogram);
    scroll->setWidget(panel);
    column->addWidget(scroll);
}

WidgetDebug::~WidgetDebug() = default;

QWidget* WidgetDebug::buildPlayer()
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    auto* screen = new QWidget(holder);
    screen->setMinimumSize(200, 100);
    auto* screenLayout = new QVBoxLayout(screen);
    video_ = new QVideoWidget(screen);
    screenLayout->addWidget(video_);
    column->addWidget(screen);
    auto* controls = new QHBoxLayout;
    playButton_ = new QToolButton(holder);
    playButton_->setObjectName(QStringLiteral("playButton"));
    playButton_->setText(QStringLiteral("Play"));
    playButton_->setFixedWidth(80);
    // The button and the slider stay disabled until the player reports loaded media; with no video
    // found they remain so.
    playButton_->setEnabled(false);
    playerSlider_ = new QSlider(Qt::Horizontal, holder);
    playerSlider_->setObjectName(QStringLiteral("playerSlider"));
    // setStyle() does not take ownership, so the shared style has to outlive this slider.
    playerSlider_->setStyle(ProxyStyle::shared());
    playerSlider_->setEnabled(false);
    controls->addWidget(playButton_);
    controls->addWidget(playerSlider_);
    column->addLayout(controls);

    player_ = new QMediaPlayer(this, QMediaPlayer::VideoSurface);
    player_->setVideoOutput(video_);
    // Only these two states switch the controls. Others, such as buffering or the end of the
    // media, leave them as they are, so the button stays usable during playback and for playing
    // again afterwards.
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::NoMedia) {
            playButton_->setEnabled(status == QMediaPlayer::LoadedMedia);
            playerSlider_->setEnabled(status == QMediaPlayer::LoadedMedia);
        }
    });
    // The label follows the player's state and not the click, so it is also right when the video
    // ends or hideEvent() stops it.
    connect(player_, &QMediaPlayer::stateChanged, this, [this](QMediaPlayer::State state) {
        playButton_->setText(state == QMediaPlayer::PlayingState ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    // Paused and stopped both lead to play(), which resumes in the first case and starts from the
    // beginning in the second.
    connect(playButton_, &QToolButton::clicked, this, [this] {
        if (player_->state() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
    });
    // The slider counts in milliseconds: a clip of 90 seconds gives a range of 0 to 90000. An int
    // holds more than 24 days of that.
    connect(player_, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { playerSlider_->setRange(0, int(duration)); });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        // Without the blocker, setValue() would emit valueChanged, and the connection below would
        // seek to the position just reported at every progress update.
        const QSignalBlocker quiet(playerSlider_);
        playerSlider_->setValue(int(position));
    });
    // Moves by the user arrive here as a seek. The value needs no conversion, as the slider's
    // range is in milliseconds.
    connect(playerSlider_, &QSlider::valueChanged, this, [this](int value) { player_->setPosition(value); });
    return holder;
}

void WidgetDebug::showMessage()
{
    LvMessageBox::warning(this, QStringLiteral("A Message"),
                          QStringLiteral("This is a message that has come from the message button"), QMessageBox::Ok,
                          QMessageBox::NoButton);
}

void WidgetDebug::showEvent(QShowEvent*)
{
    // Looked up at every show and not once, so a video put there later is found when the dialog is
    // opened again.
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    if (desktops.isEmpty())
        return;
    // Unsorted, so which of several videos comes first is up to the file system. The entries are
    // bare file names and need the folder put in front before they make a URL. Without a match the
    // player keeps what it had.
    const QStringList videos =
        QDir(desktops.first()).entryList({QStringLiteral("*.avi"), QStringLiteral("*.qt")}, QDir::Files, QDir::Unsorted);
    if (!videos.isEmpty())
        player_->setMedia(QUrl::fromLocalFile(QDir(desktops.first()).filePath(videos.first())));
}

void WidgetDebug::hideEvent(QHideEvent* event)
{
    // Keeps a hidden dialog from playing on. A paused video is stopped as well, which puts it back
    // to its beginning.
    if (player_->state() != QMediaPlayer::StoppedState)
        player_->stop();
    QDialog::hideEvent(event);
}
