/*
 * Keeps a process-wide list of page factories and shows their pages in a dialog that the user
 * turns with side arrows or radio buttons. Registrations have to be in place before a dialog is
 * constructed, since the constructor builds the pages once from the list. Page changes go through
 * the stack, whose currentChanged signal leads to onCurrentChanged(), which brings the arrows,
 * banner and radio buttons into line. The settings group links one session to the next:
 * hasUnseenPanes() reads the version that the destructor or markPanesSeen() wrote.
 */
#include "WhatsNewDialog.h"

#include "Analytics.h"
#include "LvPushButton.h"
#include "SharedSettings.h"
#include "WhatsNewPane.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

// A function-local static is built on first use, so a registration made during static
// initialisation finds the list ready.
std::vector<WhatsNewPaneRegistration>& registry()
{
    static std::vector<WhatsNewPaneRegistration> registrations;
    return registrations;
}

// Read only by hasUnseenPanes(); showWhatsNew() opens the dialog whatever its value.
bool& translationInUse()
{
    static bool inUse = false;
    return inUse;
}

// Shared by the reads and writes of the settings here; under another name the stored version and
// position would no longer be found.
const char kGroup[] = "WhatsNewDialog";

QToolButton* latchButton(const QString& name, const QString& passive, const QString& hover, const char* side,
                         QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QIcon icon;
    icon.addFile(passive, QSize(), QIcon::Normal);
    icon.addFile(hover, QSize(), QIcon::Active);
    button->setIcon(icon);
    button->setProperty("DockLatchSide", QLatin1String(side));
    button->setProperty("WhatsNewLatch", true);
    return button;
}

} // namespace

// The customize hint without a title hint asks for a window with no title bar, which is why the
// mouse handlers below move it. buildForm() has to run first, because the loop fills stack_ and
// pageIndicator_.
WhatsNewDialog::WhatsNewDialog(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("WhatsNewDialog"));
    buildForm();
    if (!registry().empty()) {
        // Sorted oldest to newest, so the last pane carries the version that saveState() records.
        const QList<WhatsNewPane*> panes = createPanes(this);
        newestMajor_ = panes.last()->majorVersion();
        newestMinor_ = panes.last()->minorVersion();
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < panes.size(); ++i) {
            auto* page = new QScrollArea(stack_);
            page->setStyleSheet(QStringLiteral("background: #f5f5f5"));
            page->setWidgetResizable(true);
            page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* holder = new QWidget(page);
            auto* layout = new QVBoxLayout(holder);
            layout->setSpacing(0);
            layout->setContentsMargins(30, 4, 30, 4);
            // Moves the pane from the dialog into this page, where onCurrentChanged() later finds
            // it by searching the page's descendants.
            layout->addWidget(panes[i]);
            page->setWidget(holder);
            stack_->addWidget(page);
            auto* pageButton = new QRadioButton(pageIndicator_);
            pageButton->setProperty("index", i);
            group->addButton(pageButton);
            pageButtons_ << pageButton;
            pageIndicator_->layout()->addWidget(pageButton);
            connect(pageButton, &QRadioButton::clicked, this, [this, i] { stack_->setCurrentIndex(i); });
        }
        // Searches backwards for the last pane with index 0, the opening page of the newest
        // version. With 6.0 pages 0 and 1 followed by 7.0 pages 0 to 3, positions 5, 4 and 3 are
        // passed over and startPage_ becomes 2. If no pane has index 0 it stays 0.
        for (int i = panes.size() - 1; i >= 0; --i) {
            if (panes[i]->index() == 0) {
                startPage_ = i;
                break;
            }
        }
    }
    connect(backButton_, &QToolButton::clicked, this, [this] {
        if (stack_->currentIndex() > 0)
            stack_->setCurrentIndex(stack_->currentIndex() - 1);
    });
    connect(forwardButton_, &QToolButton::clicked, this, [this] {
        if (stack_->currentIndex() < stack_->count() - 1)
            stack_->setCurrentIndex(stack_->currentIndex() + 1);
    });
    connect(stack_, &QStackedWidget::currentChanged, this, &WhatsNewDialog::onCurrentChanged);
    // The stack emits nothing when the index does not change, and adding the first page already
    // made it current. A start page of 0 therefore needs the direct call, or the banner and arrows
    // would not be set up.
    if (stack_->currentIndex() == startPage_)
        onCurrentChanged(startPage_);
    else
        stack_->setCurrentIndex(startPage_);
    restoreState();
}

// Runs however the dialog was closed, so Escape counts as having seen the pages just as the Close
// button does.
WhatsNewDialog::~WhatsNewDialog()
{
    saveState();
}

