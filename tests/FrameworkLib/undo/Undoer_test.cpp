#include "Undoable.h"
#include "UndoableInvalidateReason.h"
#include "Undoer.h"
#include "UndoTestApplication.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ValueFragment : UndoStateFragmentData
{
    int value = 0;
    int cost = 0;
    UndoStateFragmentData* clone() const override { return new ValueFragment(*this); }
    int weight() const override { return cost; }
    QString debugText() const override { return UndoStateFragmentData::debugText() + QString::number(value); }
};

// A participant holding one number; every change is one step.
class ValueUndoable : public Undoable
{
public:
    explicit ValueUndoable(QString name, QStringList* log = nullptr)
        : Undoable(new ValueFragment)
        , name(std::move(name))
        , log(log)
    {
    }

    void change(int newValue, const QString& description, int cost = 0)
    {
        value = newValue;
        ValueFragment* fragment = writableCurrent<ValueFragment>();
        fragment->value = newValue;
        fragment->info = description;
        fragment->cost = cost;
    }

    void applyUndoState() override
    {
        const auto* fragment = committed<ValueFragment>();
        value = fragment ? fragment->value : -1;
        if (log)
            *log << name;
    }

    void undoStateCommitted() override { writableCurrent<ValueFragment>()->reset(); }

    UndoStateFragment invalidateUndoState(const UndoStateFragment& fragment,
                                          const UndoableInvalidateReason* reason) override
    {
        invalidatedOn << QThread::currentThread();
        if (!onInvalidate || !fragment.constData())
            return fragment;
        return onInvalidate(fragment, reason);
    }

    QString name;
    QStringList* log;
    int value = 0;
    QList<QThread*> invalidatedOn;
    std::function<UndoStateFragment(const UndoStateFragment&, const UndoableInvalidateReason*)> onInvalidate;
};

int valueIn(const Undoer::State& state, const Undoable& undoable)
{
    const auto* fragment = static_cast<const ValueFragment*>(state.fragments.value(undoable.id()).constData());
    return fragment ? fragment->value : -1;
}

} // namespace

// One participant driven through a script; after each step the live value,
// both stack depths and the result are those worked out by hand.
TEST(Undoer, ScriptedStepsKeepTheStacksInStep)
{
    struct Step
    {
        char op; // c commit a change to v, u undo, r redo, x clear the stacks, n commit with nothing changed
        int v;
        bool result;
        int value;
        int undoable;
        int redoable;
    };
    const Step script[] = {
        { 'u', 0, false, 0, 0, 0 },
        { 'r', 0, false, 0, 0, 0 },
        { 'c', 1, true, 1, 1, 0 },
        { 'r', 0, false, 1, 1, 0 }, // only the current state is on the redo side
        { 'c', 2, true, 2, 2, 0 },
        { 'u', 0, true, 1, 1, 1 },
        { 'u', 0, true, 0, 0, 2 },
        { 'u', 0, false, 0, 0, 2 },
        { 'r', 0, true, 1, 1, 1 },
        { 'c', 5, true, 5, 2, 0 }, // a new step drops the redoable one
        { 'r', 0, false, 5, 2, 0 },
        { 'n', 0, true, 5, 3, 0 }, // recorded although nothing changed
        { 'u', 0, true, 5, 2, 1 },
        { 'u', 0, true, 1, 1, 2 },
        { 'x', 0, true, 1, 0, 0 }, // the participant keeps its state
        { 'u', 0, false, 1, 0, 0 },
        { 'r', 0, false, 1, 0, 0 },
        { 'c', 7, true, 7, 1, 0 },
        { 'u', 0, true, 1, 0, 1 },
    };
    Undoer undoer;
    ValueUndoable number(QStringLiteral("number"));
    undoer.registerUndoable(&number);
    int line = 0;
    for (const Step& step : script) {
        bool result = true;
        switch (step.op) {
        case 'c':
            number.change(step.v, QStringLiteral("set"));
            result = undoer.commit(number.id());
            break;
        case 'n':
            result = undoer.commit(number.id());
            break;
        case 'u':
            result = undoer.undo();
            break;
        case 'r':
            result = undoer.redo();
            break;
        case 'x':
            undoer.clearStack();
            break;
        }
        SCOPED_TRACE(line++);
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(number.value, step.value);
        EXPECT_EQ(undoer.undoCount(), step.undoable);
        EXPECT_EQ(undoer.redoCount(), step.redoable);
        EXPECT_EQ(undoer.canUndo(), step.undoable > 0);
        // Whenever there is something to undo, the redo side ends in the current state.
        if (undoer.canUndo()) {
            EXPECT_EQ(valueIn(undoer.redoStack().last(), number), number.value);
        }
    }
}

