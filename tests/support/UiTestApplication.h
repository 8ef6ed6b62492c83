#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

// The application object of every widget test: one QApplication per test
// process, made by a global test environment after HOME has been pointed at
// a temporary folder (QStandardPaths in test mode, the settings and shared
// preferences inside it). Widgets are drawn with the program's style sheet
// and font. It answers the dialogs and popups that the code under test runs
// with their own event loops, failing the test instead of hanging when none
// comes.
class UiTestApplication : public QApplication
{
    Q_OBJECT

public:
    UiTestApplication(int& argc, char** argv);

    // The temporary folder that HOME points at.
    static QString testHome();

    // Runs the answer on the next modal dialog of the class once it is the
    // active modal widget. When none comes within the time the test fails and
    // whatever modal dialog or popup is open is closed, so that its exec
    // returns.
    template <class Dialog>
    static void answerNextModal(std::function<void(Dialog*)> answer, int timeoutMs = 5000)
    {
        armAnswer(
            [answer] {
                auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return false;
                answer(dialog);
                return true;
            },
            QString::fromLatin1(Dialog::staticMetaObject.className()), timeoutMs);
    }
    // The same for the next popup (a popover or a menu) of the class.
    template <class Popup>
    static void answerNextPopup(std::function<void(Popup*)> answer, int timeoutMs = 5000)
    {
        armAnswer(
            [answer] {
                auto* popup = qobject_cast<Popup*>(QApplication::activePopupWidget());
                if (!popup || !popup->isVisible())
                    return false;
                answer(popup);
                return true;
            },
            QString::fromLatin1(Popup::staticMetaObject.className()), timeoutMs);
    }

    // Gives every timer under the object whose interval is longer the shorter
    // one (hover delays, say), so a test need not wait them out.
    static void shortenTimers(QObject* root, int milliseconds);
    // Runs the event loop until the condition holds or the time is up.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

private:
    static void armAnswer(std::function<bool()> tryAnswer, const QString& what, int timeoutMs);
};
