// Whole-file reading and writing: regular files only for reading, opened
// without blocking; writing beside and renaming for regular files, directly
// for devices, FIFOs and terminals. See Files.h.
#include "Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pthread.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes asked of the system per read.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;
// Names tried for the temporary file before giving up.
constexpr int kTempNameAttempts = 100;
// A new file gets these permissions, less the umask.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void Reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now; returns 0 or an errno value (a late write error shows here).
    int Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Creates a new file under a fresh name in the folder of `target`, with the
// permissions that a new file gets (the umask applies), and opens it for
// writing into `file`. Returns 0 or an errno value.
int CreateNewFile(const std::string& target, std::string& path, Descriptor& file)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    int err = 0;
    for (int i = 0; i < kTempNameAttempts; ++i) {
        std::string name = dir + ".save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            file.Reset(fd);
            path = std::move(name);
            return 0;
        }
        err = errno;
        if (err != EEXIST)
            return err;
    }
    return err;
}

// Renames `from` to `to` unless `to` exists (EEXIST). Returns 0 or an errno
// value.
int RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename that way: a second link, which fails
    // the same way when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// A new file beside the target; removed unless released after the rename.
class TempFile {
public:
    TempFile() = default;
    ~TempFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates a new file in the folder of `target`. Returns 0 or an errno
    // value.
    int Create(const std::string& target) { return CreateNewFile(target, path_, file_); }

    Descriptor& file() { return file_; }
    const std::string& path() const { return path_; }
    // The file has been renamed: nothing to remove any more.
    void Release() { path_.clear(); }

private:
    Descriptor file_;
    std::string path_;
};

// Holds SIGPIPE blocked in this thread, so that writing to a FIFO whose
// reader has gone fails with EPIPE instead of ending the process. A SIGPIPE
// raised meanwhile is taken off the queue before the mask is restored.
class SigpipeBlocked {
public:
    SigpipeBlocked()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~SigpipeBlocked()
    {
        const int savedErrno = errno;
        if (!wasPending_) {
            const timespec noWait{};
            while (sigtimedwait(&pipe_, nullptr, &noWait) < 0 && errno == EINTR) {}
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
        errno = savedErrno;
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t pipe_{};
    sigset_t saved_{};
    bool wasPending_ = false;
};

int WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// A device, a FIFO or a terminal: written in place, never replaced.
int WriteDirectly(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return errno;
    SigpipeBlocked noSignal;
    if (int err = WriteAll(file.get(), data, size))
        return err;
    return file.Close();
}

// Where the bytes for a path go: a regular file (or a new one) is written
// beside its target and renamed over it; anything else but a directory is
// written directly.
struct Destination {
    bool direct = false;
    std::string target;  // through a symbolic link, the file it names
    bool keepMode = false;
    mode_t mode = 0;  // the existing file's mode, kept on the new one
};

// Says where the bytes for `path` go. Returns 0, EISDIR for a directory or
// ENOENT for an empty name.
int Classify(const std::string& path, Destination& where)
{
    if (path.empty())
        return ENOENT;
    where = Destination{};
    where.target = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing there (or nothing reachable): a new file, whose creation
        // reports what is wrong with the path.
        return 0;
    }
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode)) {
        where.direct = true;
        return 0;
    }
    where.keepMode = true;
    where.mode = st.st_mode;
    // A regular file. Through a symbolic link, the file it names is replaced
    // and the link stays.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            where.target = real;
            std::free(real);
        }
    }
    return 0;
}

// Writes the whole file beside `where.target` into `tmp`, flushed to the disk
// and closed, ready to be renamed over the target. Returns 0 or an errno value.
int WriteBeside(const Destination& where, const std::uint8_t* data, std::size_t size, TempFile& tmp)
{
    if (int err = tmp.Create(where.target))
        return err;
    if (where.keepMode)
        (void)::fchmod(tmp.file().get(), where.mode & kPermissionBits);
    if (int err = WriteAll(tmp.file().get(), data, size))
        return err;
    if (::fsync(tmp.file().get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return tmp.file().Close();
}

// Renames the finished file over its target. Returns 0 or an errno value.
int PutInPlace(TempFile& tmp, const std::string& target)
{
    if (::rename(tmp.path().c_str(), target.c_str()) != 0)
        return errno;
    tmp.Release();
    return 0;
}

int Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    Destination where;
    if (int err = Classify(path, where))
        return err;
    if (where.direct)
        return WriteDirectly(path, data, size);
    TempFile tmp;
    if (int err = WriteBeside(where, data, size, tmp))
        return err;
    return PutInPlace(tmp, where.target);
}

}  // namespace

