/*
 * Builds the shortcuts page and links its tree, search field, conflict list, preset menu and
 * printing. The widgets are made once in the constructor, but the two models live only from
 * showEvent to hideEvent, so code that needs model_ or proxyModel_ checks for null first. An edit
 * starts from an activated row or a conflict link; both lead to editShortcuts, which writes
 * through the model and then rebuilds the conflict list. The filter and the expanded categories go
 * through the settings whenever the page hides or the manager reloads.
 */
#include "ShortcutsPreferences.h"

#include "CustomTreeView.h"
#include "KeySequencePopover.h"
#include "NativeSettings.h"
#include "SearchLineEdit.h"
#include "ShortcutItemModel.h"
#include "ShortcutItemProxyModel.h"
#include "ShortcutManager.h"
#include "ShortcutsPresetManager.h"
#include "StyleManager.h"

#include <QVariant>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSettings>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// InstantPopup opens a button's menu on press, without the button's own click action. The print
// button gets no menu, so it still emits clicked.
QToolButton* headerButton(QWidget* parent, const QIcon& icon, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(24, 24);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setProperty("MenuIndicator", false);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// Lays out four parts from top to bottom: title row, tree, conflict area and search row. No model
// is created here, so the tree stays empty until the first showEvent.
ShortcutsPreferences::ShortcutsPreferences(ShortcutManager* manager, QWidget* parent)
    : PreferencesPane(parent), shortcutManager_(manager), shortcutsMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("ShortcutsPreferences"));
    resize(390, 324);
    auto* pageLayout = new QHBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setProperty("ShortcutsPreferences", true);
    pageLayout->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(0);
    holderLayout->setContentsMargins(0, 0, 0, 0);

    auto* topHolder = new QWidget(holder);
    auto* topLayout = new QHBoxLayout(topHolder);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Shortcuts"), topHolder);
    title->setProperty("Section", true);
    topLayout->addWidget(title, 1);
    QIcon printer(QStringLiteral(":/res/print_normal.png"));
    printer.addFile(QStringLiteral(":/res/print_active.png"), QSize(), QIcon::Active);
    printButton_ = headerButton(topHolder, printer, tr("Print shortcuts as a list"));
    printButton_->setObjectName(QStringLiteral("printButton"));
    QIcon gear(QStringLiteral(":/res/gear_normal.png"));
    gear.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active);
    shortcutsPresetButton_ = headerButton(topHolder, gear, tr("Manage shortcut presets"));
    shortcutsPresetButton_->setObjectName(QStringLiteral("shortcutsPresetButton"));
    shortcutsMenu_->setObjectName(QStringLiteral("shortcutsPresetMenu"));
    // QMenu does not show the tool tips of its actions unless told to.
    shortcutsMenu_->setToolTipsVisible(true);
    shortcutsPresetButton_->setMenu(shortcutsMenu_);
    topLayout->addWidget(printButton_);
    topLayout->addWidget(shortcutsPresetButton_);
    holderLayout->addWidget(topHolder);

    treeView_ = new CustomTreeView(holder);
    treeView_->setObjectName(QStringLiteral("treeView"));
    treeView_->header()->setMinimumSectionSize(100);
    // One line per row: the view need not measure hundreds of them.
    treeView_->setUniformRowHeights(true);
    holderLayout->addWidget(treeView_, 3);

    conflictHolder_ = new QWidget(holder);
    conflictHolder_->setObjectName(QStringLiteral("conflictHolder"));
    auto* conflictLayout = new QVBoxLayout(conflictHolder_);
    conflictLayout->setSpacing(0);
    conflictLayout->setContentsMargins(0, 0, 0, 0);
    auto* conflictScrollArea = new QScrollArea(conflictHolder_);
    // Lets the contents follow the width of the scroll area, so that the conflict label wraps
    // there instead of scrolling sideways.
    conflictScrollArea->setWidgetResizable(true);
    auto* conflictContents = new QWidget;
    auto* contentsLayout = new QHBoxLayout(conflictContents);
    contentsLayout->setSpacing(4);
    contentsLayout->setContentsMargins(8, 4, 0, 0);
    auto* iconColumn = new QVBoxLayout;
    auto* warningIcon = new QLabel(conflictContents);
    warningIcon->setFixedSize(20, 20);
    warningIcon->setPixmap(QPixmap(QStringLiteral("res:warning.png")));
    warningIcon->setScaledContents(true);
    iconColumn->addWidget(warningIcon);
    // The stretch takes the spare height and keeps the icon at the top, level with the first line
    // of the text.
    iconColumn->addStretch(1);
    contentsLayout->addLayout(iconColumn);
    conflictLabel_ = new QLabel(conflictContents);
    conflictLabel_->setObjectName(QStringLiteral("conflictLabel"));
    conflictLabel_->setTextFormat(Qt::RichText);
    conflictLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    conflictLabel_->setWordWrap(true);
    // Links readable on the dark page.
    QPalette linkPalette = conflictLabel_->palette();
    // The link colour is the highlight colour with its brightness multiplied by 1.6: a brightness
    // of 100 becomes 160.
    linkPalette.setColor(QPalette::Link, linkPalette.color(QPalette::Highlight).lighter(160));
    conflictLabel_->setPalette(linkPalette);
    contentsLayout->addWidget(conflictLabel_, 1);
    conflictScrollArea->setFrameShape(QFrame::NoFrame);
    conflictScrollArea->setWidget(conflictContents);
    // Must come after setWidget, which turns autoFillBackground on for the widget it is given; set
    // earlier, the contents would be filled again and hide the page behind them.
    conflictScrollArea->viewport()->setAutoFillBackground(false);
    conflictContents->setAutoFillBackground(false);
    conflictLayout->addWidget(conflictScrollArea);
    // The stretch factors are 3 for the tree and 1 here, so while conflicts are shown the tree
    // gets about three quarters of the height the two share.
    holderLayout->addWidget(conflictHolder_, 1);
    conflictHolder_->hide();

    auto* bottom = new QWidget(holder);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setSpacing(4);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    searchText_ = new SearchLineEdit(bottom);
    searchText_->setObjectName(QStringLiteral("searchText"));
    searchText_->setFixedWidth(140);
    searchText_->setPlaceholderText(tr("Search"));
    searchText_->setToolTip(tr("Search for actions that match the given text"));
    bottomLayout->addWidget(searchText_);
    bottomLayout->addStretch(1);
    auto* hint = new QLabel(tr("Double-click to change shortcuts"), bottom);
    hint->setProperty("Information", true);
    bottomLayout->addWidget(hint);
    holderLayout->addWidget(bottom);

    connect(printButton_, &QToolButton::clicked, this, &ShortcutsPreferences::print);
    connect(shortcutsMenu_, &QMenu::aboutToShow, this, &ShortcutsPreferences::onShortcutsMenuAboutToShow);
    connect(shortcutsMenu_, &QMenu::aboutToHide, this, &ShortcutsPreferences::onShortcutsMenuAboutToHide);
    connect(treeView_, &QTreeView::activated, this, &ShortcutsPreferences::onActivated);
    // QLabel emits linkActivated as long as it is not set to open external links, which is its
    // default, so a click stays inside the page.
    connect(conflictLabel_, &QLabel::linkActivated, this, &ShortcutsPreferences::onLinkActivated);
}

