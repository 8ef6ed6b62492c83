/*
 * Checks how a naming template turns an original file name and a media item into an output name.
 * The template is a list of JSON components, joined in order and followed by the normalised
 * extension. Most tests build a one-component template and compare whole names, while others
 * follow change signals, sequence numbers, prompts and JSON repair. A sequence generator is
 * attached from outside and advances with real names but not with previews. The last test covers
 * unique names, which rely on a set the caller keeps for the run.
 */
#include "FileNamingSettings.h"

#include "ImageMediaItem.h"
#include "SequenceGenerator.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Changes a copy of the metadata and sets it back, so the fields other than the capture time keep
// their example values.
std::shared_ptr<ImageMediaItem> itemTakenAt(const QDateTime& time)
{
    auto item = FileNamingSettings::exampleMediaItem();
    ImageMediaItemMetadata m = item->metadata();
    m.captureTime = time;
    item->setMetadata(m);
    return item;
}

// Names a file through a template holding just this component, so the expected text is the
// component's own output plus the extension.
QString nameWith(const QJsonObject& component, const QString& original, const ImageMediaItem& item)
{
    FileNamingSettings naming;
    // Fixes the language of month and day names; with the machine's locale "Jan" or "Sunday" could
    // come out differently.
    naming.setLocale(QLocale::c());
    naming.appendComponent(component);
    return naming.createName(original, item);
}

} // namespace

TEST(FileNamingSettings, ANewTemplateIsEmptyAndNamesOnlyTheExtension)
{
    FileNamingSettings naming;
    EXPECT_FALSE(naming.upperCaseExtensions());
    EXPECT_FALSE(naming.longExtensions());
    EXPECT_EQ(naming.fileNamingConflictOption(), FileNamingSettings::ConflictAsk);
    EXPECT_EQ(naming.numComponents(), 0);
    EXPECT_FALSE(naming.needsPrompting());
    // An empty template would give the hidden name ".jpg"; names stay plain.
    EXPECT_EQ(naming.createName("foo.foo.JPEG", *FileNamingSettings::exampleMediaItem()), QString("_.jpg"));
}

TEST(FileNamingSettings, ExtensionsFollowTheOptions)
{
    FileNamingSettings naming;
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    const auto item = FileNamingSettings::exampleMediaItem();
    // Covers both spellings of the two formats with a long form, mixed case, a format with a
    // single spelling, and a name without an extension.
    const QStringList originals{"foo.JPEG", "foo.JpG", "foo.tif", "foo.TIFF", "foo.PNG", "README"};
    // By default extensions become lower case and short: JPEG gives jpg and TIFF gives tif.
    const QStringList plain{"foo.jpg", "foo.jpg", "foo.tif", "foo.tif", "foo.png", "README"};
    // With both options on, the short forms are lengthened as well, jpg to JPEG and tif to TIFF.
    // PNG has no longer form, and README stays bare in either mode.
    const QStringList both{"foo.JPEG", "foo.JPEG", "foo.TIFF", "foo.TIFF", "foo.PNG", "README"};
    for (int i = 0; i < originals.size(); ++i)
        EXPECT_EQ(naming.createName(originals[i], *item), plain[i]);
    naming.setUpperCaseExtensions(true);
    naming.setLongExtensions(true);
    for (int i = 0; i < originals.size(); ++i)
        EXPECT_EQ(naming.createName(originals[i], *item), both[i]);
}

