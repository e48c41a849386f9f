// Files as DOS saw them: "\" or "/" separate, names match without regard to
// case when the exact case is not there, text files end lines in CR LF, LF
// or CR with an optional final ^Z, and saved files are replaced atomically.
#pragma once
#include <functional>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The path with "\" turned into "/" and each component that does not exist
// with its exact case replaced by the first directory entry equal to it
// ignoring ASCII case. Components that are not found are kept as written,
// so a new file gets its name as given.
std::string ResolvePath(std::string_view path);

// Whole file, or nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Splits text-file contents into lines: CR LF, LF or a lone CR end a line;
// a ^Z as the very last byte is ignored (elsewhere it is a character); a file ending with a line
// end gives no extra empty line. `crlf`, when given, reports whether the
// first line end was CR LF.
std::vector<std::string> SplitTextLines(std::string_view data, bool* crlf = nullptr);
// The same lines as views into `data` (which must outlive them).
std::vector<std::string_view> SplitTextLineViews(std::string_view data, bool* crlf = nullptr);

// At most `size` bytes from the start of a file (fewer when it is shorter).
// A file that cannot be opened or read is a RunError with the DOS number.
std::string ReadFileStart(const std::string& path, size_t size);

// Writes a file through a temporary file in the same directory, flushed and
// renamed over the old one, whose mode, owner and group it keeps. An existing
// file the user may not write is refused. When the old file cannot be
// replaced that way (the directory refuses a temporary file, its owner or
// group cannot be given to a new file, or it has other hard links) but may
// be written, it is written in place (WriteFileInPlace). On failure an errno-style error number
// is returned (after a failed rename the old file is untouched); 0 on success.
int WriteFileAtomic(const std::string& path, std::string_view contents);

// Removes the temporary files (".qm-" and six letters or digits) that a save
// killed halfway left in the directory: regular files of this user, with no
// other link, last written before this process started. WriteFileAtomic
// does this before each save.
void RemoveLeftTemporaries(const std::string& directory);

// The calls the in-place write makes that a test may make fail: taking the
// blocks past the old end (an errno value or 0), and writing at an offset.
struct InPlaceFileOps {
    std::function<int(int fd, long long offset, long long length)> reserve;
    std::function<long(int fd, const void* bytes, size_t size, long long offset)> write;
};

// Writes the file over its old bytes, keeping its inode, owner, group, mode
// and links. The blocks a longer text needs are taken first and a private
// copy of the old contents is kept (beside the file, else in the temporary
// directory) until the new text is synced; after any failure the old text
// and its times are put back, so the file holds the old or the new text
// whole. Should the process die halfway, the copy (NAME.qm-old-XXXXXX) stays.
// Returns 0 or an errno value.
int WriteFileInPlace(const std::string& path, std::string_view contents, const InPlaceFileOps* ops = nullptr);
// The name a write of `path` lands on: symbolic links followed to the file
// they name, a dangling one included (so that saving creates the link's
// target and the link stays). A name that is no link comes back as it is.
std::string WriteTarget(const std::string& path);

// Whether a name names something that is not a regular file (a directory,
// FIFO, device or socket), links followed; `kind` gets a word for it.
bool IsSpecialFile(const std::string& path, std::string* kind = nullptr);

// Files that steer the program (macros, the template, cookie and list
// files) are read only when they are the user's own: a regular file owned by
// the user or by root that neither its group nor others may write, reached
// through no link of anyone else's. Opens such a file for reading: the
// descriptor, or -1 with errno set; `refused` (when given) tells a file that
// is there but not the user's own.
int OpenOwnFile(const std::string& path, bool* refused = nullptr);
// The whole of such a file, or nothing (see `refused`).
std::optional<std::string> ReadOwnFile(const std::string& path, bool* refused = nullptr);
// Whether the file's directory is the current directory, where someone else
// may have left it.
bool InCurrentDirectory(const std::string& path);

// Side files (scratch copies, the ring and flags files, macros, autosave and
// rescue copies) are 0600, or the message file's own mode where that is
// stricter; the owner keeps reading and writing what the program wrote.
mode_t SideFileMode(const std::string& messagePath);
// Creates a side file for writing: exclusively, never through a link; the
// descriptor, or -1 with errno (EEXIST when the name is taken).
int OpenSideFile(const std::string& path, mode_t mode);
// Writes a side file. A missing name is created as OpenSideFile does; a
// regular file of the user's own by that name with no other link is
// replaced; anything else there (a link, a file of someone else's, a
// directory) is left alone and EEXIST returned. 0 on success, else an errno.
int CreateSideFile(const std::string& path, std::string_view contents, mode_t mode);
// "NAME.EXT" for n 0, else "NAME-n.EXT".
std::string NumberedName(const std::string& name, int n);
// CreateSideFile under the first of `name`, NAME-1.EXT, NAME-2.EXT ... it may
// write; `written` gets the name. 0 on success, else an errno.
int CreateSideFileFree(const std::string& name, std::string_view contents, mode_t mode, std::string& written);

// What tells whether a file changed: identity, size and modification time.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
    bool SameFile(const FileStamp& o) const { return exists && o.exists && device == o.device && inode == o.inode; }
};
FileStamp StampOf(const std::string& path);

// Size of a file in bytes, or -1 when it is missing or not a regular file.
long long FileSize(const std::string& path);

// Directory of the running executable, ending in "/".
std::string ExecutableDirectory();

}  // namespace qm
