/*
 * Checks an edit history made of committed steps, an index into them and a current edit that may
 * hold changes not yet committed. The first tests drive it with set, commit, jump and revert and
 * with the modes of applying settings. The storage tests follow an outer JSON object whose text
 * field holds a base64 inner document with the index and the steps; helpers build such documents
 * by hand, so reading is tested apart from writing. The last ones feed in damaged, oversized or
 * wrapped records and count the steps that survive. Hand-built step i has the amount i + 1, so an
 * amount tells which step was reached.
 */
#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "MediaParamsServices.h"

#include <QCoreApplication>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
const int EXva = fourCharCode("EXva");
const int CFex = fourCharCode("CFex");
const int CFbc = fourCharCode("CFbc");
const int BW1c = fourCharCode("BW1c");
const int CrRt = fourCharCode("CrRt");
const int Rmkr = fourCharCode("Rmkr");

// Gives 0 for an edit in which EXva is not set, so an expected amount of 0 also stands for a new
// or reset edit.
int amount(const MediaParams &edit)
{
    return edit.value(EXva).toInt();
}

// ------------------------------------------------------------ sequences

struct Op
{
    enum Kind { Set, Commit, Jump, Revert } kind;
    int value; // Set: the amount; Commit: maxEntries; Jump: the index
};

Op set(int v) { return {Op::Set, v}; }
// A maxEntries of 0 sets no limit, so commit() without an argument keeps the older steps.
Op commit(int maxEntries = 0) { return {Op::Commit, maxEntries}; }
Op jump(int index) { return {Op::Jump, index}; }
Op revert() { return {Op::Revert, 0}; }

// One row of the table: operations run in order on a single new history, and the state expected
// after the last one. States in between are not checked.
struct Sequence
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    std::vector<Op> ops;
    std::vector<int> steps; // the amount of every step, oldest first
    // Counts from 0 at the oldest step; -1 when there are no steps.
    int index;
    // Compared apart from the steps because a set changes only the current edit; a step appears at
    // the commit.
    int current; // the amount of the current edit
};

class MediaParamsHistorySequence : public ::testing::TestWithParam<Sequence>
{
};

TEST_P(MediaParamsHistorySequence, EndsInTheExpectedState)
{
    const Sequence &sequence = GetParam();
    MediaParamsHistory history;
    // Counts commits, not positions in the list. In UndoThenCommitDropsRedoTail the fourth commit
    // is described as "step 4" although it ends up at index 1, so a description left over from a
    // dropped step would be noticed.
    int commits = 0;
    for (const Op &op : sequence.ops) {
        switch (op.kind) {
        case Op::Set:
            history.setValue(EXva, op.value);
            break;
        case Op::Commit:
            history.addEntry(op.value, QStringLiteral("step %1").arg(++commits));
            break;
        case Op::Jump:
            history.setIndex(op.value);
            break;
        case Op::Revert:
            history.revertToEntry();
            break;
        }
    }
    // One result carries the list and its index together; the separate calls to index() and
    // description() below have to agree with it.
    const MediaParamsHistoryEntries entries = history.entries();
    std::vector<int> steps;
    for (const MediaParamsHistoryEntry &entry : entries.list)
        steps.push_back(amount(entry.params));
    EXPECT_EQ(steps, sequence.steps);
    EXPECT_EQ(entries.index, sequence.index);
    EXPECT_EQ(history.index(), sequence.index);
    EXPECT_EQ(amount(history.params()), sequence.current);
    // Without steps the index is -1, and at() must not be called with it.
    if (entries.index >= 0) {
        EXPECT_EQ(history.description(), entries.list.at(entries.index).description);
    }
}

// Example for the redo tail: after three commits the steps are 1, 2, 3; jump(0) makes step 0
// current, and committing 5 there removes 2 and 3, leaving 1, 5 with index 1. With a limit of 2,
// the third commit pushes out the oldest step, leaving 2, 3. A jump to an index outside the list,
// such as 2 or -1 with two steps, changes nothing.
const Sequence kSequences[] = {
    {"NewHistory", {}, {}, -1, 0},
    {"JumpInNewHistory", {jump(0)}, {}, -1, 0},
    {"FirstCommit", {set(10), commit()}, {10}, 0, 10},
    {"LimitKeepsNewest", {set(1), commit(2), set(2), commit(2), set(3), commit(2)}, {2, 3}, 1, 3},
    {"NoLimitWithZero", {set(1), commit(0), set(2), commit(0), set(3), commit(0), set(4), commit(0)},
     {1, 2, 3, 4}, 3, 4},
    {"NoLimitWhenNegative", {set(1), commit(-1), set(2), commit(-1), set(3), commit(-1)}, {1, 2, 3}, 2, 3},
    {"UndoThenCommitDropsRedoTail",
     {set(1), commit(), set(2), commit(), set(3), commit(), jump(0), set(5), commit()}, {1, 5}, 1, 5},
    {"UndoAndRedo", {set(1), commit(), set(2), commit(), set(3), commit(), jump(0), jump(2)}, {1, 2, 3}, 2, 3},
    {"UndoShowsStep", {set(1), commit(), set(2), commit(), jump(0)}, {1, 2}, 0, 1},
    {"JumpOutsideIgnored", {set(1), commit(), set(2), commit(), jump(2), jump(-1)}, {1, 2}, 1, 2},
    {"RevertDropsUncommitted", {set(1), commit(), set(7), revert()}, {1}, 0, 1},
    {"RevertAfterUndoReturnsToStep", {set(1), commit(), set(2), commit(), jump(0), set(9), revert()}, {1, 2}, 0, 1},
    {"RevertWithoutStepsGivesNewEdit", {set(7), revert()}, {}, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Sequences, MediaParamsHistorySequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence> &info) { return info.param.name; });

// With no step to answer from, entryParams() gives a new edit, just as params() does.
TEST(MediaParamsHistory, NewHistoryIsEmpty)
{
    const MediaParamsHistory history;
    EXPECT_TRUE(history.entries().list.isEmpty());
    EXPECT_EQ(history.entryParams(), MediaParams());
    EXPECT_EQ(history.params(), MediaParams());
    EXPECT_TRUE(history.description().isEmpty());
}

