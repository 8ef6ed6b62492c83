#include "OrderedUuid.h"

#include <QDateTime>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The Unix time in milliseconds in the first 48 bits (RFC 9562, version 7).
qint64 msecsOf(const QUuid& id)
{
    return (qint64(id.data1) << 16) | id.data2;
}

// The version (bits 48-51) and the two variant bits of RFC 9562's layout.
TEST(OrderedUuid, CarriesTheTimeItWasMadeAtWithVersionSevenAndTheRfcVariant)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QUuid id = OrderedUuid::create();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(id.data3 >> 12, 7);
    EXPECT_EQ(id.data4[0] & 0xc0, 0x80);
    EXPECT_EQ(id.variant(), QUuid::DCE);
    EXPECT_GE(msecsOf(id), before);
    EXPECT_LE(msecsOf(id), after);
    // The text form: "{tttttttt-tttt-7ccc-...}", the time in hexadecimal first.
    EXPECT_EQ(id.toString().mid(1, 8) + id.toString().mid(10, 4),
              QStringLiteral("%1").arg(msecsOf(id), 12, 16, QLatin1Char('0')));
}

// Each next one sorts after the last, as an id and as the text the catalog
// keys its rows by: within one millisecond (more than its 4,096 counts),
// and when the clock steps back.
TEST(OrderedUuid, EachSortsAfterTheLastWhateverTheClockSays)
{
    struct Case
    {
        const char* what;
        std::vector<qint64> times;
    };
    const qint64 t = 1767225600000; // 2026-01-01T00:00:00Z
    std::vector<qint64> sameMillisecond(5000, t);
    const std::vector<Case> cases {
        { "the clock goes on", { t, t + 1, t + 2, t + 1000 } },
        { "one millisecond, past its counts", sameMillisecond },
        { "the clock steps back", { t, t + 5, t - 60000, t - 1, t } },
    };
    for (const Case& c : cases) {
        OrderedUuid sequence;
        QUuid last;
        for (size_t i = 0; i < c.times.size(); ++i) {
            const QUuid id = sequence.next(c.times[i]);
            if (i > 0) {
                EXPECT_LT(last, id) << c.what << " at " << i;
                EXPECT_LT(last.toString(), id.toString()) << c.what << " at " << i;
            }
            EXPECT_GE(msecsOf(id), c.times[i]) << c.what << " at " << i;
            last = id;
        }
    }
    // A full millisecond runs on into the next: 5,000 at one time span two.
    OrderedUuid sequence;
    QUuid id;
    for (int i = 0; i < 5000; ++i)
        id = sequence.next(t);
    EXPECT_EQ(msecsOf(id), t + 1);
}

// The random part alone: the 62 bits after the variant. Two equal ones
// among a few million would mean two sources repeating each other
// (a chance of about 1 in 10^6 for truly random bits).
quint64 randomBitsOf(const QUuid& id)
{
    quint64 bits = id.data4[0] & 0x3f;
    for (int i = 1; i < 8; ++i)
        bits = (bits << 8) | id.data4[i];
    return bits;
}

// Each thread draws its random bits from a generator of its own; none may
// repeat another's, nor break the order or uniqueness of the ids.
TEST(OrderedUuid, ThreadsMakingThemAtOnceNeverMakeTheSameOne)
{
    const int threadCount = 8;
    const int perThread = 100000;
    std::vector<std::vector<QUuid>> made(threadCount);
    std::vector<QThread*> threads;
    for (auto& ids : made) {
        threads.push_back(QThread::create([&ids, perThread] {
            ids.reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                ids.push_back(OrderedUuid::create());
        }));
        threads.back()->start();
    }
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    QSet<QUuid> all;
    std::unordered_set<quint64> randomParts;
    all.reserve(threadCount * perThread);
    randomParts.reserve(size_t(threadCount * perThread));
    for (const auto& ids : made) {
        for (size_t i = 1; i < ids.size(); ++i)
            EXPECT_LT(ids[i - 1], ids[i]);
        for (const QUuid& id : ids) {
            all.insert(id);
            randomParts.insert(randomBitsOf(id));
        }
    }
    EXPECT_EQ(all.size(), threadCount * perThread);
    EXPECT_EQ(randomParts.size(), size_t(threadCount * perThread));
}

// A forked child goes on from a copy of its parent's state: its ids must
// not repeat the random bits its parent makes next.
TEST(OrderedUuid, AForkedChildDoesNotRepeatItsParentsIds)
{
    const int count = 1000;
    OrderedUuid::create(); // the parent's generator is seeded before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        std::vector<quint64> bits;
        for (int i = 0; i < count; ++i)
            bits.push_back(randomBitsOf(OrderedUuid::create()));
        const auto* bytes = reinterpret_cast<const char*>(bits.data());
        size_t left = bits.size() * sizeof(quint64);
        while (left > 0) {
            const ssize_t written = write(pipeEnds[1], bytes, left);
            if (written <= 0)
                _exit(1);
            bytes += written;
            left -= size_t(written);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::unordered_set<quint64> parentBits;
    for (int i = 0; i < count; ++i)
        parentBits.insert(randomBitsOf(OrderedUuid::create()));
    std::vector<quint64> childBits(count);
    auto* bytes = reinterpret_cast<char*>(childBits.data());
    size_t left = childBits.size() * sizeof(quint64);
    while (left > 0) {
        const ssize_t got = read(pipeEnds[0], bytes, left);
        ASSERT_GT(got, 0) << "the child sent fewer ids than it made";
        bytes += got;
        left -= size_t(got);
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int repeated = 0;
    for (quint64 bits : childBits)
        repeated += parentBits.count(bits) ? 1 : 0;
    EXPECT_EQ(repeated, 0);
}

} // namespace