TEST(Undoer, TheStepsOwnParticipantIsAppliedFirstAndNamesTheStep)
{
    QStringList order;
    Undoer undoer;
    ValueUndoable items(QStringLiteral("items"), &order);
    ValueUndoable keywords(QStringLiteral("keywords"), &order);
    ValueUndoable folder(QStringLiteral("folder"), &order);
    undoer.registerUndoable(&items);
    undoer.registerUndoable(&keywords);
    undoer.registerUndoable(&folder);

    items.change(3, QStringLiteral("rating change"));
    ASSERT_TRUE(undoer.commit(items.id()));
    keywords.change(9, QStringLiteral("Add keywords"));
    ASSERT_TRUE(undoer.commit(keywords.id()));

    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(order, QStringList({ "keywords", "items", "folder" }));
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Add keywords"));
    EXPECT_EQ(keywords.value, 0);
    EXPECT_EQ(items.value, 3);

    order.clear();
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(order, QStringList({ "items", "keywords", "folder" }));
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("rating change"));
    EXPECT_EQ(items.value, 0);

    order.clear();
    ASSERT_TRUE(undoer.redo());
    EXPECT_EQ(order, QStringList({ "items", "keywords", "folder" }));
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("rating change"));
    EXPECT_EQ(items.value, 3);

    // The stored "before" state of a step is never touched by later writes.
    items.change(4, QStringLiteral("rating change"));
    EXPECT_EQ(valueIn(undoer.undoStack().first(), items), 0);
}

TEST(Undoer, RefusedCommitsRecordNothing)
{
    Undoer undoer;
    ValueUndoable number(QStringLiteral("number"));
    undoer.registerUndoable(&number);
    EXPECT_FALSE(undoer.commit(QUuid()));
    undoer.beginBundling(number.id());
    number.change(1, QStringLiteral("a"));
    EXPECT_FALSE(undoer.commit(number.id()));
    EXPECT_EQ(undoer.undoCount(), 0);
}