// The constructor makes the edit step 0, so reverting lands on it again. If the history held only
// the current edit and no step, the revert would give a new edit and the 30 would be lost.
TEST(MediaParamsHistory, HistoryFromAnEditHasThatOneStep)
{
    MediaParams edit;
    edit.setValue(EXva, 30);
    MediaParamsHistory history(edit, QStringLiteral("Clear history"));
    EXPECT_EQ(history.entries().list.size(), 1);
    EXPECT_EQ(history.index(), 0);
    history.revertToEntry();
    EXPECT_EQ(history.params(), edit);
    EXPECT_EQ(history.description(), QStringLiteral("Clear history"));
}

// A commit stores a tidied copy and leaves the current edit as it was. Here the step loses EXva,
// which is at its default of 0, and starts at layer 0, while the current edit keeps both the
// stored 0 and its current layer 1.
TEST(MediaParamsHistory, CommittedStepDropsDefaultsAndStartsAtTheBaseLayer)
{
    MediaParamsHistory history;
    history.setValue(EXva, 0); // the default
    history.setValue(CFbc, 12);
    // The second layer is added to a copy of the edit, which then goes back into the history with
    // Replace; changing the copy alone would leave the history untouched.
    MediaParams twoLayers = history.params();
    twoLayers.appendLayer(); // current layer 1
    history.applySettings(twoLayers, MediaParamsHistory::Replace);
    history.addEntry(0, QStringLiteral("c"));

    const MediaParams step = history.entryParams();
    EXPECT_EQ(step.currentLayerIndex(), 0);
    EXPECT_FALSE(step.layer(0).values.contains(EXva));
    EXPECT_TRUE(step.layer(0).values.contains(CFbc));
    EXPECT_EQ(history.params().currentLayerIndex(), 1);
    EXPECT_TRUE(history.params().layer(0).values.contains(EXva));
}

// The copy is made after the first commit, so both begin with the same step. Changing and
// committing in the copy must leave the original at one step with the amount 1.
TEST(MediaParamsHistory, CopiesAreIndependent)
{
    MediaParamsHistory original;
    original.setValue(EXva, 1);
    original.addEntry(0, QStringLiteral("one"));
    MediaParamsHistory copy = original;
    copy.setValue(EXva, 2);
    copy.addEntry(0, QStringLiteral("two"));
    EXPECT_EQ(original.entries().list.size(), 1);
    EXPECT_EQ(amount(original.params()), 1);
    EXPECT_EQ(copy.entries().list.size(), 2);
}

// The result is the value stored before the call. For a key that is not stored yet it is an
// invalid QVariant and not the default, which lets a caller tell "not set" from "set to 0".
TEST(MediaParamsHistory, SetValueReturnsTheStoredValueOnly)
{
    MediaParamsHistory history;
    EXPECT_FALSE(history.setValue(EXva, 5).isValid());
    EXPECT_EQ(history.setValue(EXva, 6), QVariant(5));
    EXPECT_FALSE(history.setValue(CrRt, QStringLiteral("{0,0,0,1,1}")).isValid());
    EXPECT_EQ(history.setValue(CrRt, QStringLiteral("x")), QVariant(QStringLiteral("{0,0,0,1,1}")));
}

// An edit that holds nothing but Rmkr counts as empty. Applying it resets the current edit even in
// a merging mode: the amount goes from 40 back to 0, and the Rmkr value of 3 is carried over.
TEST(MediaParamsHistory, ApplyingAnEmptyEditResetsAndKeepsTheResetMarker)
{
    MediaParamsHistory history;
    history.setValue(EXva, 40);
    MediaParams empty;
    empty.setValue(Rmkr, 3);
    // The 99 is there beforehand to show that applySettings() replaces the content of the set and
    // does not add to it. A reset reports the single entry 0.
    QSet<int> changed{99};
    // The returned edit is the one from before the call, so it still has the amount 40.
    const MediaParams before = history.applySettings(empty, MediaParamsHistory::MergeFromFirstLayer, &changed);
    EXPECT_EQ(amount(before), 40);
    EXPECT_EQ(amount(history.params()), 0);
    EXPECT_EQ(history.params().value(Rmkr).toInt(), 3);
    EXPECT_EQ(changed, QSet<int>{0});
}

// The same settings, CFbc at 20, are applied in one mode after another, with a separate history
// for each so that no result depends on the mode tested before.
TEST(MediaParamsHistory, ApplyModes)
{
    MediaParams settings;
    settings.setValue(CFbc, 20);

    MediaParamsHistory replaced;
    replaced.setValue(EXva, 40);
    replaced.setValue(CrRt, QStringLiteral("{0,0,0,0.5,0.5}"));
    QSet<int> changed;
    // Replace leaves nothing of the old edit, neither EXva nor CrRt, and reports 0 in place of the
    // single keys, as a reset does.
    replaced.applySettings(settings, MediaParamsHistory::Replace, &changed);
    EXPECT_EQ(replaced.params(), settings);
    EXPECT_EQ(changed, QSet<int>{0});

    MediaParamsHistory keepingCrop;
    keepingCrop.setValue(CrRt, QStringLiteral("{0,0,0,0.5,0.5}"));
    // Differs from Replace in that the CrRt value of the old edit survives next to the new CFbc.
    keepingCrop.applySettings(settings, MediaParamsHistory::ReplaceKeepingCrop, &changed);
    EXPECT_EQ(keepingCrop.params().value(CrRt), QVariant(QStringLiteral("{0,0,0,0.5,0.5}")));
    EXPECT_EQ(keepingCrop.params().value(CFbc), QVariant(20));

    MediaParamsHistory merged;
    merged.setValue(EXva, 40);
    // Merging keeps values the settings do not mention, so the 40 stays, and the set names the key
    // that came in.
    merged.applySettings(settings, MediaParamsHistory::MergeFromFirstLayer, &changed);
    EXPECT_EQ(amount(merged.params()), 40);
    EXPECT_EQ(merged.params().value(CFbc), QVariant(20));
    EXPECT_TRUE(changed.contains(CFbc));

    MediaParamsHistory asNewLayer;
    asNewLayer.setValue(EXva, 40);
    // The settings become a second layer while layer 0 stays current. The 20 is therefore looked
    // up with an explicit layer index of 1.
    asNewLayer.applySettings(settings, MediaParamsHistory::MergeAsNewLayers, &changed);
    EXPECT_EQ(asNewLayer.params().layerCount(), 2);
    EXPECT_EQ(asNewLayer.params().currentLayerIndex(), 0);
    EXPECT_EQ(asNewLayer.params().value(CFbc, 1), QVariant(20));

    MediaParamsHistory unknownMode;
    unknownMode.setValue(EXva, 40);
    const MediaParams before = unknownMode.params();
    // 9 matches none of the modes: the edit has to stay as it is, and the set, used by the calls
    // before, has to come back empty.
    unknownMode.applySettings(settings, 9, &changed);
    EXPECT_EQ(unknownMode.params(), before);
    EXPECT_TRUE(changed.isEmpty());
}