ShortcutsPreferences::~ShortcutsPreferences() = default;

void ShortcutsPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    // A second show without a hide between keeps the existing models, and without a manager there
    // is nothing to list.
    if (model_ || !shortcutManager_)
        return;
    model_ = new ShortcutItemModel(shortcutManager_, this);
    proxyModel_ = new ShortcutItemProxyModel(model_);
    // The model emits this before it drops its rows, so saveViewState still walks the old tree.
    // The reset collapses the view, and the handler for reloaded then expands it again from what
    // was saved.
    connect(model_, &ShortcutItemModel::aboutToReload, this, &ShortcutsPreferences::saveViewState);
    connect(model_, &ShortcutItemModel::reloaded, this, [this] {
        restoreViewState();
        updateConflictWarning();
    });
    // The steps below need the model in place: the header has no section 0 to resize before that,
    // and restoreViewState expands rows of the proxy.
    treeView_->setModel(proxyModel_);
    connect(searchText_, &SearchLineEdit::searchTextChanged, proxyModel_, &ShortcutItemProxyModel::setFilter);
    treeView_->header()->resizeSection(0, 300);
    restoreViewState();
    updateConflictWarning();
    // The tree is the page: arrows and Return work at once.
    treeView_->setFocus(Qt::OtherFocusReason);
}