std::string FileReadResult::Reason() const
{
    switch (error) {
    case FileReadError::None:
        return {};
    case FileReadError::System:
        return std::strerror(systemError);
    case FileReadError::NotRegular:
        return "Not a regular file";
    case FileReadError::TooLarge:
        return "The file is too large";
    }
    return {};
}

FileReadResult ReadRegularFile(const std::string& path, std::uint64_t maxBytes,
                               std::vector<std::uint8_t>& bytes) noexcept
{
    const auto systemFailure = [](int err) { return FileReadResult{FileReadError::System, err}; };
    // O_NONBLOCK: opening a FIFO that has no writer, or a device that waits
    // for something, returns at once; fstat then refuses it.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return systemFailure(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return systemFailure(errno);
    if (S_ISDIR(st.st_mode))
        return systemFailure(EISDIR);
    if (!S_ISREG(st.st_mode))
        return FileReadResult{FileReadError::NotRegular, 0};
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return FileReadResult{FileReadError::TooLarge, 0};
    // Reads of a regular file never block; ordinary blocking reads from here.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        (void)::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    try {
        std::vector<std::uint8_t> data;
        data.reserve(static_cast<std::size_t>(st.st_size));
        // Read to the end, not to st_size: a file that grows meanwhile, or
        // reports no size (as some system files do), is read as it is, within
        // the limit.
        for (;;) {
            const std::size_t used = data.size();
            const std::size_t room =
                static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk - 1, maxBytes - used) + 1);
            data.resize(used + room);
            const ssize_t n = ::read(file.get(), data.data() + used, room);
            if (n < 0) {
                const int err = errno;
                data.resize(used);
                if (err == EINTR)
                    continue;
                return systemFailure(err);
            }
            data.resize(used + static_cast<std::size_t>(n));
            if (n == 0)
                break;
            if (data.size() > maxBytes)
                return FileReadResult{FileReadError::TooLarge, 0};
        }
        bytes.swap(data);
    } catch (const std::bad_alloc&) {
        return systemFailure(ENOMEM);
    }
    return {};
}

UnplacedFile::UnplacedFile() noexcept
{
    try {
        Descriptor file;
        error_ = CreateNewFile("./", name_, file);
        if (!error_)
            error_ = file.Close();
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
    }
}

UnplacedFile::~UnplacedFile()
{
    if (!name_.empty())
        ::unlink(name_.c_str());
}

UnplacedFile::Placed UnplacedFile::Place(const std::function<std::string(int)>& nameFor, int first, int last) noexcept
{
    Placed placed;
    placed.error = error_ ? error_ : EEXIST;
    if (error_)
        return placed;
    try {
        for (int n = first; n <= last; ++n) {
            placed.name = nameFor(n);
            placed.error = RenameWithoutReplacing(name_, placed.name);
            if (placed.error == 0)
                name_.clear();
            if (placed.error != EEXIST)
                break;
        }
    } catch (const std::bad_alloc&) {
        placed.error = ENOMEM;
    }
    return placed;
}

int WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) noexcept
{
    try {
        return Write(path, data, size);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

struct FileSetWriter::Entry {
    std::string path;
    Destination where;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    TempFile ready;  // the finished file beside its target (regular files)
};

FileSetWriter::FileSetWriter() noexcept = default;
FileSetWriter::~FileSetWriter() = default;

int FileSetWriter::Add(const std::string& path, const std::uint8_t* data, std::size_t size) noexcept
{
    try {
        auto entry = std::make_unique<Entry>();
        entry->path = path;
        entry->data = data;
        entry->size = size;
        if (int err = Classify(path, entry->where))
            return err;
        if (!entry->where.direct) {
            if (int err = WriteBeside(entry->where, data, size, entry->ready))
                return err;
        }
        entries_.push_back(std::move(entry));
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

FileSetWriter::Failure FileSetWriter::Commit() noexcept
{
    try {
        // Every direct write first: they are the ones that can still fail for
        // want of room or a reader, and until the renames no file has changed.
        for (const auto& entry : entries_) {
            if (!entry->where.direct)
                continue;
            if (int err = WriteDirectly(entry->path, entry->data, entry->size))
                return Failure{entry->path, err};
        }
        for (const auto& entry : entries_) {
            if (entry->where.direct)
                continue;
            if (int err = PutInPlace(entry->ready, entry->where.target))
                return Failure{entry->path, err};
        }
        entries_.clear();
        return {};
    } catch (const std::bad_alloc&) {
        return Failure{{}, ENOMEM};
    }
}