// ------------------------------------------------------------ stored form

QJsonObject outerOf(const MediaParamsHistoryRecord &record)
{
    // Bytes that do not parse give an empty object, so the expectations then fail on missing
    // fields.
    return QJsonDocument::fromJson(record.history).object();
}

// Undoes the stored form from the outside in: JSON, base64, then decompression if the outer object
// says so, and JSON again. It does not use deserialize(), so a mistake shared by writer and reader
// would still show.
QJsonObject innerOf(const MediaParamsHistoryRecord &record)
{
    const QJsonObject outer = outerOf(record);
    QByteArray bytes = QByteArray::fromBase64(outer.value(QStringLiteral("history")).toString().toUtf8());
    // The key is spelled this way in the stored form. With any other spelling the lookup would
    // give 0, and compressed bytes would be parsed as JSON.
    if (outer.value(QStringLiteral("comppresed")).toInt() != 0)
        bytes = qUncompress(bytes);
    return QJsonDocument::fromJson(bytes).object();
}

// Wraps an inner document as serialize() would, but takes any content, including indexes and steps
// that a history would not write. The order matters: compression works on the JSON bytes, and
// base64 comes last because the result has to fit into a JSON string.
QByteArray storedDocument(const QJsonObject &inner, bool compress)
{
    QByteArray bytes = QJsonDocument(inner).toJson(QJsonDocument::Compact);
    if (compress)
        bytes = qCompress(bytes, 8);
    QJsonObject outer;
    outer.insert(QStringLiteral("bfmphver"), QStringLiteral("2"));
    outer.insert(QStringLiteral("comppresed"), compress ? 8 : 0);
    // The padding is left out as in the records serialize() writes; decoding works without it.
    outer.insert(QStringLiteral("history"),
                 QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)));
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

// The edit is stored as text within the JSON step, so a step can be damaged in its edit while the
// JSON around it stays valid.
QJsonObject stepObject(int exposure, const QString &description)
{
    MediaParams edit;
    edit.setValue(EXva, exposure);
    QJsonObject step;
    step.insert(QStringLiteral("data"), edit.toXmlString(false, QString(), false));
    step.insert(QStringLiteral("desc"), description);
    return step;
}

// The index is written unchecked, so callers can ask for one outside the list. Step i has the
// amount i + 1 and the description "step i": index 1 therefore means the amount 2 and "step 1".
QJsonObject innerDocument(int index, int steps)
{
    QJsonArray list;
    for (int i = 0; i < steps; ++i)
        list.append(stepObject(i + 1, QStringLiteral("step %1").arg(i)));
    QJsonObject inner;
    inner.insert(QStringLiteral("index"), index);
    inner.insert(QStringLiteral("renderparams"), list);
    return inner;
}

// Carries no text for the current edit, so the reader has to take that edit from the step at the
// index. With compressed set to false the steps are read during deserialize() and not later.
MediaParamsHistoryRecord uncompressedRecord(const QByteArray &history)
{
    MediaParamsHistoryRecord record;
    record.history = history;
    record.compressed = false;
    return record;
}

// Builds steps with some variety: changed values in each, a reset at every 50th and an added layer
// at every 70th. With 500 steps that makes 10 resets and 7 added layers; with 60 steps, one reset
// and no added layer.
MediaParamsHistory historyOf(int steps)
{
    MediaParamsHistory history;
    for (int i = 0; i < steps; ++i) {
        history.setValue(EXva, i + 1);
        history.setValue(CFex, 0.25 * i);
        // The reset comes after the values are set and before the commit, so step 49 is stored as
        // an empty edit.
        if (i % 50 == 49)
            history.applySettings(MediaParams(), MediaParamsHistory::Replace); // a reset
        if (i % 70 == 69) {
            // The appended layer becomes the current one, so CFbc is stored there and not in the
            // base layer.
            MediaParams layered = history.params();
            layered.appendLayer();
            layered.setValue(CFbc, i);
            history.applySettings(layered, MediaParamsHistory::Replace);
        }
        history.addEntry(0, QStringLiteral("Vignette Amount;+1;%1").arg(i + 1));
    }
    return history;
}

