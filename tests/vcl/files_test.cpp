// The file helpers: reading takes regular files only and never blocks on
// opening; writing replaces regular files (through links too) and writes
// devices and FIFOs in place; a new file placed under the first free name of
// a series never replaces one.
#include "Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

Bytes Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

mode_t LinkMode(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// ---- Reading ----------------------------------------------------------------------------------

TEST(ReadRegularFile, ReadsRegularFilesAndLinksToThem)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    Put(dir / "a", "hello");
    ASSERT_EQ(symlink((dir / "a").c_str(), (dir / "link").c_str()), 0);
    Put(dir / "empty", "");
    struct Case {
        std::string path;
        Bytes expected;
    };
    for (const Case& c : {Case{dir / "a", B("hello")}, Case{dir / "link", B("hello")}, Case{dir / "empty", {}}}) {
        Bytes got = B("left over");
        const FileReadResult r = ReadRegularFile(c.path, 1000, got);
        EXPECT_TRUE(r) << c.path << ": " << r.Reason();
        EXPECT_EQ(got, c.expected) << c.path;
    }
}

TEST(ReadRegularFile, ReadsToTheEndWhateverTheReportedSize)
{
    // System files report a size of 0 but have contents.
    Bytes got;
    ASSERT_TRUE(ReadRegularFile("/proc/self/status", 1 << 20, got));
    EXPECT_NE(std::string(got.begin(), got.end()).find("Name:"), std::string::npos);
}

TEST(ReadRegularFile, RefusesSpecialFilesAtOnceAndKeepsTheBuffer)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // A FIFO with no writer: a blocking open would wait for ever.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A link to an endless device.
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    Put(dir / "big", std::string(101, 'x'));

    struct Case {
        std::string path;
        FileReadError error;
        int systemError;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "fifo", FileReadError::NotRegular, 0, "Not a regular file"},
        {dir / "zero", FileReadError::NotRegular, 0, "Not a regular file"},
        {"/dev/null", FileReadError::NotRegular, 0, "Not a regular file"},
        {dir / "sub", FileReadError::System, EISDIR, "Is a directory"},
        {dir / "missing", FileReadError::System, ENOENT, "No such file or directory"},
        {dir / "big", FileReadError::TooLarge, 0, "The file is too large"},
    };
    for (const Case& c : cases) {
        Bytes kept = B("kept");
        const FileReadResult r = ReadRegularFile(c.path, 100, kept);
        EXPECT_FALSE(r) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(r.systemError, c.systemError) << c.path;
        EXPECT_EQ(r.Reason(), c.reason) << c.path;
        EXPECT_EQ(kept, B("kept")) << c.path;
    }
    // Exactly at the limit is allowed.
    Bytes got;
    EXPECT_TRUE(ReadRegularFile(dir / "big", 101, got));
    EXPECT_EQ(got.size(), 101u);
}

// ---- Writing ----------------------------------------------------------------------------------

TEST(WriteFileReplacing, ThroughALinkTheTargetIsReplacedAndTheLinkStays)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    Put(dir / "target", "old");
    ASSERT_EQ(chmod((dir / "target").c_str(), 0640), 0);
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    const Bytes data = B("new contents");
    ASSERT_EQ(WriteFileReplacing(dir / "link", data.data(), data.size()), 0);
    EXPECT_TRUE(S_ISLNK(LinkMode(dir / "link")));
    EXPECT_TRUE(S_ISREG(LinkMode(dir / "target")));
    EXPECT_EQ(LinkMode(dir / "target") & 0777, 0640u);
    EXPECT_EQ(Get(dir / "target"), data);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link", "target"}));  // no temporary left
}

TEST(WriteFileReplacing, ADrainedFifoGetsTheBytesAndStaysAFifo)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // More than a pipe holds, so the writer must wait for the reader.
    Bytes data(300000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    Bytes received;
    std::thread reader([&] { received = Get(fifo); });
    const int err = WriteFileReplacing(fifo, data.data(), data.size());
    reader.join();
    EXPECT_EQ(err, 0);
    EXPECT_EQ(received, data);
    EXPECT_TRUE(S_ISFIFO(LinkMode(fifo)));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"fifo"});
}

