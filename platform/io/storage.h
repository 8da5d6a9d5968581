// Storage: the persistent data directory and whole-file reads and atomic replacements in it.
//
// The data directory is $XDG_DATA_HOME/<app name>, or ~/.local/share/<app name> when
// XDG_DATA_HOME is unset or not absolute; the application names itself with SetAppName at start,
// and SetDataDir (the --data-dir flag) overrides the whole path. It is created on demand.
// Failures are reported by the return value and a Log::Error line naming the path; nothing here
// throws. Files are replaced atomically: a crash or a failed write leaves the previous file whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace eng::Storage {

// The application's name: the data directory's last part and the heading of the files written
// for it. Set once at start, before the first DataDir(). A name that is empty, "." or "..", or
// holds '/', '\\' or a control character is refused (false, an error logged, the name unchanged).
bool SetAppName(std::string_view name);
// "app" until SetAppName gives one.
const std::string& AppName();

// The data directory (no trailing slash), created if missing; an error is logged once per
// directory when it cannot be created, and the path is still returned.
const std::string& DataDir();
// Overrides the data directory; an empty path goes back to the platform default.
void SetDataDir(std::string path);
// DataDir() + "/" + name.
std::string DataPath(std::string_view name);

bool FileExists(const std::string& path);

// Why ReadFile gave nothing: the file is missing, is something other than a regular file (a
// directory, a FIFO), or could not be read (permissions, an I/O error: the file may be fine).
enum class ReadStatus { Ok, Missing, NotRegularFile, Failed };

// The file's bytes, or nullopt when it is missing or unreadable (the latter logged as an error);
// `status` (if given) tells which. At most `limit` bytes are read: a caller that expects a file of
// known size passes one more than that size and so tells an oversized file without reading all
// of it. A FIFO or device is never waited on.
std::optional<std::string> ReadFile(const std::string& path,
                                    size_t limit = std::numeric_limits<size_t>::max(),
                                    ReadStatus* status = nullptr);
// Creates or replaces `path` with exactly `bytes`: writes a temporary file beside it, flushes it
// to disk and renames it over the old one. On failure the old file is untouched, the temporary
// file is removed, an error is logged and false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);
// The same for callers that report failures themselves: `error` gets the message (naming the
// path, the step and the system's reason) and nothing is logged.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);
// Called with the path after every successful WriteFileAtomic (the browser build copies the data
// directory to its persistent store from here); null, the default, for none.
using WriteHook = void (*)(const std::string& path);
void SetWriteHook(WriteHook hook);
// Renames `from` to `to` unless `to` exists; false (and an error logged) otherwise.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Keeps a bad file beside itself: renames `path` to "<path>.bad-<n>" with the smallest n that is
// not taken and returns the new path, or an empty string (and an error logged) when it cannot.
std::string MoveAside(const std::string& path);
// Creates the directory and its parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);

// Whether `path` may be written as an output the user named (a flag's file): its folder must
// exist (none is created), and whatever is there already must be a regular file, not a FIFO, a
// device, a directory or a symbolic link. False with `error` naming the path and the problem.
bool CheckOutputPath(const std::string& path, std::string& error);
// Creates or truncates `path` for writing after the same check, without ever waiting on a FIFO;
// null with `error` set when it is refused or cannot be opened. The caller closes it.
std::FILE* OpenOutputFile(const std::string& path, std::string& error);

// Removes the temporary files that WriteFileAtomic left beside `path` in processes that are gone
// (killed mid-write): "<path>.tmp-<pid>-<n>" regular files whose pid is not a live process. Files
// of live processes and every other name are left alone. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

enum class LockResult { Taken, Held, Failed };
// Takes an advisory, exclusive lock (flock, retried when a signal interrupts it) on the directory
// `dir`, kept until the process ends or the lock moves to another directory. Where flock fails
// otherwise (ENOLCK on NFS), a lock file kLockFileName in `dir`, created exclusively and holding
// the owner's process id, stands in; one whose process is gone is stale and taken over. Taken:
// this process holds it (again); Held: another process holds it; Failed: neither way works
// (logged).
LockResult LockDirectory(const std::string& dir);
// The same for callers that report the failure themselves: `error` gets it, nothing is logged.
LockResult LockDirectory(const std::string& dir, std::string& error);
inline constexpr const char* kLockFileName = ".lock";
// Tests put a failing flock in place (null: the real one again).
using FlockFunction = int (*)(int fd, int operation);
void SetFlockForTest(FlockFunction fn);

}  // namespace eng::Storage