TEST(FileNamingSettings, ComponentsComposeInOrderAndReportTheirRows)
{
    FileNamingSettings naming;
    // The spies have to be connected before the first component is added, or the counts below
    // would miss it.
    QSignalSpy inserted(&naming, &FileNamingSettings::rowInserted);
    QSignalSpy changed(&naming, &FileNamingSettings::dataChanged);
    const auto item = FileNamingSettings::exampleMediaItem();
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    // Inserting at 0 puts the text before the name that was appended first, so the result depends
    // on position and not on the order of the calls.
    naming.insertComponent(0, FileNamingSettings::customTextComponent("pre_"));
    naming.appendComponent(FileNamingSettings::customTextComponent("_post"));
    EXPECT_EQ(naming.createName("foo.jpg", *item), QString("pre_foo_post.jpg"));
    EXPECT_EQ(inserted.count(), 3);
    // Takes the first argument of the second insertion, the row where the component was placed.
    EXPECT_EQ(inserted[1][0].toInt(), 0);
    naming.removeComponent(2);
    naming.setComponent(0, FileNamingSettings::customTextComponent("IMG_"));
    EXPECT_EQ(naming.createName("foo.jpg", *item), QString("IMG_foo.jpg"));
    naming.setComponent(1, FileNamingSettings::numberSuffixComponent());
    // The suffix component keeps just the trailing digits of the original, so foo_123 contributes
    // "123".
    EXPECT_EQ(naming.createName("foo_123.jpg", *item), QString("IMG_123.jpg"));
    // Leading zeros are kept, so the suffix is handled as text and not as a number.
    EXPECT_EQ(naming.createName("IMG_0042.jpg", *item), QString("IMG_0042.jpg"));
    // Three insertions, one removal and two replacements make six; creating names in between adds
    // none.
    EXPECT_EQ(changed.count(), 6);
    // Equal values change nothing.
    naming.setLongExtensions(false);
    EXPECT_EQ(changed.count(), 6);
}

TEST(FileNamingSettings, SequencesPreviewWithoutUsingNumbers)
{
    {
        SharedSettings::updateFilePath();
        SharedSettings settings;
        // Drops what an earlier run stored under this generator's name. The inner block ends the
        // settings object before the generator is built.
        settings.remove("SequenceGenerator-NamingTest");
    }
    SequenceGenerator generator("NamingTest");
    generator.setStartingNumber("aSequence", 9);
    FileNamingSettings naming;
    naming.setSequenceGenerator(&generator);
    naming.appendComponent(FileNamingSettings::customTextComponent("IMG_"));
    naming.appendComponent(FileNamingSettings::sequenceComponent(4, "aSequence"));
    const auto item = FileNamingSettings::exampleMediaItem();
    // The third argument asks for a preview, so the number 9 is shown and stays available to the
    // next call.
    EXPECT_EQ(naming.createName("x.jpg", *item, true), QString("IMG_0009.jpg"));
    EXPECT_EQ(naming.createName("x.jpg", *item), QString("IMG_0009.jpg"));
    EXPECT_EQ(naming.createName("x.jpg", *item), QString("IMG_0010.jpg"));
    EXPECT_EQ(naming.createName("x.jpg", *item), QString("IMG_0011.jpg"));
    // Real names used 9, 10 and 11, leaving 12 as the next number.
    EXPECT_EQ(generator.startingNumber("aSequence"), 12);
    generator.setStartingNumber("aSequence", 12345);
    // Four digits is a minimum width: 9 is padded to 0009, but 12345 is written in full and not
    // cut.
    EXPECT_EQ(naming.createName("x.jpg", *item), QString("IMG_12345.jpg"));
    // Without a generator a sequence reads 0.
    naming.setSequenceGenerator(nullptr);
    EXPECT_EQ(naming.createName("x.jpg", *item), QString("IMG_0000.jpg"));
}

