#pragma once

#include "WhatsNewPaneRegistration.h"

#include <QDialog>
#include <QList>
#include <QPoint>

class QLabel;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class WhatsNewPane;

// Pages through the introductions of every registered version, starting at
// the first page of the newest. Closing it records the newest version as
// seen ("WhatsNewDialog/seenMajorVersion", "seenMinorVersion").
class WhatsNewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WhatsNewDialog(QWidget* parent = nullptr);
    ~WhatsNewDialog() override;

    // The pages of this version.
    static void registerPanes();
    static void registerPane(int majorVersion, int minorVersion, int index,
                             std::function<WhatsNewPane*(int, int, int)> factory);
    // A registered version is newer than the one seen. Never while the
    // interface shows a translation, which the pages do not have.
    static bool hasUnseenPanes();
    static void setTranslationInUse(bool inUse);
    // Opens the dialog modally over the parent (the active window when none).
    static void showWhatsNew(bool fromHelpMenu, QWidget* parent = nullptr);
    static void markPanesSeen();
    // One new pane per registration, oldest version first.
    static QList<WhatsNewPane*> createPanes(QWidget* parent);
    // Tests start from an empty registry.
    static void clearRegistry();

    int pageCount() const;
    int currentPage() const;
    void setHelpMenuHintVisible(bool visible);

public slots:
    void onCurrentChanged(int currentIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildForm();
    void restoreState();
    void saveState();

    QPoint dragOffset_;
    QList<QRadioButton*> pageButtons_;
    int startPage_ = 0;
    int newestMajor_ = -1;
    int newestMinor_ = -1;
    QLabel* bannerLabel_ = nullptr;
    QLabel* helpMenuLabel_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QToolButton* forwardButton_ = nullptr;
    QWidget* pageIndicator_ = nullptr;
};
