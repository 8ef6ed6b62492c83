/*
 * Builds a dialog with a category list beside a stack of scrollable pages and keeps the two in
 * step by row number. addPane() appends a name, a list row and a stack page together, so one index
 * means the same category in all three. A change of list row drives the switch in
 * onCurrentRowChanged(), which can refuse it when the shown page does not validate; done() puts
 * the same question before closing. Checks on a switch begin only after enableValidation(), while
 * the one on closing is in force from the start.
 */
#include "Preferences.h"

#include "NativeSettings.h"
#include "PreferencesPane.h"

#include <QVariant>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kGeometryKey = QStringLiteral("Preferences/geometry");

} // namespace

Preferences::Preferences(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), paneList_(new QListWidget), paneStack_(new QStackedWidget)
{
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(tr("Preferences"));
    resize(236, 600);
    setMinimumSize(0, 600);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("Preferences", true);
    verticalLayout->addWidget(holder);
    auto* horizontalLayout = new QHBoxLayout(holder);
    horizontalLayout->setSpacing(12);

    paneList_->setObjectName(QStringLiteral("paneList"));
    paneList_->setMinimumSize(100, 0);
    paneList_->setMaximumSize(100, QWIDGETSIZE_MAX);
    paneList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paneList_->setProperty("CategoryList", true);
    horizontalLayout->addWidget(paneList_);

    paneStack_->setObjectName(QStringLiteral("paneStack"));
    paneStack_->setMinimumWidth(100);
    paneStack_->setProperty("PaneStack", true);
    horizontalLayout->addWidget(paneStack_, 1);

    connect(paneList_, &QListWidget::currentRowChanged, this, &Preferences::onCurrentRowChanged);
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    // With nothing stored yet, the size set above stays in force.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

Preferences::~Preferences()
{
    NativeSettings().setValue(kGeometryKey, saveGeometry());
}

void Preferences::addPane(const QString& name, const QString& label, PreferencesPane* pane)
{
    if (!pane)
        return;
    if (QLayout* layout = pane->layout())
        layout->setContentsMargins(20, 20, 20, 20);

    // Labels are measured two pixels larger than the list's font, plus 50 pixels of room. The list
    // only ever widens: a label 80 pixels wide asks for 130 and gets it, and a later one asking
    // for 120 changes nothing.
    QFont font = paneList_->font();
    font.setPixelSize(qMax(1, QFontInfo(font).pixelSize() + 2));
    const int wanted = QFontMetrics(font).horizontalAdvance(label) + 50;
    if (paneList_->maximumWidth() < wanted)
        paneList_->setFixedWidth(wanted);

    paneNames_ << name;
    auto* item = new QListWidgetItem(label);
    item->setData(Qt::UserRole, paneNames_.size() - 1);
    paneList_->addItem(item);
    // Runs onCurrentRowChanged() at once, while the stack is still empty: it records the name, and
    // the stack makes its first widget current by itself when it is added below.
    if (paneList_->count() == 1)
        paneList_->setCurrentRow(0);
    paneRows_.insert(name, paneNames_.size() - 1);

    auto* scrollArea = new QScrollArea;
    scrollArea->setObjectName(QString(name).remove(QLatin1Char(' ')) + QStringLiteral("ScrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidget(pane);
    // The window's own background behind every page, not the viewport's.
    scrollArea->viewport()->setAutoFillBackground(false);
    pane->setAutoFillBackground(false);

    // An explicit minimum width wins over the layout's hint. The stack keeps the widest page's
    // need: a page of 300 raises it to 320, since sideways scrolling is switched off.
    const int width = pane->minimumWidth() > 0 ? pane->minimumWidth() : pane->minimumSizeHint().width();
    if (width + 20 > paneStack_->minimumWidth())
        paneStack_->setMinimumWidth(width + 20);
    paneStack_->addWidget(scrollArea);
}

PreferencesPane* Preferences::pane(const QString& name) const
{
    // An unknown name gives row -1, for which the stack returns null, and the cast passes that on.
    const int row = paneRows_.value(name, -1);
    auto* area = qobject_cast<QScrollArea*>(paneStack_->widget(row));
    return area ? qobject_cast<PreferencesPane*>(area->widget()) : nullptr;
}

void Preferences::setCurrentPane(const QString& name)
{
    paneList_->setCurrentRow(paneRows_.value(name, 0));
}

PreferencesPane* Preferences::shownPane() const
{
    auto* area = qobject_cast<QScrollArea*>(paneStack_->currentWidget());
    return area ? qobject_cast<PreferencesPane*>(area->widget()) : nullptr;
}

void Preferences::onCurrentRowChanged(int currentRow)
{
    // Going from page 1 to row 3, a refusal leaves the list on 3 and the stack on 1. The timer's
    // setCurrentRow(1) enters this slot again, but the indexes then match, so the page is not
    // asked twice. The early return also keeps currentPaneName_ on the page still shown.
    if (validateOnSwitch_ && paneList_->currentRow() != paneStack_->currentIndex()) {
        PreferencesPane* shown = shownPane();
        if (shown && !shown->validate()) {
            // The list shows the new row until the loop turns; then it goes back.
            QTimer::singleShot(0, this, [this] { paneList_->setCurrentRow(paneStack_->currentIndex()); });
            return;
        }
    }
    if (currentRow < 0 || currentRow >= paneNames_.size())
        return;
    currentPaneName_ = paneNames_.at(currentRow);
    // Pages are added to the stack after their list row: the first row's
    // change comes before its page.
    if (currentRow < paneStack_->count())
        paneStack_->setCurrentIndex(currentRow);
}

void Preferences::done(int r)
{
    // Both accept() and reject() end here, so returning early keeps the window open and a running
    // exec() waiting.
    PreferencesPane* shown = shownPane();
    if (shown && !shown->validate())
        return;
    QDialog::done(r);
}
