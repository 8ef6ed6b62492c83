/*
 * Lays out a dialog with two lists of names in a scroll area and a row of buttons, all in the
 * constructor. The lists are copied into label texts there, so later changes to the caller's
 * containers do not show. The dialog changes nothing itself: its only outcome is accepted or
 * rejected.
 */
#include "MigrationReport.h"

#include "LvPushButton.h"

#include <QHBoxLayout>
#include <QVariant>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// The window hints are listed one by one, and none for minimizing, maximizing or context help is
// among them.
MigrationReport::MigrationReport(const QStringList& bookmarks, const QSet<VirtualPath>& collections, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MigrationReport"));
    setWindowTitle(tr("Migration Report"));
    resize(750, 400);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    // The holder fills the dialog without margins, so its minimum size also keeps the dialog from
    // shrinking below 750 by 400.
    holder->setMinimumSize(750, 400);
    holder->setProperty("MigrationReport", QVariant(true));
    outer->addWidget(holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setSpacing(4);
    auto* intro = new QLabel(tr("To complete the migration process, click \"OK\""), holder);
    intro->setObjectName(QStringLiteral("label_7"));
    layout->addWidget(intro);
    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(QStringLiteral("exportSpecScrollArea"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Has no parent yet; setWidget() below gives it to the scroll area, which then deletes it.
    auto* report = new QWidget;
    report->setObjectName(QStringLiteral("migrationReportWidget"));
    auto* reportLayout = new QVBoxLayout(report);
    reportLayout->setSpacing(8);
    reportLayout->setContentsMargins(20, reportLayout->contentsMargins().top(), 40, 12);
    auto* bookmarksSection = new QLabel(tr("Bookmarks sent from Lightroom:"), report);
    bookmarksSection->setObjectName(QStringLiteral("bookmarksSectionLabel"));
    bookmarksSection->setProperty("Section", QVariant(true));
    m_bookmarks = new QLabel(report);
    m_bookmarks->setObjectName(QStringLiteral("bookmarksLabel"));
    // By default QLabel guesses the format from the text, so a folder called "<b>2019</b>" would
    // lose its brackets and appear in bold.
    m_bookmarks->setTextFormat(Qt::PlainText);
    m_collectionsSection = new QLabel(tr("Collections sent from Lightroom:"), report);
    m_collectionsSection->setObjectName(QStringLiteral("collectionsSectionLabel"));
    m_collectionsSection->setProperty("Section", QVariant(true));
    m_collections = new QLabel(report);
    m_collections->setObjectName(QStringLiteral("collectionsLabel"));
    m_collections->setTextFormat(Qt::PlainText);
    // The order of this list is the order on screen, each heading directly above its names.
    for (QWidget* widget : {static_cast<QWidget*>(bookmarksSection), static_cast<QWidget*>(m_bookmarks),
                            static_cast<QWidget*>(m_collectionsSection), static_cast<QWidget*>(m_collections)})
        reportLayout->addWidget(widget);
    // Takes up the spare height, so short lists stay at the top of the scroll area and are not
    // spread over it.
    reportLayout->addStretch(1);
    scroll->setWidget(report);
    layout->addWidget(scroll, 1);

    auto* buttons = new QWidget(holder);
    buttons->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setSpacing(8);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    auto* count = new QLabel(buttons);
    count->setObjectName(QStringLiteral("countLabel"));
    buttonRow->addWidget(count);
    m_cancel = new LvPushButton(tr("Cancel"), buttons);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFlat(true);
    m_ok = new LvPushButton(tr("OK"), buttons);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setFlat(true);
    // As the default button of the dialog, OK also answers the Enter key.
    m_ok->setDefault(true);
    buttonRow->addWidget(m_cancel);
    buttonRow->addWidget(m_ok);
    layout->addWidget(buttons);

    // Folder names come from outside: shown as plain text, never as markup.
    if (bookmarks.isEmpty())
        m_bookmarks->hide();
    else
        m_bookmarks->setText(bookmarks.join(QLatin1Char('\n')));
    // Without collections the heading goes too, so no title stands over an empty space.
    if (collections.isEmpty()) {
        m_collectionsSection->hide();
        m_collections->hide();
    } else {
        // A QSet has no defined order, so the lines are sorted to look the same each time. Each
        // path becomes one line first: the fragments "Travel", "2019" and "Rome" give "Travel ▹
        // 2019 ▹ Rome". The comparison therefore sees the whole joined text, using the user's
        // locale and not raw character codes.
        QStringList lines;
        for (const VirtualPath& path : collections)
            lines << path.fragments().join(QStringLiteral(" \u25B9 "));
        std::sort(lines.begin(), lines.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        m_collections->setText(lines.join(QLatin1Char('\n')));
    }
    // Escape and the window's close button also end in reject(), so accept() is reached only
    // through OK.
    connect(m_cancel, &LvPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &LvPushButton::clicked, this, &QDialog::accept);
}
