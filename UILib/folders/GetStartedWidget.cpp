/*
 * Builds a scrollable page of links with foldable instructions and turns a choice in its location
 * list into a signal. The constructor makes the widgets once, calling addBlock() for each foldable
 * block and then inserting extra rows into the panel it gets back. Each show event rewrites the
 * texts with the current shortcuts and folds the panels, and a click on a link toggles its own
 * panel. The page adds no folder itself: it emits requestStandardRootFolder() and leaves the work
 * to the receiver.
 */
#include "GetStartedWidget.h"

#include "ClickableLabel.h"
#include "EngravedLabel.h"
#include "LinkButton.h"
#include "PicklistWidget.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Installs the layout on the given widget, which must not have one yet, and clears the default
// margins. Callers that need an indent set the margins again afterwards.
QHBoxLayout* row(QWidget* parent)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The text with the present shortcut of the command it names, if any.
QString withShortcut(const QString& text, const QString& identifier, const QObject* inWindow)
{
    // The identifier is looked up first, so an unknown command gives the bare text, as does a
    // command without a shortcut. With "Tutorial videos" and the key F1 the result is "Tutorial
    // videos (F1)". Both values go into one arg() call, so a percent sign in the text is not taken
    // for a placeholder.
    QAction* action = ShortcutManager::instance()->identifiers().contains(identifier)
                          ? ShortcutManager::instance()->actionForWindow(identifier, inWindow)
                          : nullptr;
    const QString keys = action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
    return keys.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, keys);
}

} // namespace