void ShortcutsPreferences::hideEvent(QHideEvent* event)
{
    if (model_) {
        // Saved first, because the lines below empty the search field and destroy the models that
        // saveViewState reads.
        saveViewState();
        // Cut before clear(), so that emptying the field does not make a proxy filter again just
        // before it is deleted.
        disconnect(searchText_, nullptr, proxyModel_, nullptr);
        searchText_->clear();
        // The view lets go of the proxy before it is deleted. The proxy goes before model_, which
        // is both its source and its QObject parent; deleting model_ first would delete the proxy
        // too and leave proxyModel_ dangling.
        treeView_->setModel(nullptr);
        delete proxyModel_;
        proxyModel_ = nullptr;
        delete model_;
        model_ = nullptr;
    }
    PreferencesPane::hideEvent(event);
}

void ShortcutsPreferences::saveViewState()
{
    if (!proxyModel_)
        return;
    QList<QStringList> expanded;
    // A std::function, because the lambda has to call itself by name. It descends only into
    // expanded rows, so an expanded category below a collapsed one is not recorded, nor is one the
    // filter hides.
    std::function<void(const QModelIndex&, const QStringList&)> walk = [&](const QModelIndex& parent,
                                                                            const QStringList& path) {
        for (int row = 0; row < proxyModel_->rowCount(parent); ++row) {
            const QModelIndex index = proxyModel_->index(row, 0, parent);
            if (!treeView_->isExpanded(index))
                continue;
            // An entry is the full path of names: with File and its child Export both expanded,
            // the list gets (File) and then (File, Export).
            const QStringList own = path + QStringList{index.data().toString()};
            expanded << own;
            walk(index, own);
        }
    };
    walk(QModelIndex(), QStringList());
    NativeSettings settings;
    // The group, the array name and the keys must stay the same as those in restoreViewState.
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("filter"), proxyModel_->filter());
    settings.beginWriteArray(QStringLiteral("expandedCategories"), expanded.size());
    for (int i = 0; i < expanded.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("expandedCategory"), expanded.at(i));
    }
    settings.endArray();
    settings.endGroup();
}