// The steps are compared by render hash and description after a trip through both stored forms.
// The count of 500 also shows that a long list of small steps is not shortened when packed.
TEST(MediaParamsHistoryStorage, FiveHundredStepsRoundTripWithEqualRenderHashes)
{
    const MediaParamsHistory original = historyOf(500);
    for (bool compress : {true, false}) {
        const MediaParamsHistoryRecord record = original.serialize(compress);
        EXPECT_EQ(record.compressed, compress);
        EXPECT_EQ(outerOf(record).value(QStringLiteral("comppresed")).toInt(), compress ? 8 : 0);
        EXPECT_FALSE(record.history.contains('\n'));

        MediaParamsHistory read;
        MediaParamsHistoryRecord stored(record.history, record.params, compress);
        ASSERT_TRUE(read.deserialize(stored));
        const MediaParamsHistoryEntries a = original.entries();
        const MediaParamsHistoryEntries b = read.entries();
        // Stops the test on a wrong size, because at(i) in the loop below would run past the end
        // of a shorter list.
        ASSERT_EQ(b.list.size(), 500);
        EXPECT_EQ(b.index, a.index);
        for (int i = 0; i < 500; ++i) {
            EXPECT_EQ(b.list.at(i).description, a.list.at(i).description) << i;
            EXPECT_EQ(b.list.at(i).params.renderHash(), a.list.at(i).params.renderHash()) << i;
        }
        EXPECT_EQ(read.params().renderHash(), original.params().renderHash());
    }
}

// An index past the end or below 0 means the newest step: 7 or -1 with three steps gives 2.
// Without steps the result is -1 whatever was stored. The amount checked at the end shows that the
// current edit follows the corrected index and not the stored one.
TEST(MediaParamsHistoryStorage, IndexIsClampedIntoTheSteps)
{
    struct Case
    {
        int storedIndex;
        int steps;
        int index;
    };
    for (const Case &c : {Case{7, 3, 2}, Case{-1, 3, 2}, Case{1, 3, 1}, Case{0, 0, -1}, Case{5, 0, -1}}) {
        MediaParamsHistory history;
        EXPECT_TRUE(history.deserialize(uncompressedRecord(storedDocument(innerDocument(c.storedIndex, c.steps), false))));
        EXPECT_EQ(history.index(), c.index) << c.storedIndex;
        EXPECT_EQ(history.entries().list.size(), c.steps);
        if (c.steps > 0) {
            EXPECT_EQ(amount(history.params()), c.index + 1);
        }
    }
}

// 0.5 is a number but names no step. It is not rounded down to 0 and does not fail the read; with
// three steps it gives 2. An index stored as text is treated differently: see TextIndex in
// hostileDocuments().
TEST(MediaParamsHistoryStorage, NonWholeIndexCountsAsNewest)
{
    QJsonObject inner = innerDocument(0, 3);
    inner.insert(QStringLiteral("index"), 0.5);
    MediaParamsHistory history;
    EXPECT_TRUE(history.deserialize(uncompressedRecord(storedDocument(inner, false))));
    EXPECT_EQ(history.index(), 2);
}

// The legacy form is the inner document on its own, without the outer object; compressed, it is
// the bare output of qCompress(). The reader has to tell the forms apart by content, since the
// record carries only the compressed flag.
TEST(MediaParamsHistoryStorage, LegacyDocumentReadsCompressedOrNot)
{
    const QByteArray inner = QJsonDocument(innerDocument(1, 3)).toJson(QJsonDocument::Compact);

    MediaParamsHistory plain;
    EXPECT_TRUE(plain.deserialize(uncompressedRecord(inner)));
    EXPECT_EQ(plain.index(), 1);
    EXPECT_EQ(plain.entries().list.size(), 3);

    MediaParamsHistory compressed;
    MediaParamsHistoryRecord record(qCompress(inner), QVariant(), true);
    EXPECT_FALSE(compressed.deserialize(record)); // no current-edit text: expanded later
    EXPECT_EQ(compressed.index(), 1);
    EXPECT_EQ(compressed.entries().list.size(), 3);
}

// The current edit comes from its own text in the record, so asking for it does not expand the
// steps. Saving can then hand back the stored bytes as they are. The record stays marked as
// compressed even when serialize(false) is called, because the flag has to describe the bytes
// returned and not the request.
TEST(MediaParamsHistoryStorage, UnexpandedHistoryIsStoredUnchanged)
{
    const QByteArray stored = storedDocument(innerDocument(2, 3), true);
    MediaParams current;
    current.setValue(EXva, 3);
    MediaParamsHistory history;
    ASSERT_TRUE(history.deserialize(MediaParamsHistoryRecord(stored, current.toXmlString(false, QString(), false), true)));
    EXPECT_EQ(amount(history.params()), 3);
    for (bool compress : {true, false}) {
        const MediaParamsHistoryRecord record = history.serialize(compress);
        EXPECT_EQ(record.history, stored);
        EXPECT_TRUE(record.compressed);
        EXPECT_EQ(record.paramsFormat, 0);
    }
}

// Once the steps are expanded, serialize() packs them anew in the form asked for. Index and step
// count have to survive the change from uncompressed to compressed.
TEST(MediaParamsHistoryStorage, UncompressedRecordExpandsAtOnceAndRepacks)
{
    const QByteArray stored = storedDocument(innerDocument(1, 3), false);
    MediaParamsHistory history;
    ASSERT_TRUE(history.deserialize(uncompressedRecord(stored)));
    EXPECT_EQ(amount(history.params()), 2);
    EXPECT_EQ(history.description(), QStringLiteral("step 1"));
    const MediaParamsHistoryRecord record = history.serialize(true);
    EXPECT_NE(record.history, stored);
    EXPECT_EQ(outerOf(record).value(QStringLiteral("bfmphver")).toString(), QStringLiteral("2"));
    EXPECT_EQ(outerOf(record).value(QStringLiteral("comppresed")).toInt(), 8);
    EXPECT_FALSE(outerOf(record).value(QStringLiteral("history")).toString().endsWith(QLatin1Char('=')));
    EXPECT_EQ(innerOf(record).value(QStringLiteral("index")).toInt(), 1);
    EXPECT_EQ(innerOf(record).value(QStringLiteral("renderparams")).toArray().size(), 3);
}

