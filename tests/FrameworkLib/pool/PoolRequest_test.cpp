/*
 * Checks how a PoolRequest object turns the states of a shared request handle into signals.
 * Setting a state on the handle stores it at once and posts an event, and the signal follows when
 * the event loop runs. After done or failed the object deletes itself, which the tests observe
 * through a QPointer. An application must therefore exist, and events must be delivered, before
 * signals are compared.
 */
#include "PoolRequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

void deliverEvents()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "FrameworkMediaItems_tests";
        static char* argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30) {
        // processEvents() leaves deferred deletes waiting when no exec() loop is running, so they
        // are sent explicitly. Without this an object passed to deleteLater() would still exist
        // when the tests look.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct Signals
{
    explicit Signals(PoolRequest* request)
    {
        QObject::connect(request, &PoolRequest::populating, [this] { names << "populating"; });
        QObject::connect(request, &PoolRequest::ready, [this] { names << "ready"; });
        QObject::connect(request, &PoolRequest::done, [this] { names << "done"; });
        QObject::connect(request, &PoolRequest::failed, [this] { names << "failed"; });
    }
    QStringList names;
};

const VirtualPath kA(VirtualPath::KeywordScheme, QStringList { "a" });
const VirtualPath kB(VirtualPath::KeywordScheme, QStringList { "b" });

TEST(PoolRequest, StatesArriveAsSignalsInOrderAndTheRequestDeletesItself)
{
    // Called first for its side effect: it creates the application if there is none yet.
    deliverEvents();
    const PRPVirtualPath move = PRPVirtualPath::move(kA, kB);
    QPointer<PoolRequest> request = new PoolRequest(move);
    Signals heard(request);
    move.d()->setState(PoolRequestPrivate::Populating);
    // A move needs both of its paths loaded. After kA alone it stays Populating, and the report
    // for kB makes it Ready.
    move.d()->setVirtualPathLoaded(kA, true);
    EXPECT_EQ(move.state(), PoolRequestPrivate::Populating);
    move.d()->setVirtualPathLoaded(kB, true);
    EXPECT_EQ(move.state(), PoolRequestPrivate::Ready);
    move.d()->setState(PoolRequestPrivate::Ready); // unchanged: nothing posted
    move.d()->setState(PoolRequestPrivate::Executing); // no signal
    EXPECT_TRUE(heard.names.isEmpty()); // never from inside setState
    move.d()->setState(PoolRequestPrivate::Done);
    deliverEvents();
    EXPECT_EQ(heard.names, (QStringList { "populating", "ready", "done" }));
    EXPECT_TRUE(request.isNull());
}

TEST(PoolRequest, ALateReceiverHearsTheCurrentStateAndAFailureEndsAtOnce)
{
    deliverEvents();
    // Equal paths need one report; a failed report fails the request.
    const PRPVirtualPath same = PRPVirtualPath::copy(kA, kA, false);
    same.d()->setVirtualPathLoaded(kA, true);
    EXPECT_EQ(same.state(), PoolRequestPrivate::Ready);
    // The state was reached before this object existed and does not change afterwards, so the
    // signal can only come from attaching to the handle.
    QPointer<PoolRequest> late = new PoolRequest(same);
    Signals heardLate(late);
    deliverEvents();
    EXPECT_EQ(heardLate.names, (QStringList { "ready" }));
    EXPECT_FALSE(late.isNull());
    // Ready is not an end state, so the object has not deleted itself and the test must do it.
    delete late;
    same.d()->setState(PoolRequestPrivate::Done); // its receiver is gone: nothing posted

    const PRPVirtualPath deletion = PRPVirtualPath::deletion(kB);
    QPointer<PoolRequest> request = new PoolRequest(deletion);
    Signals heard(request);
    deletion.d()->setVirtualPathLoaded(kB, false);
    deliverEvents();
    EXPECT_EQ(heard.names, (QStringList { "failed" }));
    EXPECT_TRUE(request.isNull());
    // From 10 to 90 the priority falls evenly from 100 to 0, with 50 halfway at 50. At 100 it is
    // -100, far below the -12.5 that the same line would give.
    EXPECT_EQ(PoolRequestPrivate::loaderPriority(10), 100);
    EXPECT_EQ(PoolRequestPrivate::loaderPriority(90), 0);
    EXPECT_EQ(PoolRequestPrivate::loaderPriority(100), -100);
    EXPECT_EQ(PoolRequestPrivate::loaderPriority(50), 50);
}

// The pool's thread stores a state before it posts the state's event: a
// receiver handling an earlier event in between sees the request done
// already. It must still hear done before it goes, and fail alike.
TEST(PoolRequest, AnEndReachedWhileAnEarlierStateIsHandledIsStillHeard)
{
    for (const int end : { int(PoolRequestPrivate::Done), int(PoolRequestPrivate::Failed) }) {
        SCOPED_TRACE(end);
        deliverEvents();
        // No item is needed, as the test uses nothing but the state of the request.
        const PRPVmi fill = PRPVmi::forItem(nullptr);
        QPointer<PoolRequest> request = new PoolRequest(fill);
        Signals heard(request);
        bool endPosted = false;
        QObject poster;
        // The end's store lands while ready() is heard, its event after.
        QObject::connect(request, &PoolRequest::ready, [&] { fill.d()->state.store(end); });
        // The queued connection runs this after the handler of ready has returned, so the stored
        // state is already the end while its event is still to come.
        QObject::connect(request, &PoolRequest::ready, &poster, [&] {
            QCoreApplication::postEvent(request, new PoolRequestPrivate::StateChangedEvent(
                                                     PoolRequestPrivate::Executing, end));
            endPosted = true;
        }, Qt::QueuedConnection);
        fill.d()->setState(PoolRequestPrivate::Ready);
        deliverEvents();
        ASSERT_TRUE(endPosted);
        // A second round gives the event posted during the first one, and the deletion that
        // follows it, time to arrive.
        deliverEvents();
        // The comparison is exact, so the end must be heard once and not a second time when its
        // own event arrives.
        EXPECT_EQ(heard.names,
                  (QStringList { "ready", end == PoolRequestPrivate::Done ? "done" : "failed" }));
        EXPECT_TRUE(request.isNull());
    }
}

} // namespace