void ShortcutsPreferences::restoreViewState()
{
    if (!proxyModel_)
        return;
    QSettings settings;
    settings.beginGroup(objectName());
    const QString filter = settings.value(QStringLiteral("filter")).toString();
    // The filter is applied before expanding, so the paths are looked up among the rows that
    // remain visible. If setText reports the same text back to the proxy, setFilter sees no change
    // and returns.
    if (!filter.isEmpty()) {
        proxyModel_->setFilter(filter);
        searchText_->setText(filter);
    }
    QList<QStringList> paths;
    // The count is the stored array size, 0 if nothing was saved; entries left beyond it by a
    // longer earlier list are not read.
    const int count = settings.beginReadArray(QStringLiteral("expandedCategories"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        paths << settings.value(QStringLiteral("expandedCategory")).toStringList();
    }
    settings.endArray();
    settings.endGroup();
    // Takes the path by value and removes one name per level: (File, Export) expands File, then
    // looks for Export among its children. A name that no longer exists ends that path quietly.
    std::function<void(const QModelIndex&, QStringList)> expand = [&](const QModelIndex& parent, QStringList path) {
        if (path.isEmpty())
            return;
        const QString name = path.takeFirst();
        for (int row = 0; row < proxyModel_->rowCount(parent); ++row) {
            const QModelIndex index = proxyModel_->index(row, 0, parent);
            if (index.data().toString() != name)
                continue;
            // The loop goes on after a match, since an action may have the same text as the
            // category and come first.
            treeView_->expand(index);
            expand(index, path);
        }
    };
    for (const QStringList& path : qAsConst(paths))
        expand(QModelIndex(), path);
}

void ShortcutsPreferences::onActivated(const QModelIndex& modelIndex)
{
    if (!model_)
        return;
    // The view hands out proxy indexes, while the roles and editShortcuts work on the source
    // model. Categories have no keys to edit and are left out.
    const QModelIndex source = proxyModel_->mapToSource(modelIndex);
    if (!source.isValid() || source.data(ShortcutItemModel::ShortcutIsCategoryRole).toBool())
        return;
    // visualRect is in viewport coordinates, so its corner is mapped through the viewport to the
    // screen position the popover is anchored to.
    const QRect visual = treeView_->visualRect(modelIndex);
    const QRect anchor(treeView_->viewport()->mapToGlobal(visual.topLeft()), visual.size());
    editShortcuts(source.sibling(source.row(), 0), anchor);
}

void ShortcutsPreferences::onLinkActivated(const QString& link)
{
    if (!model_)
        return;
    // Undoes the percent-encoding from updateConflictWarning: an identifier "a b" arrives as
    // "a%20b". The lookup uses the source model, so it also finds actions the search currently
    // hides.
    const QModelIndex index = model_->indexForIdentifier(QUrl::fromPercentEncoding(link.toUtf8()));
    if (!index.isValid())
        return;
    // The action's row may be collapsed or filtered out, so the popover is anchored to the
    // conflict area instead.
    editShortcuts(index, QRect(conflictHolder_->mapToGlobal(QPoint(0, 0)), conflictHolder_->size()));
}

void ShortcutsPreferences::editShortcuts(const QModelIndex& index, const QRect& anchor)
{
    // Copied out now, because the index must not be used once the popover's loop has run: the
    // model may have been reset or deleted by then.
    const QString identifier = index.data(ShortcutItemModel::ShortcutIdentifierRole).toString();
    // The popover runs a loop of its own: the page (and the model) may go
    // while it is open.
    QPointer<ShortcutsPreferences> self(this);
    QPointer<KeySequencePopover> popover = new KeySequencePopover(model_->shortcutManager(), identifier, this);
    popover->exec(anchor, 0, 0);
    // The popover is a child of the page and is destroyed with it, so either pointer being null
    // means that no member may be touched any more.
    if (!self || !popover)
        return;
    // Both results are read before the popover is deleted.
    const bool accepted = popover->isAccepted();
    const QList<QKeySequence> shortcuts = popover->shortcuts();
    delete popover;
    // If the page was hidden meanwhile, hideEvent has deleted the model and the edit is dropped,
    // even when it was accepted.
    if (!accepted || !model_)
        return;
    QStringList texts;
    // Portable text is the form setData parses; native text differs between platforms and serves
    // for display.
    for (const QKeySequence& sequence : shortcuts)
        texts << sequence.toString(QKeySequence::PortableText);
    // Looked up afresh, since a reload may have replaced the nodes. If the action is gone the
    // index is invalid and nothing is written.
    const QModelIndex current = model_->indexForIdentifier(identifier);
    if (current.isValid())
        model_->setData(current, texts, ShortcutItemModel::ShortcutShortcutsRole);
    updateConflictWarning();
}

void ShortcutsPreferences::updateConflictWarning()
{
    if (!shortcutManager_)
        return;
    const QHash<QKeySequence, QStringList> conflicts = shortcutManager_->conflictingActions();
    conflictHolder_->setVisible(!conflicts.isEmpty());
    const StyleManager* styles = StyleManager::instance();
    const QString linkStyle = styles ? styles->textStyle(QStringLiteral("link")) : QString();
    QString text = tr("These actions have conflicting shortcuts:") + QStringLiteral("<br /><br />");
    for (auto it = conflicts.cbegin(); it != conflicts.cend(); ++it) {
        text += it.key().toString(QKeySequence::NativeText).toHtmlEscaped() + QStringLiteral("<br />");
        QStringList identifiers = it.value();
        // Sorted so that the actions under one key sequence keep the same order from one update to
        // the next; the sequences themselves come in the unspecified order of the hash.
        identifiers.sort();
        for (const QString& identifier : qAsConst(identifiers)) {
            QAction* action = shortcutManager_->actionForIdentifier(identifier);
            if (!action)
                continue;
            // The link below fills both places with one arg() call. Chained calls would go wrong
            // for an identifier such as "a/b": it is encoded as "a%2Fb", and its "%2" would be
            // taken for the second place.
            text += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
            // Each category name is followed by a separator, so File, Export gives "File > Export
            // > " in front of the linked description.
            for (const QString& category : action->property("category").toStringList())
                text += category.toHtmlEscaped() + QStringLiteral(" &gt; ");
            // Names and identifiers come from every part of the program (and
            // panels named by users): escaped, and the link percent-encoded.
            text += QStringLiteral("<a href='%1' style='%2'>")
                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(identifier)), linkStyle.toHtmlEscaped());
            text += action->property("description").toString().toHtmlEscaped() + QStringLiteral("</a><br />");
        }
    }
    conflictLabel_->setText(text);
}