TEST(WriteFileReplacing, AFifoWhoseReaderLeavesGivesEpipeAndNoSignal)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        char byte;
        (void)read(fd, &byte, 1);
        close(fd);
    });
    const Bytes data(1 << 20, 'x');
    const int err = WriteFileReplacing(fifo, data.data(), data.size());  // SIGPIPE would end the test program
    reader.join();
    EXPECT_EQ(err, EPIPE);
    EXPECT_TRUE(S_ISFIFO(LinkMode(fifo)));
}

TEST(WriteFileReplacing, ADeviceIsWrittenInPlace)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // As root, a node of our own for the null device, so that a fault here
    // can never replace the system's; others cannot replace /dev/null anyway.
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = dir / "null-device";
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    ASSERT_EQ(symlink(device.c_str(), (dir / "link").c_str()), 0);
    const Bytes data = B("discarded");
    for (const std::string& path : {device, dir / "link"}) {
        ASSERT_EQ(WriteFileReplacing(path, data.data(), data.size()), 0) << path;
        EXPECT_TRUE(S_ISCHR(LinkMode(device))) << path;
        EXPECT_TRUE(S_ISLNK(LinkMode(dir / "link"))) << path;  // a link to a device stays a link
    }
    const std::vector<std::string> expected =
        geteuid() == 0 ? std::vector<std::string>{"link", "null-device"} : std::vector<std::string>{"link"};
    EXPECT_EQ(dir.Entries(), expected);
}

TEST(WriteFileReplacing, RefusalsGiveTheirErrorAndChangeNothing)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    const Bytes data = B("x");
    EXPECT_EQ(WriteFileReplacing(dir / "sub", data.data(), data.size()), EISDIR);
    EXPECT_EQ(WriteFileReplacing("", data.data(), data.size()), ENOENT);
    EXPECT_EQ(WriteFileReplacing(dir / "no/such/x", data.data(), data.size()), ENOENT);
    EXPECT_TRUE(S_ISDIR(LinkMode(dir / "sub")));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
}

// ---- Several files, all or nothing -------------------------------------------------------------

// A device that refuses every write for want of room: /dev/full, or as root
// a node of its own (so that a fault cannot replace the system's).
std::string FullDevice(const TempDir& dir)
{
    if (geteuid() != 0)
        return "/dev/full";
    const std::string device = dir / "full-device";
    return mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? device : std::string();
}

TEST(FileSetWriter, PutsEveryFileInPlaceOnlyAtCommit)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    Put(dir / "old.png", "old image");
    ASSERT_EQ(chmod((dir / "old.png").c_str(), 0640), 0);
    Put(dir / "target.csv", "old list");
    ASSERT_EQ(symlink("target.csv", (dir / "link.csv").c_str()), 0);
    const Bytes image = B("new image"), list = B("new list"), extra = B("new file");
    {
        FileSetWriter files;
        ASSERT_EQ(files.Add(dir / "old.png", image.data(), image.size()), 0);
        ASSERT_EQ(files.Add(dir / "link.csv", list.data(), list.size()), 0);
        ASSERT_EQ(files.Add(dir / "new.svg", extra.data(), extra.size()), 0);
        // Prepared, nothing replaced yet.
        EXPECT_EQ(Get(dir / "old.png"), B("old image"));
        EXPECT_EQ(Get(dir / "target.csv"), B("old list"));
        EXPECT_EQ(access((dir / "new.svg").c_str(), F_OK), -1);
        const FileSetWriter::Failure failure = files.Commit();
        EXPECT_FALSE(failure) << failure.path << ": " << failure.error;
    }
    EXPECT_EQ(Get(dir / "old.png"), image);
    EXPECT_EQ(LinkMode(dir / "old.png") & 0777, 0640u);
    EXPECT_EQ(Get(dir / "target.csv"), list);
    EXPECT_TRUE(S_ISLNK(LinkMode(dir / "link.csv")));
    EXPECT_EQ(Get(dir / "new.svg"), extra);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.csv", "new.svg", "old.png", "target.csv"}));
}

