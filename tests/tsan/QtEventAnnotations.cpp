// Queued signals and posted events as ThreadSanitizer sees them. Qt hands a
// posted event to the receiving thread under its own locks, which the
// sanitizer cannot see (Qt is not built with it), so what the sender did
// before would seem unordered with what the slot does. Every emit, queued
// invocation and post from our code releases one shared point, and every
// posted event is delivered after acquiring it: coarse (it orders a little
// more than Qt does), but it never orders less. Linked only into the
// sanitized thread tests, beside QtLockAnnotations.cpp. A blocking queued
// call also orders the other way: the caller goes on after the receiver's
// slot has run.
#include "QtFunction.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <sanitizer/tsan_interface.h>

namespace {

char postedEvents;
char blockingCallsDone;

void releasePosted()
{
    __tsan_release(&postedEvents);
}

// Every event the threads deliver passes here first (receiver, event,
// result); false lets the delivery go on. The event itself is not read:
// Qt made it after the sender's release.
bool beforeDelivery(void**)
{
    __tsan_acquire(&postedEvents);
    return false;
}

const bool registered = QInternal::registerCallback(QInternal::EventNotifyCallback, beforeDelivery);

// A slot of a blocking queued call that releases, once it has run, what the
// waiting caller acquires.
class CompletionReleasingSlot : public QtPrivate::QSlotObjectBase
{
public:
    explicit CompletionReleasingSlot(QtPrivate::QSlotObjectBase* slot)
        : QSlotObjectBase(&impl)
        , m_slot(slot)
    {
    }

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* that = static_cast<CompletionReleasingSlot*>(self);
        switch (which) {
        case Destroy:
            that->m_slot->destroyIfLastRef();
            delete that;
            break;
        case Call:
            that->m_slot->call(receiver, args);
            __tsan_release(&blockingCallsDone);
            break;
        case Compare:
            *ret = that->m_slot->compare(args);
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_slot;
};

} // namespace

void QMetaObject::activate(QObject* sender, int signalIndex, void** argv)
{
    static const auto activate =
        qtFunction<void (*)(QObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    releasePosted();
    activate(sender, signalIndex, argv);
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex, void** argv)
{
    static const auto activate = qtFunction<void (*)(QObject*, const QMetaObject*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    releasePosted();
    activate(sender, meta, localSignalIndex, argv);
}

void QMetaObject::activate(QObject* sender, int signalOffset, int localSignalIndex, void** argv)
{
    static const auto activate =
        qtFunction<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    releasePosted();
    activate(sender, signalOffset, localSignalIndex, argv);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto invoke =
        qtFunction<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
            "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (type != Qt::BlockingQueuedConnection) {
        releasePosted();
        return invoke(object, slot, type, ret);
    }
    auto* announcing = new CompletionReleasingSlot(slot);
    releasePosted();
    const bool invoked = invoke(object, announcing, type, ret);
    __tsan_acquire(&blockingCallsDone);
    return invoked;
}

bool QMetaObject::invokeMethod(QObject* object, const char* member, Qt::ConnectionType type,
                               QGenericReturnArgument ret, QGenericArgument a0, QGenericArgument a1,
                               QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                               QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    using Invoke = bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    static const auto invoke = qtFunction<Invoke>(
        "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_"
        "S7_S7_S7_S7_S7_S7_S7_S7_");
    releasePosted();
    return invoke(object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto post =
        qtFunction<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    releasePosted();
    post(receiver, event, priority);
}

void QObject::deleteLater()
{
    static const auto deleteLater = qtFunction<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    releasePosted();
    deleteLater(this);
}
