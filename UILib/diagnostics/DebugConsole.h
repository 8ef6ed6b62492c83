#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>

class QCheckBox;
class QTextEdit;
class QToolButton;
class LvPushButton;

// The developers' console: every Qt message while it is shown, and every
// failed assertion at any time, which it also keeps apart. Filters silence
// known assertions; three options say what an assertion does (show the
// console, stop in a debugger, disable the main window). One per process.
class DebugConsole : public QDialog
{
    Q_OBJECT

public:
    static DebugConsole* create();
    static DebugConsole* instance();
    static void showConsole(bool activate, bool toggle);
    // Installed while the console is shown; from any thread.
    static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    // The main window to disable on an assertion; the application's.
    static void setMainWindowProvider(std::function<QWidget*()> provider);
    // The whole route of a failed assertion, on the main thread.
    static void reportAssertion(const QString& message);

    bool matchesFilter(const QString& message) const;
    void disableWindowOnAssert();
    bool isBreakOnAssertChecked() const;
    QSet<QString> filters() const { return filters_; }
    void setFilters(const QSet<QString>& filters) { filters_ = filters; }
    QStringList recentAssertions() const { return recent_; }
    QString logText() const;
    QString assertLogText() const;

public slots:
    void appendMessage(const QString& message, bool isAssert = false, bool isFiltered = false);
    void clear();
    void clearAsserts();
    void copy();
    void copyAsserts();
    void reenable();
    void onFilterClicked();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DebugConsole();
    void buildForm();

    QTextEdit* log_ = nullptr;
    QTextEdit* assertLog_ = nullptr;
    QCheckBox* showConsoleBox_ = nullptr;
    QCheckBox* breakBox_ = nullptr;
    QCheckBox* disableBox_ = nullptr;
    LvPushButton* reenableButton_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QtMessageHandler previousHandler_ = nullptr;
    bool filterGuard_ = false;
    QSet<QString> filters_;
    QStringList recent_;
};