// A file that cannot be prepared, or a device that cannot take its bytes:
// every regular file stays as it was and no prepared copy is left behind.
TEST(FileSetWriter, AFailureAnywhereLeavesEveryFileAsItWas)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string full = FullDevice(dir);
    ASSERT_FALSE(full.empty());
    Put(dir / "kept.png", "old image");
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    const std::vector<std::string> before = dir.Entries();
    const Bytes data = B("new bytes");

    struct Case {
        const char* what;
        std::string second;  // the output added after kept.png
        int addError;        // what adding it gives
        int commitError;     // then what Commit gives
    };
    const Case cases[] = {
        {"a missing folder", dir / "no/such/boxes.csv", ENOENT, 0},
        {"a directory", dir / "sub", EISDIR, 0},
        {"a full device", full, 0, ENOSPC},
    };
    for (const Case& c : cases) {
        {
            FileSetWriter files;
            ASSERT_EQ(files.Add(dir / "kept.png", data.data(), data.size()), 0) << c.what;
            EXPECT_EQ(files.Add(c.second, data.data(), data.size()), c.addError) << c.what;
            if (c.addError == 0) {
                const FileSetWriter::Failure failure = files.Commit();
                EXPECT_EQ(failure.error, c.commitError) << c.what;
                EXPECT_EQ(failure.path, c.second) << c.what;
            }
        }
        EXPECT_EQ(Get(dir / "kept.png"), B("old image")) << c.what;
        EXPECT_EQ(dir.Entries(), before) << c.what;
    }
}

// ---- New files under a free name ----------------------------------------------------------

// Runs in `dir` as the current folder, and goes back afterwards.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : previous_(getcwd(nullptr, 0)) { ok_ = chdir(dir.c_str()) == 0; }
    ~InFolder()
    {
        if (previous_)
            (void)chdir(previous_);
        std::free(previous_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool ok() const { return ok_; }

private:
    char* previous_;
    bool ok_ = false;
};

std::string Numbered(int n) { return "pic-" + std::to_string(n) + ".bmp"; }

TEST(UnplacedFile, TakesTheFirstFreeNameAndNeverReplacesOne)
{
    TempDir dir;
    InFolder in(dir.path);
    ASSERT_TRUE(in.ok());
    Put(dir / "pic-1.bmp", "old");
    Put(dir / "pic-3.bmp", "older");

    // New files get the permissions the umask leaves, not a private 0600.
    const mode_t mask = umask(022);
    std::string second;
    for (const char* text : {"first", "second"}) {
        UnplacedFile file;
        ASSERT_EQ(file.Error(), 0);
        Put(file.Name(), text);
        const UnplacedFile::Placed placed = file.Place(Numbered, 1, 9);
        ASSERT_EQ(placed.error, 0);
        second = placed.name;
    }
    umask(mask);
    EXPECT_EQ(second, "pic-4.bmp");
    EXPECT_EQ(Get(dir / "pic-1.bmp"), B("old"));
    EXPECT_EQ(Get(dir / "pic-2.bmp"), B("first"));
    EXPECT_EQ(Get(dir / "pic-3.bmp"), B("older"));
    EXPECT_EQ(Get(dir / "pic-4.bmp"), B("second"));
    EXPECT_EQ(LinkMode(dir / "pic-2.bmp") & 0777, 0644u);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"pic-1.bmp", "pic-2.bmp", "pic-3.bmp", "pic-4.bmp"}));
}

TEST(UnplacedFile, WhenEveryNameIsTakenOrItIsNeverPlacedNothingIsLeft)
{
    TempDir dir;
    InFolder in(dir.path);
    ASSERT_TRUE(in.ok());
    Put(dir / "pic-1.bmp", "old");
    Put(dir / "pic-2.bmp", "older");
    {
        UnplacedFile file;
        ASSERT_EQ(file.Error(), 0);
        const UnplacedFile::Placed placed = file.Place(Numbered, 1, 2);
        EXPECT_EQ(placed.error, EEXIST);
    }
    {
        UnplacedFile file;
        ASSERT_EQ(file.Error(), 0);
        Put(file.Name(), "never placed");
    }
    EXPECT_EQ(Get(dir / "pic-1.bmp"), B("old"));
    EXPECT_EQ(Get(dir / "pic-2.bmp"), B("older"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"pic-1.bmp", "pic-2.bmp"}));
}

}  // namespace