TEST(FileNamingSettings, CaptureTimesInEveryFormat)
{
    // Single-digit day, month, hour and minute make a missing leading zero visible in the padded
    // formats.
    const auto item = itemTakenAt(QDateTime(QDate(1977, 1, 9), QTime(9, 9, 0)));
    // Plain format strings sit beside named forms between percent signs. Times are written with
    // hyphens, 09-09-00, since a colon isn't kept in a file name.
    const QList<QPair<QString, QString>> expected = {
        {"yyyyMMdd", "19770109"},
        {"yyyy", "1977"},
        {"MM", "01"},
        {"MMM", "Jan"},
        {"MMMM", "January"},
        {"dd", "09"},
        {"%LONGDATE%", "Sunday, 9 January 1977"},
        {"%SHORTDATE%", "9 Jan 1977"},
        {"HHmmss", "090900"},
        {"HH", "09"},
        {"mm", "09"},
        {"ss", "00"},
        {"%TIME%", "09-09-00"},
        {"yyyyMMddHHmmss", "19770109090900"},
        {"%SHORTDATETIME%", "9 Jan 1977 09-09-00"},
    };
    for (const auto& row : expected)
        EXPECT_EQ(nameWith(FileNamingSettings::captureTimeComponent(row.first), "a.jpg", *item), row.second + ".jpg")
            << row.first.toStdString();
    // Just the beginning is compared; the text after the last space is left open.
    EXPECT_TRUE(nameWith(FileNamingSettings::captureTimeComponent("%LONGDATETIME%"), "a.jpg", *item)
                    .startsWith("Sunday, 9 January 1977 09-09-00 "));
    // %CUSTOM% hands over to the second argument as the format, so "yyyy-MM" gives 1977-01.
    EXPECT_EQ(nameWith(FileNamingSettings::captureTimeComponent("%CUSTOM%", "yyyy-MM"), "a.jpg", *item),
              QString("1977-01.jpg"));
}

TEST(FileNamingSettings, MetadataFieldsOfTheExampleItem)
{
    const auto item = FileNamingSettings::exampleMediaItem();
    // Paired by position with metadataFields(), so a field added or moved there needs the same
    // change here. The size check comes first to keep the indexing within both lists.
    const QStringList expected{"640x480", "1-180", "10", "65", "5", "Make", "Model", "Serial", "Lens", "Copyright",
                               "Name", "Email", "Address", "Title", "Caption", "Unset", "0", "Unset"};
    const QList<int> fields = FileNamingSettings::metadataFields();
    ASSERT_EQ(fields.size(), expected.size());
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(nameWith(FileNamingSettings::metadataComponent(fields[i]), "foo.jpg", *item), expected[i] + ".jpg")
            << fields[i];
    // An item with no metadata and an invalid size shows what is written when there is nothing to
    // read.
    auto empty = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(-1, -1));
    // A missing value is named "Unknown", so the file name doesn't lose its place for that field.
    EXPECT_EQ(nameWith(FileNamingSettings::metadataComponent(270), "foo.jpg", *empty), QString("Unknown.jpg"));
    // A missing copy name adds no text; the name would then be empty, so it becomes "_" as for an
    // empty template.
    EXPECT_EQ(nameWith(FileNamingSettings::copyNameComponent(), "foo.jpg", *empty), QString("_.jpg"));
}

