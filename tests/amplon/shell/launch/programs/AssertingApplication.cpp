// Fails an assertion on its main thread with the application's handler
// installed, and answers the box that asks about it. Lines on standard
// output:
//   "button TEXT"  one per button of the box (mnemonics taken out)
//   "done"         the assertion returned
// With the argument "debugger" it clicks "Debugger", else "Yes". It ends
// after 60 s when no box came.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "AssertionRouting.h"
#include "BFDebugUtil.h"

using namespace amplon;

namespace {

void say(QString const& line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bool const chooseDebugger = argc > 1 && QByteArray(argv[1]) == "debugger";
    AssertionRouting::Install();

    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        answer.stop();
        QAbstractButton* choice = box->button(QMessageBox::Yes);
        for (QAbstractButton* button : box->buttons())
        {
            QString const text = button->text().remove(QLatin1Char('&'));
            say(QStringLiteral("button ") + text);
            if (chooseDebugger && text == QLatin1String("Debugger"))
                choice = button;
        }
        choice->click();
    });
    answer.start();
    QTimer::singleShot(0, [&] {
        BF_ASSERT(false);
        say(QStringLiteral("done"));
        application.quit();
    });
    QTimer::singleShot(60000, [&] { application.exit(2); });
    return application.exec();
}
