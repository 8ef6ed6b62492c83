/*
 * Collects Qt messages and reported assertions in a single always-on-top window, created on first
 * use and kept in theConsole. While it is shown, showEvent has messageHandler installed as Qt's
 * message handler, and hideEvent puts the former one back. Both sources end in appendMessage(),
 * which stamps the line and sorts it into the two logs. The filters apply to assertions only: a
 * filtered one neither opens the console nor disables the main window, but is still remembered in
 * recent_. The three "On assert" options live outside the class, behind getter and setter
 * functions.
 */
#include "DebugConsole.h"

#include "DebugFilterPopover.h"
#include "DebugFrontEnd.h"
#include "LvPushButton.h"
#include "NativeSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

DebugConsole* theConsole = nullptr;
// Upper limit for recent_; appendMessage() drops the oldest entries beyond it.
constexpr int kRecentAssertions = 30;

// A function-level static, built on first use, so the provider can be set before the console
// exists.
std::function<QWidget*()>& mainWindowProvider()
{
    static std::function<QWidget*()> provider;
    return provider;
}

// Null when no provider is set or when the provider has no window to give; callers have to test
// the result.
QWidget* mainWindow()
{
    return mainWindowProvider() ? mainWindowProvider()() : nullptr;
}

QToolButton* linkButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAutoRaise(true);
    button->setProperty("Link", true);
    return button;
}

QTextEdit* logView(const char* name, QWidget* parent)
{
    auto* view = new QTextEdit(parent);
    view->setObjectName(QLatin1String(name));
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    return view;
}

} // namespace

// Without a parent the console stays usable when the main window is disabled, so its Re-enable
// button can still be pressed.
DebugConsole::DebugConsole()
    : QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    // Must precede beginGroup(), which takes the object name as the settings group; hideEvent
    // writes under the same name.
    setObjectName(QStringLiteral("DebugConsole"));
    buildForm();
    QSettings settings;
    settings.beginGroup(objectName());
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    const QStringList stored = settings.value(QStringLiteral("filters")).toStringList();
    filters_ = QSet<QString>(stored.begin(), stored.end());
    // setChecked() does not emit clicked, the signal wired to the setters, so loading the three
    // options does not store them again.
    showConsoleBox_->setChecked(ShowDebugConsoleOnAssert());
    breakBox_->setChecked(BreakOnAssert());
    disableBox_->setChecked(DisableOnAssert());
    reenableButton_->hide();
}

