#pragma once

#include <string>
#include <string_view>

struct stat;

// A file written whole or not at all: the bytes go to a temporary file in the
// same folder, which replaces the file at the path only once every byte is on
// disk. Until then an existing file at the path stays as it was; a failure or
// an abandoned write leaves nothing behind.
class ReplacingFile {
public:
    // Opens the temporary file; mode is the new file's permission bits before
    // the umask is applied.
    explicit ReplacingFile(std::string path, unsigned mode = 0666);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Gives the new file the owner (where that is allowed: root) and the mode
    // of the file it replaces.
    bool take_owner_and_mode_of(const struct stat& replaced);

    // False once anything has failed.
    bool ok() const { return fd_ >= 0 && !failed_; }
    // Whether the folder refused the temporary file (no right to add a file
    // to it, a read-only file system): the file at the path may still be
    // writable in place.
    bool folder_refused() const { return folder_refused_; }
    bool write(std::string_view bytes);
    // The temporary file, for a writer that can only open a file by its name
    // (a library): what it writes there is what commit flushes and puts in
    // place.
    const std::string& temp_path() const { return temp_path_; }
    // Flushes to disk and puts the file in place (its folder flushed too, so
    // the rename survives a crash); false when the file could
    // not be completed, in which case the temporary file is gone too.
    bool commit();

private:
    void discard();
    // Tells the failure log which file could not be written and why.
    void report_not_written() const;

    std::string path_;
    std::string temp_path_;
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;  // errno of the first failure
    bool folder_refused_ = false;
};

// The file at path replaced by bytes through a ReplacingFile.
bool replace_file_contents(const std::string& path, std::string_view bytes, unsigned mode = 0666);
