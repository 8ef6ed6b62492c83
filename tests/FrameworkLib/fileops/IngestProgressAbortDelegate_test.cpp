// The card copy's delegate: its casts, its signals and what each call emits.
#include "IngestProgressAbortDelegate.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Code that holds only a QObject finds the abort-and-progress part by its
// class name, as it finds the delegate itself.
TEST(IngestProgressAbortDelegate, ItsMetaObjectCastAnswersBothClassNames)
{
    IngestProgressAbortDelegate delegate;
    QObject* object = &delegate;
    EXPECT_EQ(object->qt_metacast("ProgressAbortDelegate"), static_cast<ProgressAbortDelegate*>(&delegate));
    EXPECT_EQ(object->qt_metacast("IngestProgressAbortDelegate"), static_cast<void*>(&delegate));
    EXPECT_EQ(object->qt_metacast("QObject"), static_cast<void*>(object));
    EXPECT_EQ(object->qt_metacast("ProgressNotification"), nullptr);
    EXPECT_EQ(qobject_cast<IngestProgressAbortDelegate*>(object), &delegate);
}

TEST(IngestProgressAbortDelegate, DeclaresItsSignalsInOrder)
{
    const QMetaObject* meta = &IngestProgressAbortDelegate::staticMetaObject;
    QStringList signalNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta->method(i).methodSignature());
    }
    EXPECT_EQ(signalNames, (QStringList{"updateRequested(double)", "fatalErrorRequested(QString)",
                                        "statusChangedRequested(QString)", "setAutoCloseRequested(bool)",
                                        "abortRequested()"}));
}

// Progress goes out as it comes; only a request to abort reaches the
// workers, a cleared flag says nothing.
TEST(IngestProgressAbortDelegate, ProgressAndAbortBecomeSignals)
{
    IngestProgressAbortDelegate delegate;
    QSignalSpy updates(&delegate, &IngestProgressAbortDelegate::updateRequested);
    QSignalSpy aborts(&delegate, &IngestProgressAbortDelegate::abortRequested);
    ProgressUpdateSink& sink = delegate;
    sink.UpdateProgress(0.25);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.at(0).at(0).toDouble(), 0.25);
    EXPECT_FALSE(delegate.AbortRequested());

    delegate.SetAbortRequested(false);
    EXPECT_EQ(aborts.count(), 0);
    delegate.SetAbortRequested(true);
    EXPECT_EQ(aborts.count(), 1);
    EXPECT_TRUE(delegate.AbortRequested());
    EXPECT_THROW(delegate.ThrowIfAbortRequested(), RenderAbortException);
    delegate.SetAbortRequested(false);
    EXPECT_EQ(aborts.count(), 1);
    EXPECT_NO_THROW(delegate.ThrowIfAbortRequested());
}
