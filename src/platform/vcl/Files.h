// Reading and writing whole files, the one way the component layer does it.
//
// Reading takes regular files only, opened so that opening cannot block: a
// FIFO without a writer, a device, a socket or a directory is refused at
// once instead of hanging the caller or feeding it an endless stream.
//
// Writing protects what is already there: a regular file (or a new one) is
// written beside its target and renamed over it only when complete, so a
// failed save leaves the old file whole; a symbolic link to a regular file
// stays a link and the file it names is replaced. A device, a FIFO or a
// terminal is not a file to replace: it is opened and written directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Why a whole-file read failed.
enum class FileReadError {
    None,
    System,      // the system refused: `systemError` holds the errno value
    NotRegular,  // a FIFO, a device or a socket
    TooLarge,    // more bytes than the caller allows
};

struct FileReadResult {
    FileReadError error = FileReadError::None;
    int systemError = 0;

    explicit operator bool() const { return error == FileReadError::None; }
    // A short reason for a message ("No such file or directory", "Is a
    // directory", "Not a regular file", "The file is too large").
    std::string Reason() const;
};

// Reads the regular file at `path` whole into `bytes` (replaced), refusing it
// when it holds more than `maxBytes` bytes. A directory fails as System with
// EISDIR. Never throws: running out of memory is a System failure (ENOMEM).
FileReadResult ReadRegularFile(const std::string& path, std::uint64_t maxBytes,
                               std::vector<std::uint8_t>& bytes) noexcept;

// Writes `size` bytes to `path` by the rule above. Returns 0, or the errno
// value of what failed (EISDIR for a directory, ENOENT for an empty name);
// on failure an existing regular file is left as it was. Writing to a FIFO
// whose reader has gone gives EPIPE, without a signal.
int WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) noexcept;

// Writes several files all or nothing. Add writes each regular (or new)
// file whole beside its target at once, keeping the finished copy aside;
// Commit then writes the devices, FIFOs and terminals among them directly
// and, only when all of that worked, renames every finished copy over its
// target. A failure of Add leaves every target as it was; a failure of
// Commit's direct writes too (a device written before the one that failed
// keeps what it got: nothing can take bytes back from a device). Copies
// not put in place are removed when the writer goes.
class FileSetWriter {
public:
    FileSetWriter() noexcept;
    ~FileSetWriter();
    FileSetWriter(const FileSetWriter&) = delete;
    FileSetWriter& operator=(const FileSetWriter&) = delete;

    // Prepares `size` bytes for `path` (they must stay valid until Commit).
    // Returns 0, or the errno value of what failed, as WriteFileReplacing.
    int Add(const std::string& path, const std::uint8_t* data, std::size_t size) noexcept;

    struct Failure {
        std::string path;  // the path given to Add
        int error = 0;     // 0, or the errno value
        explicit operator bool() const { return error != 0; }
    };
    // Writes the direct files in the order added, then puts the others in
    // place; on success the writer is empty.
    Failure Commit() noexcept;

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// A new, empty file of the current folder under a temporary name, for a
// writer that takes a file name; then given the first free name of a
// numbered series, so that a save never replaces a file that exists. It has
// the permissions a new file gets (the umask applies). Removed when it goes
// out of scope without having been placed.
class UnplacedFile {
public:
    UnplacedFile() noexcept;
    ~UnplacedFile();
    UnplacedFile(const UnplacedFile&) = delete;
    UnplacedFile& operator=(const UnplacedFile&) = delete;

    // 0 when the file was made, else the errno value of the failure.
    int Error() const noexcept { return error_; }
    // Its temporary name while unplaced.
    const std::string& Name() const noexcept { return name_; }

    struct Placed {
        std::string name;  // the name it now has; on failure, the name tried last
        int error = 0;     // 0, or the errno value (EEXIST: every name is taken)
    };
    // Renames the file to the first of nameFor(first) ... nameFor(last) that
    // does not exist, never replacing one.
    Placed Place(const std::function<std::string(int)>& nameFor, int first, int last) noexcept;

private:
    std::string name_;
    int error_ = 0;
};