void DebugConsole::buildForm()
{
    setWindowTitle(tr("Debug Console"));
    resize(755, 382);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    // Builds one half of the splitter: a header with title and two link buttons above a log view.
    // The widgets arrive as children of the dialog and are moved to the holder, which then owns
    // them. The calls below decide the order, with the combined log on top.
    const auto pane = [&](const QString& title, QTextEdit* view, QToolButton* clearButton, QToolButton* copyButton) {
        auto* holder = new QWidget(splitter);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new QLabel(title, holder));
        header->addStretch();
        clearButton->setParent(holder);
        copyButton->setParent(holder);
        header->addWidget(clearButton);
        header->addWidget(copyButton);
        column->addLayout(header);
        view->setParent(holder);
        column->addWidget(view);
        splitter->addWidget(holder);
    };
    log_ = logView("log", this);
    assertLog_ = logView("assertLog", this);
    auto* clearButton = linkButton("clearButton", tr("Clear"), this);
    auto* copyButton = linkButton("copyButton", tr("Copy"), this);
    auto* clearAssertsButton = linkButton("clearAssertsButton", tr("Clear"), this);
    auto* copyAssertsButton = linkButton("copyAssertsButton", tr("Copy"), this);
    pane(tr("Debug + Asserts"), log_, clearButton, copyButton);
    pane(tr("Asserts"), assertLog_, clearAssertsButton, copyAssertsButton);
    outer->addWidget(splitter, 1);

    auto* options = new QHBoxLayout;
    options->setSpacing(8);
    options->addStretch();
    options->addWidget(new QLabel(tr("On assert:"), this));
    showConsoleBox_ = new QCheckBox(tr("Show Debug Console"), this);
    showConsoleBox_->setObjectName(QStringLiteral("showDebugConsoleCheckBox"));
    breakBox_ = new QCheckBox(tr("Break"), this);
    breakBox_->setObjectName(QStringLiteral("breakOnAssertCheckBox"));
    disableBox_ = new QCheckBox(tr("Disable window"), this);
    disableBox_->setObjectName(QStringLiteral("disableWindowCheckBox"));
    reenableButton_ = new LvPushButton(tr("Re-enable"), this);
    reenableButton_->setObjectName(QStringLiteral("reenableButton"));
    reenableButton_->setFlat(true);
    filterButton_ = new QToolButton(this);
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setText(tr("Filter..."));
    filterButton_->setAutoRaise(true);
    filterButton_->setProperty("ToggleButton", true);
    filterButton_->setProperty("ToggleOn", false);
    auto* close = new LvPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setDefault(true);
    // The list names its type because the widgets are of different classes and no common type
    // could be deduced. Its order is the order from left to right.
    for (QWidget* widget : std::initializer_list<QWidget*>{showConsoleBox_, breakBox_, disableBox_, reenableButton_,
                                                          filterButton_, close})
        options->addWidget(widget);
    outer->addLayout(options);

    connect(clearButton, &QToolButton::clicked, this, &DebugConsole::clear);
    connect(copyButton, &QToolButton::clicked, this, &DebugConsole::copy);
    connect(clearAssertsButton, &QToolButton::clicked, this, &DebugConsole::clearAsserts);
    connect(copyAssertsButton, &QToolButton::clicked, this, &DebugConsole::copyAsserts);
    connect(filterButton_, &QToolButton::clicked, this, &DebugConsole::onFilterClicked);
    // Close hides the console, so both logs keep their text and hideEvent stores geometry and
    // filters.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(reenableButton_, &QPushButton::clicked, this, &DebugConsole::reenable);
    connect(showConsoleBox_, &QCheckBox::clicked, this, [](bool on) { SetShowDebugConsoleOnAssert(on); });
    connect(breakBox_, &QCheckBox::clicked, this, [](bool on) { SetBreakOnAssert(on); });
    connect(disableBox_, &QCheckBox::clicked, this, [](bool on) { SetDisableOnAssert(on); });
}

DebugConsole* DebugConsole::create()
{
    if (!theConsole)
        theConsole = new DebugConsole;
    return theConsole;
}

// May return null, as it does not create the console; create() does.
DebugConsole* DebugConsole::instance()
{
    return theConsole;
}

// With toggle set, a visible console is hidden; in every other case it is shown. Activation is
// tested against the resulting visibility, so a console that was just hidden is not brought to the
// front.
void DebugConsole::showConsole(bool activate, bool toggle)
{
    DebugConsole* console = create();
    if (toggle && console->isVisible())
        console->hide();
    else
        console->show();
    if (activate && console->isVisible()) {
        console->activateWindow();
        console->raise();
    }
}

void DebugConsole::messageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Only ever installed while the console exists and is shown.
    if (DebugConsole* console = theConsole)
        QMetaObject::invokeMethod(console, "appendMessage", Qt::QueuedConnection, Q_ARG(QString, message),
                                  Q_ARG(bool, false), Q_ARG(bool, false));
}

void DebugConsole::setMainWindowProvider(std::function<QWidget*()> provider)
{
    mainWindowProvider() = std::move(provider);
}

// Creates the console if needed, since recent_ has to be kept even when nothing is shown. The
// filter result is worked out once and handed on, so the window, the main window and the logs
// treat the message alike.
void DebugConsole::reportAssertion(const QString& message)
{
    DebugConsole* console = create();
    const bool filtered = console->matchesFilter(message);
    if (!filtered) {
        // Disabling the main window also calls for the console, because the button that enables it
        // again is there.
        if (ShowDebugConsoleOnAssert() || DisableOnAssert())
            showConsole(true, false);
        console->disableWindowOnAssert();
    }
    console->appendMessage(message, true, filtered);
}