GetStartedWidget::GetStartedWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GetStartedWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setProperty("GetStartedWidget", true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    outer->addWidget(scroll);
    // Made without a parent: the scroll area takes ownership in setWidget() at the end of the
    // constructor. That call comes last because a layout added to the widget after it would leave
    // the contents invisible.
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* layout = new QVBoxLayout(contents);
    layout->setSpacing(0);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->addSpacing(80);

    auto* greeting = new QWidget(contents);
    auto* greetingRow = row(greeting);
    auto* title = new EngravedLabel(greeting);
    title->setObjectName(QStringLiteral("label"));
    title->setProperty("EmptyMessage", true);
    title->setText(tr("Let's Get Started!"));
    greetingRow->addStretch();
    greetingRow->addWidget(title);
    greetingRow->addStretch();
    layout->addWidget(greeting);
    layout->addSpacing(4);

    auto* tutorials = new QWidget(contents);
    auto* tutorialsRow = row(tutorials);
    m_tutorialsText = tr("Tutorial videos");
    m_tutorials = new ClickableLabel(tutorials);
    m_tutorials->setObjectName(QStringLiteral("tutorialsLabel"));
    m_tutorials->setProperty("Link", true);
    m_tutorials->setText(m_tutorialsText);
    tutorialsRow->addStretch();
    tutorialsRow->addWidget(m_tutorials);
    tutorialsRow->addStretch();
    layout->addWidget(tutorials);
    layout->addSpacing(40);
    // The action is looked up at each click, not stored, so the click reaches whatever action this
    // window has at that moment. If the command is unknown or has no action here, the click does
    // nothing.
    connect(m_tutorials, &ClickableLabel::clicked, this, [this] {
        if (ShortcutManager::instance()->identifiers().contains(QStringLiteral("tutorials")))
            if (QAction* action = ShortcutManager::instance()->actionForWindow(QStringLiteral("tutorials"), this))
                action->trigger();
    });

    auto* section = new QLabel(tr("First, we need to find your images:"), contents);
    section->setObjectName(QStringLiteral("label_2"));
    section->setProperty("Section", true);
    layout->addWidget(section);
    layout->addSpacing(10);

    // The bare sentence is stored apart from the label. showEvent() starts from it each time, so a
    // changed shortcut replaces the old one and is not appended to it.
    m_cameraCardMessageText = tr("From the \"File\" menu, select \"Copy Photos From Card\"");
    layout->addWidget(addBlock(contents, tr("My images are on a "), tr("camera card"), QStringLiteral("cameraCard"),
                               &m_cameraCardLink, &m_cameraCardMessage, QStringLiteral("cameraCardVideo"),
                               QStringLiteral("https://www.lumivane.com/tutorials/copy-photos-from-card"),
                               &m_cameraCardLearnMore, &m_cameraCardIcon));
    // This has to follow addBlock(), which sets m_cameraCardMessage. The label gets its parent
    // when it enters the layout, and index 0 puts it above the "Learn More" row already there. The
    // cast relies on addBlock() giving the panel a QVBoxLayout.
    m_cameraCardText = new QLabel(m_cameraCardMessageText);
    m_cameraCardText->setObjectName(QStringLiteral("cameraCardMessageLabel"));
    static_cast<QVBoxLayout*>(m_cameraCardMessage->layout())->insertWidget(0, m_cameraCardText);

    m_bookmarkMessageText = tr("From the \"File\" menu, select \"Bookmark a Folder/Drive\"");
    layout->addWidget(addBlock(contents, tr("My images are already on my "), tr("computer or drive"),
                               QStringLiteral("bookmark"), &m_bookmarkLink, &m_bookmarkMessage,
                               QStringLiteral("bookmarkVideo"),
                               QStringLiteral("https://www.lumivane.com/tutorials/managing-image-files"),
                               &m_bookmarkLearnMore, &m_bookmarkIcon));
    m_bookmarkText = new QLabel(m_bookmarkMessageText);
    m_bookmarkText->setObjectName(QStringLiteral("bookmarkMessageLabel"));
    auto* bookmarkPanel = static_cast<QVBoxLayout*>(m_bookmarkMessage->layout());
    bookmarkPanel->insertWidget(0, m_bookmarkText);
    // Inserted at index 1, this row ends up between the instruction at 0 and the "Learn More" row,
    // which moves to 2.
    auto* standard = new QWidget(m_bookmarkMessage);
    auto* standardRow = row(standard);
    standardRow->setContentsMargins(0, 6, 0, 0);
    auto* standardLabel = new QLabel(tr("Or, add a standard location:"), standard);
    standardLabel->setObjectName(QStringLiteral("bookmarkMessageLabel_2"));
    m_locations = new PicklistWidget(standard);
    m_locations->setObjectName(QStringLiteral("locationPicklist"));
    // The item data carries the location, so items can be reordered or translated freely as long
    // as this entry stays first. The placeholder is -1 because 0 is a real value,
    // QStandardPaths::DesktopLocation.
    m_locations->addItem(tr("Select..."), -1);
    m_locations->addItem(tr("Pictures"), int(QStandardPaths::PicturesLocation));
    m_locations->addItem(tr("Desktop"), int(QStandardPaths::DesktopLocation));
    m_locations->addItem(tr("Documents"), int(QStandardPaths::DocumentsLocation));
    m_locations->addItem(tr("Downloads"), int(QStandardPaths::DownloadLocation));
    m_locations->addItem(tr("Home"), int(QStandardPaths::HomeLocation));
    m_locations->setCurrentIndex(0);
    standardRow->addWidget(standardLabel);
    standardRow->addWidget(m_locations);
    standardRow->addStretch();
    bookmarkPanel->insertWidget(1, standard);
    connect(m_locations, &PicklistWidget::currentIndexEdited, this, &GetStartedWidget::locationPicklistEdited);
    // The third way, migrating from a host application's catalog, needs a
    // plug-in this platform does not have: its block is left out.
    layout->addStretch(1);
    scroll->setWidget(contents);
}

