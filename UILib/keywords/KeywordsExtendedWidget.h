#pragma once

#include "VirtualPath.h"

#include <QSet>
#include <QWidget>

class KeywordChangeQueue;
class KeywordFlowWidget;
class KeywordManager;
class KeywordSetView;
class QComboBox;
class QLineEdit;
class QStackedWidget;

// The keyword library: the keywords of the current images, and the Recent,
// All or Sets view of the whole library, with a filter line and a line to
// add typed keywords. A click on a keyword asks the host to add it to, or
// remove it from, the selected images; the widget changes no image itself.
// The All view follows the library in turns (KeywordChangeQueue).
class KeywordsExtendedWidget : public QWidget
{
    Q_OBJECT

public:
    enum View { RecentView = 0, AllView = 1, SetsView = 2 };

    // name: the host's name, in the object name "KeywordsExtendedWidget-<name>".
    explicit KeywordsExtendedWidget(const QString& name, QWidget* parent = nullptr);
    ~KeywordsExtendedWidget() override;

    // Binds the library; a second call keeps the first manager.
    void initialize(KeywordManager* manager);
    void deinitialize();
    void setCurrentKeywords(const QSet<VirtualPath>& keywords);
    void setView(View view);

    KeywordFlowWidget* currentKeywords() const { return current_; }
    KeywordFlowWidget* recentKeywords() const { return recent_; }
    KeywordFlowWidget* allKeywords() const { return all_; }
    KeywordSetView* setView() const { return sets_; }
    KeywordChangeQueue* changeQueue() const { return queue_; }

signals:
    void addKeywordsRequested(QSet<VirtualPath> keywords);
    void removeKeywordsRequested(QSet<VirtualPath> keywords);

private:
    void onAddLine();
    void onFilter(const QString& text);

    KeywordManager* manager_ = nullptr;
    KeywordFlowWidget* current_;
    KeywordFlowWidget* recent_;
    KeywordFlowWidget* all_;
    KeywordSetView* sets_;
    KeywordChangeQueue* queue_;
    QComboBox* viewPicklist_;
    QStackedWidget* views_;
    QLineEdit* filter_;
    QLineEdit* add_;
    QList<QMetaObject::Connection> managerConnections_;
};