// One filter found anywhere in the message is enough, and case counts: "Layout" does not match
// "layout failed". With no filters nothing matches.
bool DebugConsole::matchesFilter(const QString& message) const
{
    for (const QString& filter : filters_) {
        if (message.indexOf(filter, 0, Qt::CaseSensitive) >= 0)
            return true;
    }
    return false;
}

void DebugConsole::disableWindowOnAssert()
{
    if (!DisableOnAssert())
        return;
    // The Re-enable button appears only if a window was really disabled.
    if (QWidget* window = mainWindow()) {
        window->setEnabled(false);
        reenableButton_->show();
    }
}

bool DebugConsole::isBreakOnAssertChecked() const
{
    return breakBox_->isChecked();
}

QString DebugConsole::logText() const
{
    return log_->toPlainText();
}

QString DebugConsole::assertLogText() const
{
    return assertLog_->toPlainText();
}

// The time stamp goes into the logs only. recent_ stores the bare message, otherwise two
// occurrences of one assertion would never compare equal.
void DebugConsole::appendMessage(const QString& message, bool isAssert, bool isFiltered)
{
    const QString line =
        QStringLiteral("[") + QTime::currentTime().toString(Qt::ISODateWithMs) + QStringLiteral("] ") + message;
    // An assertion that passes the filter is written to both logs, an ordinary message to the
    // first one only.
    if (!isFiltered) {
        log_->append(line);
        if (isAssert)
            assertLog_->append(line);
    }
    if (!isAssert)
        return;
    // Keeps recent_ free of duplicates, newest first. A repeated message moves to the front and
    // the size stays the same; a new one on top of 30 makes 31, and the last is dropped.
    recent_.removeAll(message);
    recent_.prepend(message);
    while (recent_.size() > kRecentAssertions)
        recent_.removeLast();
}

void DebugConsole::clear()
{
    log_->clear();
}

void DebugConsole::clearAsserts()
{
    // Clears this view alone; the combined log and recent_ keep their entries.
    assertLog_->clear();
}

void DebugConsole::copy()
{
    QApplication::clipboard()->setText(log_->toPlainText());
}

void DebugConsole::copyAsserts()
{
    QApplication::clipboard()->setText(assertLog_->toPlainText());
}

// Undoes disableWindowOnAssert(). The button goes away even if there is no main window any more.
void DebugConsole::reenable()
{
    if (QWidget* window = mainWindow())
        window->setEnabled(true);
    reenableButton_->hide();
}

void DebugConsole::onFilterClicked()
{
    // The guard is set before exec() and released half a second after it returns, so clicks in
    // between are ignored.
    if (filterGuard_)
        return;
    filterGuard_ = true;
    // The popover is a child of the console and could be destroyed while exec() runs; the QPointer
    // then turns null, the filters stay as they were and the delete does nothing.
    QPointer<DebugFilterPopover> popover = new DebugFilterPopover(this);
    // The popover gets the button's rectangle in screen coordinates.
    popover->exec(QRect(filterButton_->mapToGlobal(QPoint(0, 0)), filterButton_->size()));
    if (popover)
        filters_ = popover->filters();
    // A second click on the button while the popover closes must not open it again.
    QTimer::singleShot(500, this, [this] { filterGuard_ = false; });
    delete popover;
}

void DebugConsole::showEvent(QShowEvent* event)
{
    // The call returns the handler it replaces, which is kept for hideEvent.
    previousHandler_ = qInstallMessageHandler(&DebugConsole::messageHandler);
    QDialog::showEvent(event);
}

void DebugConsole::hideEvent(QHideEvent* event)
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // Filters changed in the popover take effect at once but reach the settings only here, when
    // the console is hidden.
    settings.setValue(QStringLiteral("filters"), QStringList(filters_.begin(), filters_.end()));
    qInstallMessageHandler(previousHandler_);
    previousHandler_ = nullptr;
    QDialog::hideEvent(event);
    emit closed();
}
