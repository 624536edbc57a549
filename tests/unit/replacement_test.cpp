// The plot file's replacement on POSIX systems when one of its system calls
// fails: for each way (rename, copy, direct) and each call that way makes
// at the commit, commit_replacement() is false with the step and the
// system's error, the plot file holds what platform.h promises, and no
// nightplot-*.tmp is left but the one named to hold the complete plots.
// The calls go through replacement_calls, pointed here at stand-ins that
// fail the chosen call once.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform.h"
#include "common/posix_internal.h"

namespace {

enum class Call {
    none,
    fdatasync,
    close,
    ftruncate,
    renameat,
    linkat,
    fchmod,
    fchown,
    pwrite,
    fallocate
};

// The call that fails, with which error, and at its how-manieth use once
// the commit has begun; nothing fails before.
struct Fault {
    Call call = Call::none;
    int error = 0;
    int when = 1;
    bool armed = false;
    int seen = 0;
    bool no_hidden_file = false;  // no memory file, no unnamed file: the direct way
};

Fault fault;
ReplacementCalls real_calls;

bool fails_now(Call call)
{
    if (!fault.armed || fault.call != call || ++fault.seen != fault.when)
        return false;
    errno = fault.error;
    return true;
}

int stand_in_open_at(int folder, const char* name, int flags, mode_t mode)
{
    if (fault.no_hidden_file && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real_calls.open_at(folder, name, flags, mode);
}

int stand_in_make_memory_file(const char* name, unsigned flags)
{
    if (fault.no_hidden_file) {
        errno = ENOSYS;
        return -1;
    }
    return real_calls.make_memory_file(name, flags);
}

int stand_in_fdatasync(int descriptor)
{
    return fails_now(Call::fdatasync) ? -1 : real_calls.fdatasync(descriptor);
}

// A failed close still closes, as the system's does: it reports a write
// that failed late.
int stand_in_close(int descriptor)
{
    int closed = real_calls.close(descriptor);
    return fails_now(Call::close) ? -1 : closed;
}

int stand_in_close_stream(std::FILE* stream)
{
    int closed = real_calls.close_stream(stream);
    return fails_now(Call::close) ? EOF : closed;
}

int stand_in_ftruncate(int descriptor, off_t length)
{
    return fails_now(Call::ftruncate) ? -1 : real_calls.ftruncate(descriptor, length);
}

int stand_in_renameat(int from_folder, const char* from, int to_folder, const char* to)
{
    return fails_now(Call::renameat) ? -1 : real_calls.renameat(from_folder, from, to_folder, to);
}

int stand_in_linkat(int from_folder, const char* from, int to_folder, const char* to, int flags)
{
    return fails_now(Call::linkat) ? -1
                                   : real_calls.linkat(from_folder, from, to_folder, to, flags);
}

int stand_in_fchmod(int descriptor, mode_t mode)
{
    return fails_now(Call::fchmod) ? -1 : real_calls.fchmod(descriptor, mode);
}

int stand_in_fchown(int descriptor, uid_t user, gid_t group)
{
    return fails_now(Call::fchown) ? -1 : real_calls.fchown(descriptor, user, group);
}

ssize_t stand_in_pwrite(int descriptor, const void* bytes, std::size_t count, off_t offset)
{
    return fails_now(Call::pwrite) ? -1 : real_calls.pwrite(descriptor, bytes, count, offset);
}

int stand_in_fallocate(int descriptor, int mode, off_t offset, off_t length)
{
    return fails_now(Call::fallocate) ? -1 : real_calls.fallocate(descriptor, mode, offset, length);
}

// What the plot file holds after the failed commit.
enum class Fate {
    earlier,      // the earlier bytes, all of them
    complete,     // the complete new plots, and nothing after them
    new_first,    // written straight into: the new plots first, the rest not cut
    may_be_torn,  // a failed write over the earlier file: platform.h allows a torn file
};

// And what the record names beside it.
enum class Kept {
    nothing,         // no nightplot-*.tmp
    complete_plots,  // `temporary` names the one nightplot-*.tmp, holding the complete plots
};

struct Row {
    const char* what;
    ReplaceWay way;
    Call call;
    int error;
    int when;
    ReplaceStep failed;
    Fate plot;
    Kept kept;
};

// The earlier file has another name where the copy way is wanted; the
// direct way is the copy way's where the system has no hidden file.  The
// second pwrite fails once a block of the plots is written over the file.
const Row rows[] = {
    {"rename, nothing fails", ReplaceWay::rename, Call::none, 0, 1, ReplaceStep::none,
     Fate::complete, Kept::nothing},
    {"rename, fchown", ReplaceWay::rename, Call::fchown, EPERM, 1, ReplaceStep::write,
     Fate::earlier, Kept::nothing},
    {"rename, fchmod", ReplaceWay::rename, Call::fchmod, EPERM, 1, ReplaceStep::write,
     Fate::earlier, Kept::nothing},
    {"rename, fdatasync", ReplaceWay::rename, Call::fdatasync, EIO, 1, ReplaceStep::write,
     Fate::earlier, Kept::nothing},
    {"rename, linkat", ReplaceWay::rename, Call::linkat, EPERM, 1, ReplaceStep::rename,
     Fate::earlier, Kept::nothing},
    {"rename, renameat", ReplaceWay::rename, Call::renameat, EXDEV, 1, ReplaceStep::rename,
     Fate::earlier, Kept::nothing},
    {"rename, close after the rename", ReplaceWay::rename, Call::close, EIO, 1, ReplaceStep::write,
     Fate::complete, Kept::nothing},
    {"copy, nothing fails", ReplaceWay::copy, Call::none, 0, 1, ReplaceStep::none, Fate::complete,
     Kept::nothing},
    {"copy, fallocate", ReplaceWay::copy, Call::fallocate, ENOSPC, 1, ReplaceStep::write,
     Fate::earlier, Kept::nothing},
    {"copy, pwrite", ReplaceWay::copy, Call::pwrite, EIO, 2, ReplaceStep::copy, Fate::may_be_torn,
     Kept::complete_plots},
    {"copy, ftruncate", ReplaceWay::copy, Call::ftruncate, EIO, 1, ReplaceStep::copy,
     Fate::may_be_torn, Kept::complete_plots},
    {"copy, fdatasync", ReplaceWay::copy, Call::fdatasync, EIO, 1, ReplaceStep::copy,
     Fate::may_be_torn, Kept::complete_plots},
    {"copy, close", ReplaceWay::copy, Call::close, EIO, 1, ReplaceStep::copy, Fate::may_be_torn,
     Kept::complete_plots},
    {"direct, nothing fails", ReplaceWay::direct, Call::none, 0, 1, ReplaceStep::none,
     Fate::complete, Kept::nothing},
    {"direct, ftruncate", ReplaceWay::direct, Call::ftruncate, EIO, 1, ReplaceStep::write,
     Fate::new_first, Kept::nothing},
    {"direct, close", ReplaceWay::direct, Call::close, EIO, 1, ReplaceStep::write, Fate::complete,
     Kept::nothing},
};

// Lines of a plot file, `count` bytes of them, each line ending in CR LF.
std::string plot_lines(const char* line, std::size_t count)
{
    std::string text;
    while (text.size() < count)
        text += std::string(line) + "\r\n";
    return text.substr(0, count);
}

// The new plots are more than one block of the copy (256 KiB); the earlier
// file is longer still, so that a file not cut where they end is seen.
const std::string new_plots = plot_lines("   |  *   new", 300 * 1024);
const std::string earlier_plots = plot_lines("   |     * earlier", 400 * 1024);

std::string read_file(const std::string& path)
{
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "(missing)";
    char block[65536];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, count);
    std::fclose(file);
    return text;
}

void write_file(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
}

std::vector<std::string> temporary_files(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return names;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name.rfind("nightplot-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

void remove_folder(const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (dirent* entry = readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            unlink((folder + "/" + entry->d_name).c_str());
    closedir(listing);
    rmdir(folder.c_str());
}

class FailingCall : public testing::Test {
protected:
    void SetUp() override
    {
        real_calls = replacement_calls;
        replacement_calls = {
            .open_at = stand_in_open_at,
            .make_memory_file = stand_in_make_memory_file,
            .fdatasync = stand_in_fdatasync,
            .close = stand_in_close,
            .close_stream = stand_in_close_stream,
            .ftruncate = stand_in_ftruncate,
            .renameat = stand_in_renameat,
            .linkat = stand_in_linkat,
            .unlinkat = real_calls.unlinkat,
            .fchmod = stand_in_fchmod,
            .fchown = stand_in_fchown,
            .pwrite = stand_in_pwrite,
            .fallocate = stand_in_fallocate,
        };
        // The new file is made 0644 under this umask: the earlier file's
        // 0666 has to be given to it.
        umask_before = umask(022);
    }

    void TearDown() override
    {
        replacement_calls = real_calls;
        fault = Fault{};
        umask(umask_before);
    }

    // A fresh folder holding the earlier plot file, lc.txt, as the row's
    // way wants it.
    std::string make_folder(const Row& row)
    {
        const char* scratch = std::getenv("TMPDIR");
        std::string pattern = std::string(scratch != nullptr ? scratch : "/tmp") +
                              "/nightplot-replacement-XXXXXX";
        std::vector<char> made(pattern.begin(), pattern.end());
        made.push_back('\0');
        if (mkdtemp(made.data()) == nullptr)
            return "";
        std::string folder = made.data();
        std::string plot = folder + "/lc.txt";
        write_file(plot, earlier_plots);
        chmod(plot.c_str(), 0666);
        // Root's new file is root's: the earlier one's owner has to be
        // given to it.
        if (geteuid() == 0 && chown(plot.c_str(), 65534, 65534) != 0)
            return "";
        if (row.way != ReplaceWay::rename &&
            link(plot.c_str(), (folder + "/link.txt").c_str()) != 0)
            return "";
        return folder;
    }

    mode_t umask_before = 0;
};

TEST_F(FailingCall, LeavesTheEarlierPlotsOrTheCompleteNewOnesAndNoTemporaryFile)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Only root's new file gets another owner, with fchown().
        if (row.call == Call::fchown && geteuid() != 0)
            continue;
        std::string folder = make_folder(row);
        ASSERT_NE(folder, "");
        std::string plot = folder + "/lc.txt";
        fault = Fault{};
        fault.call = row.call;
        fault.error = row.error;
        fault.when = row.when;
        fault.no_hidden_file = row.way == ReplaceWay::direct;

        Replacement replacement;
        open_replacement(replacement, plot.c_str(), NameEncoding::system);
        ASSERT_NE(replacement.stream, nullptr);
        ASSERT_EQ(replacement.way, row.way);
        ASSERT_EQ(std::fwrite(new_plots.data(), 1, new_plots.size(), replacement.stream),
                  new_plots.size());
        fault.armed = true;
        bool done = commit_replacement(replacement);
        fault.armed = false;

        EXPECT_EQ(done, row.call == Call::none);
        EXPECT_EQ(replacement.failed, row.failed);
        EXPECT_EQ(replacement.error, row.error);
        EXPECT_EQ(replacement.stream, nullptr);
        EXPECT_EQ(replacement.earlier, -1);
        EXPECT_EQ(replacement.folder, -1);
        std::string after = read_file(plot);
        switch (row.plot) {
        case Fate::earlier:
            EXPECT_TRUE(after == earlier_plots) << "the plot file is not the earlier one";
            break;
        case Fate::complete:
            EXPECT_TRUE(after == new_plots) << "the plot file is not the new plots alone";
            break;
        case Fate::new_first:
            EXPECT_TRUE(after.compare(0, new_plots.size(), new_plots) == 0)
                << "the plot file does not start with the new plots";
            break;
        case Fate::may_be_torn:
            break;
        }
        std::vector<std::string> left = temporary_files(folder);
        if (row.kept == Kept::nothing) {
            EXPECT_EQ(left, std::vector<std::string>{});
            // After a failed rename the record names the file that was
            // not renamed, for the message; it is gone all the same.
            if (row.failed == ReplaceStep::rename)
                EXPECT_EQ(std::string(replacement.temporary).rfind("nightplot-", 0), 0u);
            else
                EXPECT_STREQ(replacement.temporary, "");
        } else {
            EXPECT_EQ(left, std::vector<std::string>{replacement.temporary});
            EXPECT_TRUE(read_file(folder + "/" + replacement.temporary) == new_plots)
                << "the file beside it does not hold the complete plots";
        }
        EXPECT_FALSE(replacement.temporary_left);
        remove_folder(folder);
    }
}

}  // namespace
