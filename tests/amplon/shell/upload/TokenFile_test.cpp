// The sign-in file of a desktop without a credential store: only this
// user may read it, and a link under its name is neither written through
// nor read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TokenFile.h"

using namespace amplon;

namespace {

QFile::Permissions const OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

QByteArray contents(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Written into a folder not made yet, read back, private, nothing else
// left beside it; removed, it reads as nothing.
TEST(TokenFile, IsKeptPrivateAndReadBack)
{
    QTemporaryDir home;
    QString const path = home.filePath(QStringLiteral("data/amplon3/photo-sharing-sign-in"));
    ASSERT_TRUE(TokenFile::write(path, QStringLiteral("t0k")));
    EXPECT_EQ(TokenFile::read(path), QStringLiteral("t0k"));
    EXPECT_EQ(QFile::permissions(path), OwnerOnly);
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("data/amplon3"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("photo-sharing-sign-in")});

    ASSERT_TRUE(TokenFile::write(path, QStringLiteral("second")));
    EXPECT_EQ(TokenFile::read(path), QStringLiteral("second"));
    TokenFile::remove(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(TokenFile::read(path).isEmpty());
}

// A link put under the file's name: the write replaces the link and leaves
// what it led to as it was; a link is not read.
TEST(TokenFile, ALinkUnderItsNameIsReplacedNeverFollowed)
{
    QTemporaryDir home;
    QString const elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone's file");
    other.close();
    QString const path = home.filePath(QStringLiteral("photo-sharing-sign-in"));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_TRUE(TokenFile::read(path).isEmpty());

    ASSERT_TRUE(TokenFile::write(path, QStringLiteral("t0k")));
    EXPECT_EQ(contents(elsewhere), QByteArray("someone's file"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(path), QByteArray("t0k"));
}

// A sign-in file someone opened up is still this user's: read, and made
// private again.
TEST(TokenFile, AFileOpenedUpIsMadePrivateAgain)
{
    QTemporaryDir home;
    QString const path = home.filePath(QStringLiteral("photo-sharing-sign-in"));
    ASSERT_TRUE(TokenFile::write(path, QStringLiteral("t0k")));
    ASSERT_TRUE(QFile::setPermissions(path, OwnerOnly | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(TokenFile::read(path), QStringLiteral("t0k"));
    EXPECT_EQ(QFile::permissions(path), OwnerOnly);
}
