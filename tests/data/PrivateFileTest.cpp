// A private data file stays private: the copy a save keeps aside where no hard link can be
// made, and the file a save writes, are never open to more users than the file they come
// from. Where no hard link can be made is a file on another file system.
#include "DataTestSupport.h"

#include "core/target/SubmitHost.h"
#include "data/DataFile.h"
#include "data/FileAccess.h"
#include "data/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace datatest;

namespace {

const std::string Private = "<data><Host URL='http://user:secret@example.org/'/></data>";

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

struct stat StatOf(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

// Permission bits as ls and chmod write them, which a failure shows as they are.
std::string Octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string ModeOf(const std::string& path)
{
    return Octal(StatOf(path).st_mode);
}

class PrivateFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The usual mask, under which a file made without a mode of its own is 0644.
        m_umask = ::umask(022);
        if (!m_elsewhere.IsValid())
            GTEST_SKIP() << "no second file system to keep the file on";
        m_original = m_elsewhere.File("submitdata.xml");
        WriteBytes(m_original, Private);
        ASSERT_EQ(::chmod(m_original.c_str(), 0600), 0);
    }
    void TearDown() override { ::umask(m_umask); }

    // Keeps the original aside as the backup, which must then be a copy rather than a link.
    void KeepAside()
    {
        std::string reason;
        ASSERT_TRUE(FileAccess::KeepAside(m_original, m_backup, reason)) << reason;
        ASSERT_EQ(ReadBytes(m_backup), Private);
        ASSERT_NE(StatOf(m_backup).st_dev, StatOf(m_original).st_dev);
    }

    TempFolder m_folder;
    OtherFileSystemFolder m_elsewhere{m_folder.Path()};
    std::string m_original;
    const std::string m_backup = m_folder.File("submitdata.xml.bak");
    mode_t m_umask = 022;
};

// Exit codes of the child that saves as an ordinary user.
constexpr int KeptAside = 0;
constexpr int NotKeptAside = 1;
constexpr int CannotDropPrivileges = 77;

} // namespace

// The case as found: the list is a link to a file of its owner's only, on another file
// system, and the save keeps the old file aside.
TEST_F(PrivateFile, BackupOfAPrivateFileBehindALinkIsPrivate)
{
    WriteBytes(m_original, "<data><Host URL='a & b'/></data>");
    const std::string path = DataFilePath(m_folder.Path());
    ASSERT_EQ(::symlink(m_original.c_str(), path.c_str()), 0);
    CDataFile file;
    file.Load(path);

    auto record = std::make_shared<CSubmitHost>();
    record->m_strUrl = "http://new.example/";
    const CDataFileOutcome saved = file.Save(path, {record});
    ASSERT_TRUE(saved.m_bOk) << saved.m_strReason;
    ASSERT_EQ(saved.m_strBackupPath, m_backup);
    EXPECT_EQ(ReadBytes(m_backup), "<data><Host URL='a & b'/></data>");
    EXPECT_EQ(ModeOf(m_backup), "0600");
    EXPECT_EQ(ModeOf(m_original), "0600");
}

TEST_F(PrivateFile, CopyKeepsTheOriginalsPermissions)
{
    for (const mode_t mode : {0600u, 0640u, 0604u, 0660u, 0644u, 0664u, 0400u}) {
        SCOPED_TRACE(Octal(mode));
        ASSERT_EQ(::chmod(m_original.c_str(), mode), 0);
        KeepAside();
        EXPECT_EQ(ModeOf(m_backup), Octal(mode));
    }
}

// An older backup is replaced whole, its permissions with it.
TEST_F(PrivateFile, CopyOverAnOlderBackupTakesTheOriginalsPermissions)
{
    WriteBytes(m_backup, "older");
    ASSERT_EQ(::chmod(m_backup.c_str(), 0644), 0);
    KeepAside();
    EXPECT_EQ(ModeOf(m_backup), "0600");
}

// Only root may give a file away, so the owner is kept where the test runs as root.
TEST_F(PrivateFile, CopyKeepsTheOriginalsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give the original to another user";
    ASSERT_EQ(::chown(m_original.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(m_original.c_str(), 0640), 0);
    KeepAside();
    const struct stat backup = StatOf(m_backup);
    EXPECT_EQ(backup.st_uid, Nobody);
    EXPECT_EQ(backup.st_gid, NoGroup);
    EXPECT_EQ(Octal(backup.st_mode), "0640");
}

// An ordinary user cannot give the copy a group they are not in: its group then gets what
// the original's group and everyone else both had, and so does everyone else, so that
// neither the copy's group nor the original's gains anything.
TEST_F(PrivateFile, CopyIsNeverWiderWhenTheGroupCannotBeKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test makes a file of a group its user is not in as root";
    // The user saving owns the file, but it is of root's group, which the user is not in.
    ASSERT_EQ(::chown(m_original.c_str(), Nobody, 0), 0);
    ASSERT_EQ(::chown(m_elsewhere.Path().c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chown(m_folder.Path().c_str(), Nobody, NoGroup), 0);
    // Group only, everyone else only, both, and each with less than the other.
    const struct
    {
        mode_t original;
        mode_t copy;
    } cases[]
        = {{0640, 0600}, {0604, 0600}, {0644, 0644}, {0664, 0644}, {0646, 0644}, {0660, 0600}};
    for (const auto& one : cases) {
        SCOPED_TRACE(Octal(one.original));
        ASSERT_EQ(::chmod(m_original.c_str(), one.original), 0);
        const int result = RunInChild([&] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)
                return CannotDropPrivileges;
            std::string reason;
            return FileAccess::KeepAside(m_original, m_backup, reason) ? KeptAside : NotKeptAside;
        });
        if (result == CannotDropPrivileges)
            GTEST_SKIP() << "cannot run as an ordinary user (uid 65534)";
        ASSERT_EQ(result, KeptAside);
        const struct stat backup = StatOf(m_backup);
        EXPECT_EQ(ReadBytes(m_backup), Private);
        EXPECT_EQ(backup.st_uid, Nobody);
        EXPECT_EQ(backup.st_gid, NoGroup);
        EXPECT_EQ(Octal(backup.st_mode), Octal(one.copy));
    }
}

// The save itself replaces the file with a new one, which must be no more open either.
TEST_F(PrivateFile, SaveKeepsTheFilesPermissions)
{
    const std::string here = m_folder.File("submitdata.xml");
    const std::string link = m_folder.File("link.xml");
    WriteBytes(here, Private);
    ASSERT_EQ(::symlink(m_original.c_str(), link.c_str()), 0);
    for (const mode_t mode : {0600u, 0640u, 0604u, 0660u, 0444u}) {
        SCOPED_TRACE(Octal(mode));
        for (const std::string& path : {here, link}) {
            SCOPED_TRACE(path);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            CXmlDocument doc;
            WriteTargetValues(doc, {{"http://new.example/", {}}});
            ASSERT_TRUE(doc.SaveFile(path)) << doc.LastError();
            EXPECT_EQ(ReadBytes(path), doc.ToText());
            EXPECT_EQ(ModeOf(path), Octal(mode));
        }
    }
}