// Returns the block and hands four of its widgets back through the pointer arguments, none of
// which may be null. The name is the stem of the object names: "cameraCard" gives
// "cameraCardHolder", "cameraCardLabel" and "cameraCardMessage". The video key is looked up in the
// settings under "GetStartedWidget/", and the given address serves when no such entry exists.
QWidget* GetStartedWidget::addBlock(QWidget* parent, const QString& start, const QString& link, const QString& name,
                                    ClickableLabel** linkLabel, QWidget** message, const QString& videoKey,
                                    const QString& videoAddress, LinkButton** learnMore, ClickableLabel** icon)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(name + QStringLiteral("Holder"));
    auto* layout = new QVBoxLayout(holder);
    layout->setSpacing(4);
    // The bottom margin is read back from the layout, so the style's default stays in force there
    // while the other three are fixed.
    layout->setContentsMargins(6, 0, 0, layout->contentsMargins().bottom());
    auto* sentence = new QWidget(holder);
    auto* sentenceRow = row(sentence);
    // Any name but "cameraCard" gets "label_6", so a third block would share that name with the
    // bookmark block.
    auto* triangle = new QLabel(sentence);
    // The designer form's names, which the style sheet may select on.
    triangle->setObjectName(name == QLatin1String("cameraCard") ? QStringLiteral("label_5") : QStringLiteral("label_6"));
    triangle->setPixmap(QPixmap(QStringLiteral(":/res/triangle_right.png")));
    sentenceRow->addWidget(triangle);
    sentenceRow->addSpacing(8);
    sentenceRow->addWidget(new QLabel(start, sentence));
    *linkLabel = new ClickableLabel(sentence);
    (*linkLabel)->setObjectName(name + QStringLiteral("Label"));
    (*linkLabel)->setProperty("Link", true);
    (*linkLabel)->setText(link);
    sentenceRow->addWidget(*linkLabel);
    sentenceRow->addStretch();
    layout->addWidget(sentence);

    *message = new QWidget(holder);
    (*message)->setObjectName(name + QStringLiteral("Message"));
    auto* panel = new QVBoxLayout(*message);
    panel->setSpacing(4);
    panel->setContentsMargins(24, 7, 0, 0);
    auto* more = new QWidget(*message);
    auto* moreRow = row(more);
    moreRow->setContentsMargins(4, 0, 0, 0);
    *icon = new ClickableLabel(more);
    (*icon)->setObjectName(name + QStringLiteral("LearnMoreLabel"));
    (*icon)->setPixmap(QPixmap(QStringLiteral(":/res/youtube.png")));
    *learnMore = new LinkButton(more);
    (*learnMore)->setObjectName(name + QStringLiteral("LearnMoreButton"));
    (*learnMore)->setText(QStringLiteral("Learn More"));
    // The addresses are settings, so a moved page needs no new build.
    QSettings settings;
    (*learnMore)->setProperty("URL", settings.value(QStringLiteral("GetStartedWidget/") + videoKey, videoAddress));
    moreRow->addWidget(*icon);
    moreRow->addWidget(*learnMore);
    moreRow->addStretch();
    panel->addWidget(more);
    layout->addWidget(*message);

    // The icon passes its click to the button, so only the button needs to carry the address.
    LinkButton* button = *learnMore;
    connect(*icon, &ClickableLabel::clicked, button, &LinkButton::click);
    QWidget* folded = *message;
    // isVisibleTo() tells whether the panel is unfolded within this page, even while the page
    // itself is hidden; isVisible() would then be false in both states. The panel is captured by
    // value, since the pointer argument is gone once the method returns.
    connect(*linkLabel, &ClickableLabel::clicked, folded,
            [this, folded] { folded->setVisible(!folded->isVisibleTo(this)); });
    return holder;
}

void GetStartedWidget::locationPicklistEdited(int)
{
    // The slot reads the item's data and ignores the index it is given. Choosing "Pictures" emits
    // PicturesLocation and then returns the list to "Select...".
    const int location = m_locations->currentData().toInt();
    if (location == -1)
        return;
    emit requestStandardRootFolder(QStandardPaths::StandardLocation(location));
    // Going back to the placeholder lets the same location be chosen twice in a row. Should this
    // change call the slot again, the -1 test ends it at once.
    m_locations->setCurrentIndex(0);
}

// The constructor leaves both panels unfolded, so the first folding happens here as well.
// Shortcuts are looked up for the window that holds the page at this moment.
void GetStartedWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_tutorials->setText(withShortcut(m_tutorialsText, QStringLiteral("tutorials"), this));
    m_cameraCardText->setText(withShortcut(m_cameraCardMessageText, QStringLiteral("copyPhotosFromCard"), this));
    m_cameraCardMessage->hide();
    m_bookmarkText->setText(withShortcut(m_bookmarkMessageText, QStringLiteral("addBookmark"), this));
    m_bookmarkMessage->hide();
}