// New histories share their data until one changes: each still stores what
// a history of its own stores, and a change to one reaches no other.
TEST(MediaParamsHistoryStorage, NewHistoriesStoreWhatAnUnsharedOneStores)
{
    MediaParamsHistory own;
    own.setValue(EXva, 30);
    own.revertToEntry(); // a new edit again, in data of its own
    ASSERT_EQ(own.params(), MediaParams());
    for (bool compress : {false, true}) {
        const MediaParamsHistoryRecord record = MediaParamsHistory().serialize(compress);
        const MediaParamsHistoryRecord expected = own.serialize(compress);
        EXPECT_EQ(record.history, expected.history);
        EXPECT_EQ(record.params, expected.params);
        EXPECT_EQ(record.compressed, compress);
        EXPECT_EQ(outerOf(record).value(QStringLiteral("bfmphver")).toString(), QStringLiteral("2"));
        EXPECT_EQ(outerOf(record).value(QStringLiteral("comppresed")).toInt(), compress ? 8 : 0);
        EXPECT_TRUE(innerOf(record).value(QStringLiteral("renderparams")).toArray().isEmpty());
    }
}

// The reference record is taken before anything changes. The histories checked at the end are one
// made before the change and one made after it, so a write into shared data would show in either.
TEST(MediaParamsHistoryStorage, ChangingANewHistoryLeavesTheOthersNew)
{
    const MediaParamsHistoryRecord before = MediaParamsHistory().serialize(true);
    MediaParamsHistory edited;
    const MediaParamsHistory untouched;
    edited.setValue(EXva, 30);
    edited.addEntry(0, QStringLiteral("one"));
    // Reading a record also changes a new history, so deserialize() must separate its data from
    // the shared one just as setValue() does.
    MediaParamsHistory read;
    ASSERT_TRUE(read.deserialize(edited.serialize(true)));

    EXPECT_EQ(read.entries().list.size(), 1);
    EXPECT_EQ(amount(read.params()), 30);
    for (const MediaParamsHistory &other : {untouched, MediaParamsHistory()}) {
        EXPECT_TRUE(other.entries().list.isEmpty());
        EXPECT_EQ(other.params(), MediaParams());
        EXPECT_EQ(other.serialize(true).history, before.history);
        EXPECT_EQ(other.serialize(true).params, before.params);
    }
}

// The layer word in German, as a translation of the program would give it.
class GermanLayerName : public QTranslator
{
public:
    // A translator with no file loaded reports itself as empty, and installTranslator() then
    // returns false; the override makes the installation count as successful.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Answers for this one text only. The null string returned for others means "no
        // translation", so the lookup goes on to the source text. The placeholder has to stay in
        // the German text, as the layer number is filled in afterwards.
        const bool layerWord = qstrcmp(context, "QObject") == 0 && qstrcmp(source, "Layer %1") == 0;
        return layerWord ? QStringLiteral("Ebene %1") : QString();
    }
};

// A history of its own, with nothing in it: what a new one must store.
MediaParamsHistoryRecord unsharedNewRecord(bool compress)
{
    MediaParamsHistory own;
    // Setting a value gives the history data of its own. With no step to return to, the revert
    // then yields a new edit, made with the language and product name in force at this moment.
    own.setValue(EXva, 1);
    own.revertToEntry();
    return own.serialize(compress);
}

// A new history holds and stores the edit a new edit is at the time it is
// made: a language or product name set later reaches the histories made
// after it, and those made before keep theirs.
TEST(MediaParamsHistoryStorage, NewHistoriesFollowTheLanguageAndProductName)
{
    // Kept so that it can be put back below: the product name and the translator hold for the
    // whole process and would otherwise reach the tests that run later.
    const QString product = MediaParamsServices::productDisplayName();
    const MediaParamsHistory before;
    const MediaParamsHistoryRecord beforeRecord = before.serialize(true);

    GermanLayerName german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    MediaParamsServices::setProductDisplayName(QStringLiteral("Andere Ausgabe"));
    // What depends on the changed language and name is made and stored here, before both are
    // restored; the expectations come afterwards.
    const MediaParamsHistory during;
    const MediaParamsHistoryRecord duringRecord = during.serialize(true);
    const MediaParamsHistoryRecord duringOwn = unsharedNewRecord(true);
    // Stored a second time while the German text is active. The layer was named when the history
    // was made, so it has to remain "Layer 1".
    const MediaParamsHistoryRecord beforeAgain = before.serialize(true);
    QCoreApplication::removeTranslator(&german);
    MediaParamsServices::setProductDisplayName(product);

    EXPECT_EQ(during.params().layer(0).name, QStringLiteral("Ebene 1"));
    EXPECT_TRUE(duringRecord.params.contains(QStringLiteral("Ebene 1")));
    EXPECT_TRUE(duringRecord.params.contains(QStringLiteral("Andere Ausgabe")));
    EXPECT_EQ(duringRecord.params, duringOwn.params);
    EXPECT_EQ(duringRecord.history, duringOwn.history);

    EXPECT_EQ(before.params().layer(0).name, QStringLiteral("Layer 1"));
    EXPECT_TRUE(beforeAgain.params.contains(QStringLiteral("Layer 1")));
    EXPECT_EQ(beforeAgain.history, beforeRecord.history);

    const MediaParamsHistoryRecord after = MediaParamsHistory().serialize(false);
    EXPECT_TRUE(after.params.contains(QStringLiteral("Layer 1")));
    EXPECT_FALSE(after.params.contains(QStringLiteral("Andere Ausgabe")));
    EXPECT_EQ(after.params, unsharedNewRecord(false).params);
}

// Threads making, copying, changing and storing new histories at once: a
// change stays in its own copy and every untouched one stores the new record.
TEST(MediaParamsHistoryStorage, NewHistoriesAreSharedSafelyAcrossThreads)
{
    const MediaParamsHistoryRecord fresh = unsharedNewRecord(true);
    // One counter per thread: each thread writes to its own element, and the vector is not resized
    // while they run, so no lock is needed.
    std::vector<int> faults(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < faults.size(); ++t) {
        // The thread's number is captured by value because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                MediaParamsHistory made;
                MediaParamsHistory edited = made;
                edited.setValue(EXva, i + 1);
                edited.addEntry(0, QStringLiteral("one"));
                const MediaParamsHistoryRecord stored = made.serialize(true);
                // Differences are counted here and turned into expectations after the threads have
                // ended. The history left unchanged must still equal the fresh record, and the
                // changed copy must have its own amount and one step.
                if (stored.history != fresh.history || stored.params != fresh.params
                    || !made.entries().list.isEmpty() || amount(edited.params()) != i + 1
                    || edited.stepCount() != 1)
                    ++faults[t];
            }
        });
    }
    // The counters may be read only after all threads are joined.
    for (std::thread &thread : threads)
        thread.join();
    for (int count : faults)
        EXPECT_EQ(count, 0);
}