TEST(FileNamingSettings, TextsFromOutsideNeverLeaveTheFolder)
{
    const auto item = FileNamingSettings::exampleMediaItem();
    struct Case
    {
        QString text;
        QString name;
    };
    // Separators, colons and line breaks become hyphens, a leading dot becomes "_", and trailing
    // dots and spaces go. "../../etc" first turns into "..-..-etc" and then into "_.-..-etc",
    // which no longer names a parent folder.
    const Case cases[] = {
        {"a/b:c", "a-b-c.jpg"},
        {"..", "_.jpg"},
        {".hidden", "_hidden.jpg"},
        {"line\nbreak", "line-break.jpg"},
        {"../../etc", "_.-..-etc.jpg"},
        {"title. . ", "title.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameWith(FileNamingSettings::customTextComponent(c.text), "x.jpg", *item), c.name)
            << c.text.toStdString();
    ImageMediaItemMetadata m = item->metadata();
    // 300 letters are more than one file name can hold on common file systems.
    m.description = QString(300, QLatin1Char('w'));
    item->setMetadata(m);
    const QString longName = nameWith(FileNamingSettings::metadataComponent(265), "x.jpg", *item);
    // The limit counts UTF-8 bytes and includes the extension: 251 letters plus the four bytes of
    // ".jpg". The text is shortened and the extension is kept.
    EXPECT_EQ(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(".jpg"));
}

TEST(FileNamingSettings, PromptsAndValidation)
{
    FileNamingSettings naming;
    // The second argument decides whether a template without components is acceptable; the null
    // third argument shows that the message is optional.
    EXPECT_TRUE(naming.validate("", true, nullptr));
    EXPECT_FALSE(naming.validate("", false, nullptr));
    naming.appendComponent(FileNamingSettings::customTextComponent(" "));
    EXPECT_FALSE(naming.validate("Export: ", false, nullptr)); // blank name
    naming.setComponent(0, FileNamingSettings::customTextComponent(""));
    EXPECT_FALSE(naming.validate("", false, nullptr)); // blank component
    // An empty text passes once the component is marked for prompting, because the answer is to
    // come later.
    naming.setComponent(0, FileNamingSettings::customTextComponent("", true));
    EXPECT_TRUE(naming.validate("", false, nullptr));
    EXPECT_TRUE(naming.needsPrompting());
    // With an answer present there is nothing left to ask.
    naming.setComponent(0, FileNamingSettings::customTextComponent("", true, "answer"));
    EXPECT_FALSE(naming.needsPrompting());
    // The answer belongs to one run and isn't written out, so a stored template asks again.
    EXPECT_FALSE(naming.toJson().value("components").toArray().at(0).toObject().contains("promptedText"));
    // Forgets the answer but keeps the prompt mark, so the same template can be used for another
    // run.
    naming.clearPromptedText();
    EXPECT_TRUE(naming.needsPrompting());
}

TEST(FileNamingSettings, SettingJsonRepairsItAndARoundTripKeepsIt)
{
    FileNamingSettings naming;
    // Each entry breaks one or more rules: an unknown type, digits below and above the range, a
    // sequence id that isn't text, an empty date format, an unlisted field, a value that isn't an
    // object, and a stored answer.
    QJsonObject json{{"components",
                      QJsonArray{QJsonObject{{"componentType", 9}}, QJsonObject{{"componentType", 2}, {"digits", 0}},
                                 QJsonObject{{"componentType", 2}, {"digits", 9}, {"sequenceId", 3}},
                                 QJsonObject{{"componentType", 3}, {"dateTimeFormat", ""}},
                                 QJsonObject{{"componentType", 4}, {"metadataField", 1}}, QJsonValue(7),
                                 QJsonObject{{"componentType", 1}, {"customText", "t"}, {"promptedText", "p"}}}},
                     {"conflictOption", 5},
                     {"longExtensions", "yes"},
                     {"extra", 1}};
    naming.setJson(json);
    const QJsonObject repaired = naming.toJson();
    // Unknown keys are dropped and missing ones are filled in. QJsonObject gives its keys in
    // sorted order, so the list can be compared directly.
    EXPECT_EQ(repaired.keys(), (QStringList{"components", "conflictOption", "longExtensions", "upperCaseExtensions"}));
    EXPECT_EQ(naming.fileNamingConflictOption(), FileNamingSettings::ConflictAsk);
    const QJsonArray c = repaired.value("components").toArray();
    // Seven entries went in. The one with unknown type 9 is removed, so every later entry moves up
    // by one.
    ASSERT_EQ(c.size(), 6);
    // Digits are held within 1 to 6: 0 rises to 1 here, and 9 falls to 6 in the next entry, whose
    // numeric id becomes an empty string.
    EXPECT_EQ(c[0].toObject(), (QJsonObject{{"componentType", 2}, {"digits", 1}, {"sequenceId", ""}}));
    EXPECT_EQ(c[1].toObject(), (QJsonObject{{"componentType", 2}, {"digits", 6}, {"sequenceId", ""}}));
    EXPECT_EQ(c[2].toObject(),
              (QJsonObject{{"componentType", 3}, {"dateTimeFormat", "yyyyMMdd"}, {"customDateTimeFormat", ""}}));
    // A field number outside the list can't be clamped to something meaningful, so it's replaced
    // by 267.
    EXPECT_EQ(c[3].toObject(), (QJsonObject{{"componentType", 4}, {"metadataField", 267}}));
    // The bare 7 isn't dropped like the unknown type; it stays in the list as an empty object.
    EXPECT_EQ(c[4].toObject(), QJsonObject());
    // The stored answer is discarded and the missing prompt mark is written out as false.
    EXPECT_EQ(c[5].toObject(), (QJsonObject{{"componentType", 1}, {"customText", "t"}, {"prompt", false}}));

    FileNamingSettings full;
    full.setUpperCaseExtensions(true);
    full.setLongExtensions(true);
    full.setFileNamingConflictOption(FileNamingSettings::ConflictKeepBoth);
    // Takes in both ends of the component list, empty arguments and the custom date format, so a
    // key lost on the way in or out would show.
    for (const QJsonObject& component :
         {FileNamingSettings::originalNameComponent(), FileNamingSettings::sequenceComponent(4, ""),
          FileNamingSettings::sequenceComponent(2, "id"), FileNamingSettings::customTextComponent("_xyz"),
          FileNamingSettings::captureTimeComponent(""), FileNamingSettings::metadataComponent(267),
          FileNamingSettings::captureTimeComponent("%CUSTOM%", "yyyy-MM"), FileNamingSettings::numberSuffixComponent()})
        full.appendComponent(component);
    FileNamingSettings copy;
    copy.setJson(full.toJson());
    // What toJson writes must pass through the repair in setJson unchanged, otherwise a template
    // would alter each time it was saved and loaded.
    EXPECT_EQ(copy.toJson(), full.toJson());
}

// Numbers far past an int's range repair to the nearest bound.
TEST(FileNamingSettings, NumbersFarOutOfRangeRepairToTheirBounds)
{
    FileNamingSettings naming;
    // These values don't fit an int, and converting such a double directly is undefined in C++, so
    // the range has to be settled while the value is still a double.
    naming.setJson(QJsonObject{{"components",
                                QJsonArray{QJsonObject{{"componentType", 2}, {"digits", 1e300}},
                                           QJsonObject{{"componentType", 2}, {"digits", -1e300}},
                                           QJsonObject{{"componentType", 4}, {"metadataField", 2.8e71}},
                                           QJsonObject{{"componentType", 4}, {"metadataField", -2.8e71}}}}});
    const QJsonArray c = naming.toJson().value("components").toArray();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].toObject(), (QJsonObject{{"componentType", 2}, {"digits", 6}, {"sequenceId", ""}}));
    EXPECT_EQ(c[1].toObject(), (QJsonObject{{"componentType", 2}, {"digits", 1}, {"sequenceId", ""}}));
    // Both the huge and the hugely negative field end at 267, the same replacement an unlisted
    // small number gets.
    EXPECT_EQ(c[2].toObject(), (QJsonObject{{"componentType", 4}, {"metadataField", 267}}));
    EXPECT_EQ(c[3].toObject(), (QJsonObject{{"componentType", 4}, {"metadataField", 267}}));
}

TEST(FileNamingSettings, UniqueNamesWithinOneRun)
{
    // Holds the names already given out in this run. uniqueName adds to it, which is why the same
    // call gives a different answer each time.
    QSet<QString> used;
    const QDir base("/tmp");
    EXPECT_EQ(FileNamingSettings::uniqueName("foo/abc.jpg", base, used), QString("foo/abc.jpg"));
    // The counter goes before the extension, so the file keeps its type.
    EXPECT_EQ(FileNamingSettings::uniqueName("foo/abc.jpg", base, used), QString("foo/abc~1.jpg"));
    EXPECT_EQ(FileNamingSettings::uniqueName("foo/abc.jpg", base, used), QString("foo/abc~2.jpg"));
    // The folder is part of the comparison: abc.jpg in bar doesn't clash with the one in foo.
    EXPECT_EQ(FileNamingSettings::uniqueName("bar/abc.jpg", base, used), QString("bar/abc.jpg"));
    EXPECT_EQ(FileNamingSettings::uniqueName("abc", base, used), QString("abc"));
    // Without an extension the counter simply ends the name.
    EXPECT_EQ(FileNamingSettings::uniqueName("abc", base, used), QString("abc~1"));
}
