#pragma once

#include <QPointer>

#include <functional>
#include <utility>

// Answers the dialogs of one kind in place of the user: while an answer is
// set, the dialog calls it instead of running its own event loop, and the
// answer clicks one of the dialog's buttons, sets a value and accepts, or
// closes the dialog. Tests set one so that no dialog waits for a user; the
// program never does. Main thread only.
template <class Dialog>
class DialogAnswerer
{
public:
    using Answer = std::function<void(Dialog& dialog)>;

    // Returns the previous answer; an empty one lets the user answer.
    static Answer set(Answer answer)
    {
        Answer previous = std::move(current());
        current() = std::move(answer);
        return previous;
    }

    static bool isSet() { return bool(current()); }

    // Lets the answer answer the dialog: its result, -1 when the answer
    // destroyed it.
    static int answer(Dialog& dialog)
    {
        QPointer<Dialog> self(&dialog);
        dialog.setResult(0);
        // A copy, so that an answer may install another one.
        const Answer respond = current();
        respond(dialog);
        return self ? dialog.result() : -1;
    }

private:
    static Answer& current()
    {
        static Answer answer;
        return answer;
    }
};