void WhatsNewDialog::buildForm()
{
    // Provisional: restoreState() later resizes to the size hint, which follows from the fixed 700
    // x 550 stack and the rows around it.
    resize(754, 643);
    setWindowTitle(tr("What's New"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("WhatsNewDialog", true);
    holder->setProperty("reverse", true);
    outer->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    bannerLabel_ = new QLabel(holder);
    bannerLabel_->setObjectName(QStringLiteral("bannerLabel"));
    bannerLabel_->setAlignment(Qt::AlignCenter);
    bannerLabel_->setProperty("Banner", true);
    column->addWidget(bannerLabel_);

    auto* mainHolder = new QWidget(holder);
    mainHolder->setObjectName(QStringLiteral("mainHolder"));
    auto* row = new QHBoxLayout(mainHolder);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    row->setContentsMargins(1, 1, 1, 0);
    backButton_ = latchButton(QStringLiteral("backButton"), QStringLiteral(":/res/L-Arrow-Side-Passive.png"),
                              QStringLiteral(":/res/L-Arrow-Side-Hover.png"), "DockRight", mainHolder);
    row->addWidget(backButton_);
    auto* stackHolder = new QWidget(mainHolder);
    stackHolder->setObjectName(QStringLiteral("stackHolder"));
    stackHolder->setProperty("StackHolder", true);
    auto* stackColumn = new QVBoxLayout(stackHolder);
    stackColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    stackColumn->setSpacing(0);
    stackColumn->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(stackHolder);
    stack_->setObjectName(QStringLiteral("stack"));
    stack_->setFixedSize(700, 550);
    stackColumn->addWidget(stack_);
    auto* indicatorHolder = new QWidget(stackHolder);
    indicatorHolder->setObjectName(QStringLiteral("pageIndicatorHolder"));
    auto* indicatorRow = new QHBoxLayout(indicatorHolder);
    indicatorRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    indicatorRow->setSpacing(0);
    indicatorRow->addStretch();
    pageIndicator_ = new QWidget(indicatorHolder);
    pageIndicator_->setObjectName(QStringLiteral("pageIndicator"));
    auto* indicatorLayout = new QHBoxLayout(pageIndicator_);
    indicatorLayout->setObjectName(QStringLiteral("pageIndicatorLayout"));
    indicatorLayout->setSpacing(4);
    indicatorRow->addWidget(pageIndicator_);
    indicatorRow->addStretch();
    stackColumn->addWidget(indicatorHolder);
    row->addWidget(stackHolder);
    forwardButton_ = latchButton(QStringLiteral("forwardButton"), QStringLiteral(":/res/R-Arrow-Side-Passive.png"),
                                 QStringLiteral(":/res/R-Arrow-Side-Hover.png"), "DockLeft", mainHolder);
    row->addWidget(forwardButton_);
    column->addWidget(mainHolder, 1);

    auto* controls = new QWidget(holder);
    controls->setObjectName(QStringLiteral("dialogControls"));
    auto* controlRow = new QHBoxLayout(controls);
    controlRow->setObjectName(QStringLiteral("horizontalLayout"));
    controlRow->setSpacing(8);
    controlRow->setContentsMargins(12, 12, 12, 12);
    controlRow->addStretch();
    helpMenuLabel_ = new QLabel(tr("This introduction is always available in the Help menu"), controls);
    helpMenuLabel_->setObjectName(QStringLiteral("helpMenuLabel"));
    controlRow->addWidget(helpMenuLabel_);
    auto* close = new LvPushButton(tr("Close"), controls);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    // Lets Enter close the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    controlRow->addWidget(close);
    column->addWidget(controls);
}

// Appends without looking for duplicates, so the same version and index registered twice give two
// pages. The order of calls matters only between such equals, as createPanes() sorts the rest.
void WhatsNewDialog::registerPane(int majorVersion, int minorVersion, int index,
                                  std::function<WhatsNewPane*(int, int, int)> factory)
{
    registry().push_back({majorVersion, minorVersion, index, std::move(factory)});
}

void WhatsNewDialog::clearRegistry()
{
    registry().clear();
}

void WhatsNewDialog::setTranslationInUse(bool inUse)
{
    translationInUse() = inUse;
}

bool WhatsNewDialog::hasUnseenPanes()
{
    if (registry().empty() || translationInUse())
        return false;
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const int seenMajor = settings.value(QStringLiteral("seenMajorVersion"), -1).toInt();
    const int seenMinor = settings.value(QStringLiteral("seenMinorVersion"), -1).toInt();
    return std::any_of(registry().begin(), registry().end(), [&](const WhatsNewPaneRegistration& r) {
        return r.majorVersion > seenMajor || (r.majorVersion == seenMajor && r.minorVersion > seenMinor);
    });
}

// An empty factory, or one that returns null, is skipped, so the list can be shorter than the
// registry. The panes belong to the given parent, which deletes them.
QList<WhatsNewPane*> WhatsNewDialog::createPanes(QWidget* parent)
{
    QList<WhatsNewPane*> panes;
    for (const WhatsNewPaneRegistration& r : registry()) {
        WhatsNewPane* pane = r.factory ? r.factory(r.majorVersion, r.minorVersion, r.index) : nullptr;
        if (!pane)
            continue;
        pane->setParent(parent);
        panes << pane;
    }
    // Orders by major, minor and then index, so page 1 of 6.5 comes before page 0 of 7.0. Callers
    // rely on last() being the newest version. The stable sort keeps the registration order of
    // equal keys.
    std::stable_sort(panes.begin(), panes.end(), [](const WhatsNewPane* a, const WhatsNewPane* b) {
        return std::make_tuple(a->majorVersion(), a->minorVersion(), a->index()) <
               std::make_tuple(b->majorVersion(), b->minorVersion(), b->index());
    });
    return panes;
}

// exec() blocks until the dialog is closed; its destructor then stores the seen version and the
// position before this returns.
void WhatsNewDialog::showWhatsNew(bool fromHelpMenu, QWidget* parent)
{
    Analytics::track(QStringLiteral("Help"), QStringLiteral("What's New"));
    WhatsNewDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setHelpMenuHintVisible(!fromHelpMenu);
    dialog.exec();
}

void WhatsNewDialog::markPanesSeen()
{
    // Never shown: it only owns the panes, which are deleted with it on return. Building them,
    // rather than reading the registry, keeps a factory that yields no page from raising the seen
    // version.
    QWidget scratch;
    const QList<WhatsNewPane*> panes = createPanes(&scratch);
    // With nothing registered there is nothing to have seen.
    if (panes.isEmpty())
        return;
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("seenMajorVersion"), panes.last()->majorVersion());
    settings.setValue(QStringLiteral("seenMinorVersion"), panes.last()->minorVersion());
}

int WhatsNewDialog::pageCount() const
{
    return stack_->count();
}

int WhatsNewDialog::currentPage() const
{
    return stack_->currentIndex();
}

void WhatsNewDialog::setHelpMenuHintVisible(bool visible)
{
    helpMenuLabel_->setVisible(visible);
}

// An index of -1 gives a null page, and the controls then stay as they are.
void WhatsNewDialog::onCurrentChanged(int currentIndex)
{
    QWidget* page = stack_->widget(currentIndex);
    auto* pane = page ? page->findChild<WhatsNewPane*>() : nullptr;
    if (!pane)
        return;
    backButton_->setEnabled(currentIndex > 0);
    forwardButton_->setEnabled(currentIndex < stack_->count() - 1);
    bannerLabel_->setText(pane->title());
    // setChecked() does not emit clicked, so this does not lead back into the stack.
    if (currentIndex < pageButtons_.size())
        pageButtons_[currentIndex]->setChecked(true);
}

void WhatsNewDialog::mousePressEvent(QMouseEvent* event)
{
    raise();
    if (event->button() == Qt::LeftButton) {
        // Where the pointer sits inside the frame. With the frame at (100, 100) and a press at
        // (130, 110) the offset is (30, 10); a pointer moved to (200, 150) then puts the window at
        // (170, 140).
        dragOffset_ = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
}

void WhatsNewDialog::mouseMoveEvent(QMouseEvent* event)
{
    // A null offset means that no drag is under way. Held buttons are read from buttons(), because
    // button() is empty in a move event.
    if ((event->buttons() & Qt::LeftButton) && !dragOffset_.isNull()) {
        move(event->globalPos() - dragOffset_);
        event->accept();
    }
}

void WhatsNewDialog::mouseReleaseEvent(QMouseEvent*)
{
    dragOffset_ = QPoint();
}

void WhatsNewDialog::restoreState()
{
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // Only the place survives: the size is always the form's own.
    resize(sizeHint());
}

void WhatsNewDialog::saveState()
{
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // A dialog without pages showed nothing: what was seen before stands.
    if (newestMajor_ < 0)
        return;
    settings.setValue(QStringLiteral("seenMajorVersion"), newestMajor_);
    settings.setValue(QStringLiteral("seenMinorVersion"), newestMinor_);
}
