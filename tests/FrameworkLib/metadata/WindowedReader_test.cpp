/*
 * Checks one WindowedReader against the 200000-byte array behind its device, with all reads in
 * sequence on the same object, so each starts from the state the previous one left.
 */
#include "WindowedReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

// Reads near, across and past a window's edges give the device's bytes, and
// nothing for a read that runs past the end.
TEST(WindowedReader, ReadsGiveTheDevicesBytesWhereverTheWindowIs)
{
    QByteArray data(200000, '\0');
    // Without the i / 251 term the bytes would repeat every 256, and a read that is 65536 bytes
    // off would still match.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    WindowedReader reader(buffer);
    EXPECT_EQ(reader.size(), data.size());
    const std::vector<std::pair<qint64, qint64>> reads = {
        { 0, 4 },          { 10, 12 },        { 65530, 12 },  { 65536, 1 },   { 3, 65536 },
        { 100, 150000 },   { 199990, 10 },    { 5, 8 },       { 0, 200000 },
    };
    for (const auto& [offset, count] : reads)
        EXPECT_EQ(reader.bytes(offset, count), data.mid(int(offset), int(count))) << offset << "+" << count;
    // The first range ends one byte too far and gives nothing rather than the ten bytes that
    // exist; a negative offset and a zero count give nothing either.
    for (const auto& [offset, count] : std::vector<std::pair<qint64, qint64>>{
             { 199990, 11 }, { 200000, 1 }, { -1, 4 }, { 0, 0 }, { 0, 200001 } })
        EXPECT_TRUE(reader.bytes(offset, count).isEmpty()) << offset << "+" << count;
    quint32 value = 0;
    ASSERT_TRUE(reader.number(1, 2, true, value));
    // The bytes at 1 and 2 are 7 and 14, so the low-byte-first reading is 3591 and the big-endian
    // one below is 1806.
    EXPECT_EQ(value, quint32(quint8(data[1])) | quint32(quint8(data[2])) << 8);
    ASSERT_TRUE(reader.bigEndian(1, 2, value));
    EXPECT_EQ(value, quint32(quint8(data[1])) << 8 | quint32(quint8(data[2])));
}