// The bundle outcomes: left unrecorded until the next commit, recorded with
// the fragment's own description, or renamed (also to an empty name).
TEST(Undoer, BundlesAreOneStepNamedByTheirMessage)
{
    struct Case
    {
        bool save;
        QString message;
        int stepsAfterEnd;
        QString undoMessage;
    };
    const Case cases[] = {
        { true, QString(), 1, QStringLiteral("drag") },
        { true, QStringLiteral("Move 3 images"), 1, QStringLiteral("Move 3 images") },
        { true, QStringLiteral(""), 1, QString() },
        { false, QStringLiteral("ignored"), 0, QStringLiteral("drag") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Undoer undoer;
        ValueUndoable number(QStringLiteral("number"));
        undoer.registerUndoable(&number);
        const QUuid bundle = number.id(); // the participant whose changes the bundle gathers
        undoer.beginBundling(bundle);
        number.change(1, QStringLiteral("first"));
        undoer.commit(number.id());
        number.change(2, QStringLiteral("drag"));
        undoer.commit(number.id());
        undoer.endBundling(bundle, c.message, c.save);
        EXPECT_EQ(undoer.undoCount(), c.stepsAfterEnd);
        if (!c.save) {
            // The next commit takes the bundle's changes along.
            ASSERT_TRUE(undoer.commit(number.id()));
            EXPECT_EQ(undoer.undoCount(), 1);
        }
        ASSERT_TRUE(undoer.undo());
        EXPECT_EQ(number.value, 0);
        EXPECT_EQ(undoer.lastMessage(), c.undoMessage);
        EXPECT_EQ(undoer.lastMessage().isEmpty(), c.undoMessage.isEmpty());
    }
}

TEST(Undoer, InvalidatingKeepsUnconcernedFragmentsAndTheirDescriptions)
{
    Undoer undoer;
    ValueUndoable number(QStringLiteral("number"));
    undoer.registerUndoable(&number);
    number.change(1, QStringLiteral("one"));
    undoer.commit(number.id());
    number.change(2, QStringLiteral("two"));
    undoer.commit(number.id());
    const UndoStateFragment before = undoer.undoStack().last().fragments.value(number.id());

    UIRMediaFilesChanged nothing;
    undoer.invalidate(&nothing);
    EXPECT_EQ(undoer.undoStack().last().fragments.value(number.id()).constData(), before.constData());
    undoer.invalidate(nullptr);

    // A participant that replaces its fragments: the replacement is unshared
    // and carries the old description.
    auto* replacement = new ValueFragment;
    replacement->value = 42;
    const UndoStateFragment shared(replacement);
    number.onInvalidate = [&](const UndoStateFragment&, const UndoableInvalidateReason*) { return shared; };
    UIRMediaFilesDeleted deleted;
    undoer.invalidate(&deleted);
    const UndoStateFragment stored = undoer.undoStack().last().fragments.value(number.id());
    EXPECT_NE(stored.constData(), shared.constData());
    EXPECT_EQ(static_cast<const ValueFragment*>(stored.constData())->value, 42);
    EXPECT_EQ(stored->info, QStringLiteral("one"));
    EXPECT_EQ(undoer.redoStack().last().fragments.value(number.id())->info, QStringLiteral("two"));
    EXPECT_EQ(undoer.redoStack().last().sourceId, number.id());
}

// Deletions are announced on the thread that made them; the stored steps are
// rewritten only on the undoer's own thread.
TEST(Undoer, ItemNoticesFromOtherThreadsAreHandledOnTheUndoersThread)
{
    ensureUndoTestApplication();
    Undoer undoer;
    ValueUndoable number(QStringLiteral("number"));
    undoer.registerUndoable(&number);
    number.change(1, QStringLiteral("one"));
    undoer.commit(number.id());

    const MediaList items { std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem) };
    QThread* worker = QThread::create([&] {
        AbstractMediaItemHandler::notifyBatch(3, items, AbstractMediaItemHandler::ItemsRemoved);
        AbstractMediaItemHandler::notifyItemsUpdated(2, items); // not the pool's updater: ignored
        AbstractMediaItemHandler::notifyItemsUpdated(1, items);
        AbstractMediaItemHandler::notifyBatch(3, items, AbstractMediaItemHandler::ItemsAdded);
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(number.invalidatedOn.isEmpty());
    QCoreApplication::processEvents();
    // Two rewrites (deleted, then updated), each over both stored states.
    ASSERT_EQ(number.invalidatedOn.size(), 4);
    for (QThread* thread : qAsConst(number.invalidatedOn))
        EXPECT_EQ(thread, undoer.thread());
}

// However many steps are recorded, each can be undone and redone again.
TEST(Undoer, TheNumberOfStepsHasNoLimit)
{
    for (int steps : { 1, 500, 501, 2000 }) {
        Undoer undoer;
        ValueUndoable number(QStringLiteral("number"));
        undoer.registerUndoable(&number);
        for (int v = 1; v <= steps; ++v) {
            number.change(v, QString::number(v));
            ASSERT_TRUE(undoer.commit(number.id()));
        }
        EXPECT_EQ(undoer.undoCount(), steps) << steps;
        int undone = 0;
        while (undoer.undo())
            ++undone;
        EXPECT_EQ(undone, steps) << steps;
        EXPECT_EQ(number.value, 0) << steps;
        EXPECT_EQ(undoer.lastMessage(), QStringLiteral("1")) << steps;
        int redone = 0;
        while (undoer.redo())
            ++redone;
        EXPECT_EQ(redone, steps) << steps;
        EXPECT_EQ(number.value, steps) << steps;
    }
}

// What the stored steps hold is bounded: beyond the budget the oldest
// steps go, the newest always stays.
TEST(Undoer, TheOldestStepsGoBeyondTheStoredWeight)
{
    Undoer undoer;
    undoer.setStoredWeightBudget(10);
    ValueUndoable number(QStringLiteral("number"));
    undoer.registerUndoable(&number);
    // The state before each step holds the previous step's fragment.
    for (int v = 1; v <= 5; ++v) {
        number.change(v, QString::number(v), 3);
        undoer.commit(number.id());
    }
    // Stored: before-states of weights 0, 3, 3, 3, 3 (13): the oldest two go.
    EXPECT_EQ(undoer.undoCount(), 3);
    EXPECT_LE(undoer.storedWeight(), 10);
    while (undoer.undo()) {
    }
    EXPECT_EQ(number.value, 2);

    number.change(9, QStringLiteral("heavy"), 50);
    undoer.commit(number.id());
    number.change(10, QStringLiteral("heavier"), 60);
    undoer.commit(number.id());
    EXPECT_EQ(undoer.undoCount(), 1);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(number.value, 9);
}