// The default paramsFormat of 2 leaves it to deserialize() to work out what kind of text it was
// given. The record has no stored steps, yet it reads, since it has a current edit; the index is
// then -1.
TEST(MediaParamsHistoryStorage, DefaultRecordDetectsTheCurrentEditText)
{
    MediaParams current;
    current.setValue(EXva, 8);
    MediaParamsHistoryRecord record;
    record.params = current.toXmlString(false, QString(), false);
    EXPECT_EQ(record.paramsFormat, 2);
    MediaParamsHistory history;
    EXPECT_TRUE(history.deserialize(record));
    EXPECT_EQ(amount(history.params()), 8);
    EXPECT_EQ(history.index(), -1);
}

// Five steps of about 600,000 characters each.
MediaParamsHistory bigHistory()
{
    MediaParamsHistory history;
    for (int i = 0; i < 5; ++i) {
        // Each step gets its own letter, from 'a' for the oldest to 'e' for the newest, so a value
        // read back shows which step it came from. A repeated letter compresses to very little,
        // which shows that the limit counts characters before compression.
        history.setValue(BW1c, QString(600000, QLatin1Char('a' + i)));
        history.addEntry(0, QStringLiteral("big %1").arg(i));
    }
    return history;
}

// Packing goes from the newest step to the oldest and keeps the step with which the total passes
// the limit. Here the sums are about 600,000, 1,200,000, 1,800,000 and 2,400,000; the fourth
// passes it, so "big 0" is left out. The index has to move with the shortened list, from 4 to 3,
// or it would point past its end.
TEST(MediaParamsHistoryStorage, PackStopsAfterTheStepThatPassesTheLimit)
{
    const MediaParamsHistory history = bigHistory();
    const QJsonObject inner = innerOf(history.serialize(true));
    const QJsonArray steps = inner.value(QStringLiteral("renderparams")).toArray();
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps.first().toObject().value(QStringLiteral("desc")).toString(), QStringLiteral("big 1"));
    EXPECT_EQ(inner.value(QStringLiteral("index")).toInt(), 3);

    MediaParamsHistory read;
    ASSERT_TRUE(read.deserialize(history.serialize(false)));
    EXPECT_EQ(read.entries().list.size(), 4);
    EXPECT_EQ(read.params().value(BW1c).toString(), QString(600000, QLatin1Char('e')));
}

// The limit is tested after a step is taken, so even a single oversized step is stored. The older
// small one is left out, and the index goes from 1 to 0.
TEST(MediaParamsHistoryStorage, NewestStepIsStoredEvenWhenItAloneExceedsTheLimit)
{
    MediaParamsHistory history;
    history.setValue(EXva, 1);
    history.addEntry(0, QStringLiteral("small"));
    history.setValue(BW1c, QString(MediaParamsHistory::kPackedCharacterLimit + 10, QLatin1Char('z')));
    history.addEntry(0, QStringLiteral("huge"));
    const QJsonObject inner = innerOf(history.serialize(true));
    const QJsonArray steps = inner.value(QStringLiteral("renderparams")).toArray();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.first().toObject().value(QStringLiteral("desc")).toString(), QStringLiteral("huge"));
    EXPECT_EQ(inner.value(QStringLiteral("index")).toInt(), 0);
}

// With index 0 the current step is the oldest, beyond the point where packing would otherwise
// stop. All steps up to it are kept, so the index still names the same step after reading.
TEST(MediaParamsHistoryStorage, CurrentStepIsKeptWhenItLiesPastTheLimit)
{
    MediaParamsHistory history = bigHistory();
    history.setIndex(0);
    const QJsonObject inner = innerOf(history.serialize(true));
    EXPECT_EQ(inner.value(QStringLiteral("renderparams")).toArray().size(), 5);
    EXPECT_EQ(inner.value(QStringLiteral("index")).toInt(), 0);

    MediaParamsHistory read;
    ASSERT_TRUE(read.deserialize(history.serialize(false)));
    EXPECT_EQ(read.index(), 0);
    EXPECT_EQ(read.params().value(BW1c).toString(), QString(600000, QLatin1Char('a')));
}

// ------------------------------------------------------------ hostile input

QByteArray withLengthHeader(QByteArray compressed, quint32 announced)
{
    // qCompress() puts the expanded size in front of the stream as four bytes, highest first; 4096
    // is written as 0, 0, 16, 0. The argument is taken by value, so the bytes of the caller, such
    // as the shared bomb(), do not change. It must hold at least four bytes.
    compressed[0] = char(announced >> 24);
    compressed[1] = char(announced >> 16);
    compressed[2] = char(announced >> 8);
    compressed[3] = char(announced);
    return compressed;
}