void ShortcutsPreferences::onShortcutsMenuAboutToShow()
{
    // Filled anew at each showing, so that the menu reflects the presets as they are at that
    // moment.
    if (shortcutManager_)
        shortcutManager_->presetManager()->addActionsTo(*shortcutsMenu_, nullptr, {});
}

void ShortcutsPreferences::onShortcutsMenuAboutToHide()
{
    // Emptied so that entries from this showing do not remain when the next one fills the menu
    // again.
    shortcutsMenu_->clear();
}

void ShortcutsPreferences::print()
{
    // The pointer is set while a dialog is open, so a second click does not replace the printer
    // that dialog is using.
    if (printDialog_)
        return;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printDialog_ = new QPrintDialog(printer_.get(), window());
    connect(printDialog_, &QDialog::finished, this, &ShortcutsPreferences::onPrintDialogFinished);
    printDialog_->setWindowModality(Qt::ApplicationModal);
    // Returns at once; the result arrives in onPrintDialogFinished, which is why the printer is a
    // member and not a local.
    printDialog_->open();
}

void ShortcutsPreferences::onPrintDialogFinished(int result)
{
    // Deleted later, because this slot runs inside a signal of the dialog itself. Clearing the
    // pointer right away lets print() open a new one.
    if (printDialog_)
        printDialog_->deleteLater();
    printDialog_ = nullptr;
    if (result == QDialog::Accepted && printer_) {
        QTextDocument document;
        QFont font = this->font();
        font.setPointSize(10);
        document.setDefaultFont(font);
        document.setHtml(shortcutsTable());
        document.print(printer_.get());
    }
    printer_.reset();
}

QString ShortcutsPreferences::shortcutsTable() const
{
    QString html = QStringLiteral("<table>\n");
    if (shortcutManager_) {
        // The whole tree, whatever the search or the view shows.
        std::unique_ptr<ShortcutItemModel> own;
        const ShortcutItemModel* source = model_;
        // A hidden page has no model_, so a temporary one is built from the manager; own keeps it
        // alive until the rows are written.
        if (!source) {
            own = std::make_unique<ShortcutItemModel>(shortcutManager_);
            source = own.get();
        }
        appendShortcutRows(html, *source, QModelIndex(), 0);
    }
    html += QStringLiteral("</table>\n");
    return html;
}

// Writes a row and then everything below it, so a category is followed by its contents. Each level
// indents by three blanks, so depth 2 gives six. Categories are plain and actions bold.
void ShortcutsPreferences::appendShortcutRows(QString& html, const ShortcutItemModel& model,
                                              const QModelIndex& parent, int depth)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr><td>");
        for (int level = 0; level < depth; ++level)
            html += QStringLiteral("&nbsp;&nbsp;&nbsp;");
        const QModelIndex index = model.index(row, 0, parent);
        const bool category = index.data(ShortcutItemModel::ShortcutIsCategoryRole).toBool();
        const QString name = index.data().toString().toHtmlEscaped();
        html += category ? name : QStringLiteral("<b>%1</b>").arg(name);
        html += QStringLiteral("</td>");
        if (!category) {
            QString keys = model.index(row, 1, parent).data().toString().toHtmlEscaped();
            // Splits the joined keys into cells: two shortcuts become two key cells with a narrow
            // spacer between them. This comes after escaping, which would otherwise turn the
            // inserted tags into visible text.
            keys.replace(ShortcutItemModel::separator(), QStringLiteral("</td><td width=\"8\"></td><td>"));
            html += QStringLiteral("<td>") + keys + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
        // An action has no children, so the call for it adds nothing and the recursion ends there.
        appendShortcutRows(html, model, index, depth + 1);
    }
}