// Takes bytes that are already compressed, so a shortened or altered stream reaches the reader as
// it is; storedDocument() would compress its input itself. The base64 padding is not removed here,
// so the reader also meets texts that end in '='.
QByteArray currentForm(const QByteArray &innerCompressed)
{
    QJsonObject outer;
    outer.insert(QStringLiteral("bfmphver"), QStringLiteral("2"));
    outer.insert(QStringLiteral("comppresed"), 8);
    outer.insert(QStringLiteral("history"), QString::fromLatin1(innerCompressed.toBase64()));
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

// A compressed inner document that expands to more than the limit allows.
const QByteArray &bomb()
{
    // Built at first use and then reused, since several tests ask for the list of documents and
    // filling and compressing this much each time would slow them down.
    static const QByteArray bytes = [] {
        // The inner document is followed by spaces, which JSON allows. Its content would therefore
        // read as one step, and the size is the only reason to refuse it.
        QByteArray filler(MediaParamsHistory::kMaxExpandedBytes + 1024, ' ');
        const QByteArray inner = QJsonDocument(innerDocument(0, 1)).toJson(QJsonDocument::Compact);
        filler.replace(0, inner.size(), inner);
        return qCompress(filler, 9);
    }();
    return bytes;
}

struct Hostile
{
    const char *name;
    QByteArray history;
    int readableSteps; // the steps before the first that does not read
};

std::vector<Hostile> hostileDocuments()
{
    const QByteArray inner = QJsonDocument(innerDocument(2, 3)).toJson(QJsonDocument::Compact);
    const QByteArray compressed = qCompress(inner, 8);
    QJsonObject brokenStep = innerDocument(2, 3);
    QJsonArray steps = brokenStep.value(QStringLiteral("renderparams")).toArray();
    // toArray() and toObject() return copies, so a changed step has to be put back into the array
    // and the array back into the document.
    QJsonObject bad = steps.at(1).toObject();
    bad.insert(QStringLiteral("data"), QStringLiteral("not an edit"));
    steps.replace(1, bad);
    brokenStep.insert(QStringLiteral("renderparams"), steps);
    QJsonObject missingDesc = innerDocument(2, 3);
    QJsonArray steps2 = missingDesc.value(QStringLiteral("renderparams")).toArray();
    QJsonObject noDesc = steps2.at(2).toObject();
    noDesc.remove(QStringLiteral("desc"));
    steps2.replace(2, noDesc);
    missingDesc.insert(QStringLiteral("renderparams"), steps2);
    QJsonObject noIndex = innerDocument(2, 3);
    noIndex.remove(QStringLiteral("index"));
    QJsonObject textIndex = innerDocument(2, 3);
    textIndex.insert(QStringLiteral("index"), QStringLiteral("2"));

    QJsonObject notBase64;
    notBase64.insert(QStringLiteral("bfmphver"), QStringLiteral("2"));
    notBase64.insert(QStringLiteral("comppresed"), 8);
    // Contains '*' and '!', which are not part of the base64 alphabet. Line breaks within the text
    // are accepted, as WrappedHistoryTextReadsAsUnwrapped shows.
    notBase64.insert(QStringLiteral("history"), QStringLiteral("this is *no* base64!"));
    const QByteArray badBase64 = QJsonDocument(notBase64).toJson(QJsonDocument::Compact);
    // The documents fail at different depths: the outer JSON, base64, the compressed stream, the
    // inner JSON and a single step. TruncatedChecksum loses only the last two bytes, which belong
    // to the checksum, so the data itself is complete. Of the two altered lengths, 4096 announces
    // far less than the stream holds, and 0x7ffffff0 far more. A damaged step ends the reading
    // there: damage at step 1 leaves one step, and at step 2 it leaves two.
    return {
        {"NotJson", QByteArray("this is no history"), 0},
        {"LegacyWithoutIndex", QJsonDocument(noIndex).toJson(QJsonDocument::Compact), 0},
        {"TextIndex", storedDocument(textIndex, false), 0},
        {"StepDoesNotRead", storedDocument(brokenStep, true), 1},
        {"StepWithoutDescription", storedDocument(missingDesc, false), 2},
        {"BadBase64", badBase64, 0},
        {"TruncatedStream", currentForm(compressed.left(compressed.size() / 2)), 0},
        {"TruncatedChecksum", currentForm(compressed.left(compressed.size() - 2)), 0},
        {"TruncatedDocument", storedDocument(innerDocument(2, 3), true).left(60), 0},
        {"BombOverTheLimit", currentForm(bomb()), 0},
        {"BombWithLyingLength", currentForm(withLengthHeader(bomb(), 4096)), 0},
        {"LengthOverTheLimit", currentForm(withLengthHeader(compressed, 0x7ffffff0)), 0},
    };
}

// Holds the amounts 50 to 52, stands at index 1 and has an uncommitted CFbc. None of these occur
// in the hand-built documents, so anything left over after a read is recognizable.
MediaParamsHistory knownHistory()
{
    MediaParamsHistory history;
    for (int i = 0; i < 3; ++i) {
        history.setValue(EXva, 50 + i);
        history.addEntry(0, QStringLiteral("known %1").arg(i));
    }
    history.setIndex(1);
    history.setValue(CFbc, 7); // uncommitted
    return history;
}

// Without a current edit of its own, a record whose steps do not read fails;
// the history then holds the steps that read, at the edit of its index.
TEST(MediaParamsHistoryStorage, HostileDocumentsAloneFailWithTheStepsThatRead)
{
    for (const Hostile &hostile : hostileDocuments()) {
        SCOPED_TRACE(hostile.name);
        // Starts out filled, to show that even a failed read replaces the old steps and the old
        // current edit.
        MediaParamsHistory history = knownHistory();
        EXPECT_FALSE(history.deserialize(MediaParamsHistoryRecord(hostile.history, QVariant(), false)));
        const MediaParamsHistoryEntries entries = history.entries();
        ASSERT_EQ(entries.list.size(), hostile.readableSteps);
        for (int i = 0; i < hostile.readableSteps; ++i)
            EXPECT_EQ(amount(entries.list.at(i).params), i + 1);
        if (hostile.readableSteps > 0) {
            // The documents with readable steps store the index 2, which is clamped to the last
            // step that reads: with two steps it becomes 1, and the current edit has the amount 2.
            EXPECT_EQ(entries.index, hostile.readableSteps - 1);
            EXPECT_EQ(amount(history.params()), hostile.readableSteps);
        } else {
            EXPECT_EQ(history.params(), MediaParams());
        }
    }
}

// A stored text wrapped into lines, as editors and older writers leave it,
// reads as the unwrapped one.
TEST(MediaParamsHistoryStorage, WrappedHistoryTextReadsAsUnwrapped)
{
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        QJsonObject outer = QJsonDocument::fromJson(storedDocument(innerDocument(1, 3), compress)).object();
        QString text = outer.value(QStringLiteral("history")).toString();
        // Makes sure that at least one line break goes in; with a shorter text the test would pass
        // without testing anything.
        ASSERT_GT(text.size(), 76);
        // Advances by 77 because each inserted break shifts the rest by one. Breaks at 76, 153 and
        // so on leave lines of 76 characters.
        for (int at = 76; at < text.size(); at += 77)
            text.insert(at, QLatin1Char('\n'));
        outer.insert(QStringLiteral("history"), text);
        MediaParamsHistory history;
        ASSERT_TRUE(history.deserialize(
            uncompressedRecord(QJsonDocument(outer).toJson(QJsonDocument::Compact))));
        const MediaParamsHistoryEntries entries = history.entries();
        ASSERT_EQ(entries.list.size(), 3);
        EXPECT_EQ(entries.index, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(amount(entries.list.at(i).params), i + 1);
        EXPECT_EQ(amount(history.params()), 2);
    }
}

// A damaged history costs neither the current edit nor the steps before the
// damage; what was stored is saved back until a new step replaces it.
void expectDamageKeepsWhatReads(bool compressed)
{
    // 99 is not the amount of any stored step, so finding it proves that the current edit came
    // from its own text.
    MediaParams current;
    current.setValue(EXva, 99);
    const QString currentText = current.toXmlString(false, QString(), false);
    for (const Hostile &hostile : hostileDocuments()) {
        SCOPED_TRACE(hostile.name);
        MediaParamsHistory history;
        // The current edit reads, so the whole read counts as successful even if no step does.
        ASSERT_TRUE(history.deserialize(MediaParamsHistoryRecord(hostile.history, currentText, compressed)));
        EXPECT_EQ(amount(history.params()), 99);
        const MediaParamsHistoryEntries entries = history.entries();
        ASSERT_EQ(entries.list.size(), hostile.readableSteps);
        // With no readable step this gives -1, the index of a history without steps.
        EXPECT_EQ(entries.index, hostile.readableSteps - 1);
        for (int i = 0; i < hostile.readableSteps; ++i)
            EXPECT_EQ(amount(entries.list.at(i).params), i + 1);
        // By now entries() has already run into the damage, and still the stored bytes come back
        // unchanged, whichever form is asked for.
        EXPECT_EQ(history.serialize(true).history, hostile.history);
        EXPECT_EQ(history.serialize(false).history, hostile.history);

        // A new commit follows the steps that read.
        history.addEntry(0, QStringLiteral("new"));
        MediaParamsHistory read;
        // After the commit the history is packed from its steps instead of the stored bytes. One
        // readable step becomes two, the new one last with the amount 99, and the result has to
        // read without error.
        ASSERT_TRUE(read.deserialize(history.serialize(false)));
        EXPECT_EQ(read.entries().list.size(), hostile.readableSteps + 1);
        EXPECT_EQ(amount(read.params()), 99);
    }
}

// A sidecar's history, read at once.
TEST(MediaParamsHistoryStorage, DamageFoundAtOnceKeepsTheCurrentEditAndTheStepsThatRead)
{
    expectDamageKeepsWhatReads(false);
}

// The catalog's, read when first needed.
TEST(MediaParamsHistoryStorage, LazilyFoundDamageKeepsTheStoredBytes)
{
    expectDamageKeepsWhatReads(true);
}

// The read fails, and the history holds the steps, at the edit of the step
// its index names.
TEST(MediaParamsHistoryStorage, UnreadableCurrentEditFailsWithTheStoredSteps)
{
    MediaParamsHistory history = knownHistory();
    const QByteArray good = storedDocument(innerDocument(1, 3), false);
    // With the text of the current edit unreadable, the edit comes from step 1 of the stored list
    // and has the amount 2, not the 51 that knownHistory() stood at.
    EXPECT_FALSE(history.deserialize(MediaParamsHistoryRecord(good, QStringLiteral("{broken"), false)));
    const MediaParamsHistoryEntries entries = history.entries();
    ASSERT_EQ(entries.list.size(), 3);
    EXPECT_EQ(entries.index, 1);
    EXPECT_EQ(amount(history.params()), 2);
    EXPECT_EQ(history.description(), QStringLiteral("step 1"));
}

// The copies are made before the steps are expanded, so the calls to entries() on several threads
// may expand them at the same time. The record is read anew in each round, because an expanded
// history would leave the threads nothing to do.
TEST(MediaParamsHistoryStorage, CopiesExpandOnOtherThreadsSafely)
{
    const MediaParamsHistoryRecord record = historyOf(60).serialize(true);
    for (int round = 0; round < 20; ++round) {
        MediaParamsHistory packed;
        ASSERT_TRUE(packed.deserialize(MediaParamsHistoryRecord(record.history, record.params, true)));
        std::vector<MediaParamsHistory> copies(4, packed);
        // Sized before the threads start, so each one writes to its own element and none of them
        // moves.
        std::vector<int> counts(copies.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < copies.size(); ++i)
            threads.emplace_back([&, i] { counts[i] = copies[i].entries().list.size(); });
        for (std::thread &thread : threads)
            thread.join();
        for (int count : counts)
            EXPECT_EQ(count, 60);
        // The history the copies came from has to give the full count as well, after the threads
        // are done.
        EXPECT_EQ(packed.stepCount(), 60);
    }
}

TEST(MediaParamsHistoryStorage, MetaTypeIsRegistered)
{
    // Looked up by name before fromValue() is called, because using the type in a QVariant could
    // register it and hide a missing registration. An unknown name gives 0.
    EXPECT_NE(QMetaType::type("MediaParamsHistory"), 0);
    MediaParamsHistory history = knownHistory();
    const QVariant value = QVariant::fromValue(history);
    EXPECT_EQ(value.value<MediaParamsHistory>().index(), 1);
}
} // namespace
