#include "platform/io/storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string g_appName = "app";
std::string g_override;
std::string g_dataDir;
std::string g_failedDir;  // the directory whose creation failure was logged last
Storage::WriteHook g_writeHook = nullptr;

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is skipped, since it would tie the location to the directory the process was
  // started in.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + g_appName;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/" + g_appName;
  // No home at all (a bare service account): the working directory is the only sane place.
  return "./" + g_appName;
}

std::string Errno(int err) { return std::strerror(err); }

std::string ParentDir(const std::string& path) {
  fs::path p(path);
  fs::path parent = p.parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what was taken; a call
    // interrupted by a signal before it wrote anything is repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// 0, or the errno of the failure. Never replaces an existing `to`.
int RenameNoReplaceErrno(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // The system checks for the target and renames in one step, so no file can slip in between.
  // EINVAL and ENOSYS mean that the flag or the call is not supported and lead to the fallback
  // below; any other error is final.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
#endif
  // A file system (or a C library, as in the browser) without no-replace renames: check, then
  // rename.
  if (Storage::FileExists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

bool Storage::SetAppName(std::string_view name) {
  // The name becomes one path component: nothing in it may lead elsewhere.
  bool ok = !name.empty() && name != "." && name != "..";
  for (char ch : name)
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ok = false;
  if (!ok) {
    Log::Error("refused the application name '" + std::string(name) +
               "': it must be one non-empty file name without '/', '\\' or control characters");
    return false;
  }
  g_appName = std::string(name);
  // The name can change the directory, so a failure to create it should be logged again.
  g_failedDir.clear();
  return true;
}

const std::string& Storage::AppName() { return g_appName; }

const std::string& Storage::DataDir() {
  // The returned reference is to this one string, which the next call rewrites; copy it to keep
  // the value.
  g_dataDir = g_override.empty() ? DefaultDataDir() : g_override;
  while (g_dataDir.size() > 1 && g_dataDir.back() == '/') g_dataDir.pop_back();
  std::error_code ec;
  if (!fs::is_directory(g_dataDir, ec)) {
    fs::create_directories(g_dataDir, ec);
    if (ec && g_failedDir != g_dataDir) {
      g_failedDir = g_dataDir;
      Log::Error("cannot create the data directory " + g_dataDir + ": " + ec.message());
    }
  }
  return g_dataDir;
}

void Storage::SetDataDir(std::string path) {
  g_override = std::move(path);
  g_failedDir.clear();
}

std::string Storage::DataPath(std::string_view name) {
  std::string p = DataDir();
  p += '/';
  p += name;
  return p;
}

bool Storage::FileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a dangling link counts as missing, as does a path that cannot
  // be examined for some other reason.
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> Storage::ReadFile(const std::string& path, size_t limit,
                                             ReadStatus* status) {
  ReadStatus dummy;
  ReadStatus& result = status ? *status : dummy;
  // Early returns below report Failed unless they set a more exact status first.
  result = ReadStatus::Failed;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the check for a
  // regular file then turns it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      result = ReadStatus::Missing;
    else
      Log::Error("cannot open " + path + ": " + Errno(errno));
    return std::nullopt;
  }
  struct stat st;
  // Examines the open descriptor rather than the path, so the check applies to the very file that
  // is read.
  if (::fstat(fd, &st) != 0) {
    Log::Error("cannot read " + path + ": " + Errno(errno));
    ::close(fd);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    result = ReadStatus::NotRegularFile;
    Log::Error("cannot read " + path + ": not a regular file");
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  const size_t expect = static_cast<size_t>(st.st_size);
  // The reported size only guides the reservation. Reading goes on to the end of the file or the
  // limit, so a file that has grown since is still read.
  out.reserve(expect < limit ? expect : limit);
  char buf[8192];
  while (out.size() < limit) {
    size_t want = sizeof buf;
    // Trims the last chunk to the limit: with a limit of 10000, full reads ask for 8192 and then
    // 1808 bytes.
    if (limit - out.size() < want) want = limit - out.size();
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      Log::Error("cannot read " + path + ": " + Errno(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  result = ReadStatus::Ok;
  return out;
}

bool Storage::WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
  static std::atomic<unsigned> counter{0};
  if (path.empty() || path.back() == '/') {
    error = "cannot write '" + path + "': not a file path";
    return false;
  }
  const std::string dir = ParentDir(path);
  if (!CreateDirectories(dir)) {
    error = "cannot write " + path + ": cannot create " + dir;
    return false;
  }
  // The process id and a counter keep writers apart, as in "settings.txt.tmp-4242-0". The file
  // sits beside the target because rename cannot cross file systems. RemoveStaleTemporaries()
  // parses this pattern, so the two must change together.
  const std::string tmp =
      path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": cannot create " + tmp + ": " + Errno(errno);
    return false;
  }
  // Takes errno as an argument, so its value is fixed before close and unlink can overwrite it.
  auto fail = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    error = "cannot write " + path + ": " + what + ": " + Errno(err);
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail("write", errno);
  // The data must reach the disk before the rename; otherwise a power loss could leave the final
  // name on an incomplete file.
  if (::fsync(fd) != 0) return fail("fsync", errno);
  int closed = ::close(fd);
  // The descriptor is spent even when close reports an error, so fail() must not close it again.
  fd = -1;
  if (closed != 0) return fail("close", errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename", errno);
  // Make the rename itself durable; a failure here loses nothing already written.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  if (g_writeHook) g_writeHook(path);
  return true;
}

bool Storage::WriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string error;
  if (WriteFileAtomic(path, bytes, error)) return true;
  Log::Error(error);
  return false;
}

void Storage::SetWriteHook(WriteHook hook) { g_writeHook = hook; }

bool Storage::RenameNoReplace(const std::string& from, const std::string& to) {
  int err = RenameNoReplaceErrno(from, to);
  if (err == 0) return true;
  Log::Error("cannot move " + from + " to " + to + ": " + Errno(err));
  return false;
}

std::string Storage::MoveAside(const std::string& path) {
  constexpr int kMaxTries = 10000;
  int err = 0;
  for (int n = 1; n <= kMaxTries; ++n) {
    std::string to = path + ".bad-" + std::to_string(n);
    err = RenameNoReplaceErrno(path, to);
    if (err == 0) return to;
    // Only a taken name moves on to the next number: with ".bad-1" and ".bad-2" present, the
    // result ends in ".bad-3". Any other error would recur, so the search stops.
    if (err != EEXIST && err != ENOTEMPTY) break;
  }
  Log::Error("cannot move " + path + " aside: " + Errno(err));
  return {};
}

bool Storage::CreateDirectories(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  fs::create_directories(path, ec);
  // Success is judged by the directory being there, not by the error code, so one created
  // meanwhile by another process counts.
  return fs::is_directory(path, ec);
}

bool Storage::CheckOutputPath(const std::string& path, std::string& error) {
  if (path.empty() || path.back() == '/') {
    error = "cannot write '" + path + "': not a file path";
    return false;
  }
  const std::string dir = ParentDir(path);
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": the folder " + dir + " does not exist";
    return false;
  }
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // a new file
    error = "cannot write " + path + ": " + Errno(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISFIFO(st.st_mode)                         ? "a FIFO"
                       : S_ISDIR(st.st_mode)                        ? "a directory"
                       : S_ISLNK(st.st_mode)                        ? "a symbolic link"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a regular file";
    error = "refused to write " + path + ": it is " + what + ", not a regular file";
    return false;
  }
  return true;
}

std::FILE* Storage::OpenOutputFile(const std::string& path, std::string& error) {
  if (!CheckOutputPath(path, error)) return nullptr;
  // Non-blocking and without truncating until the file is known to be a regular one: a FIFO put
  // there since the check is never waited on, and a device is never touched.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": " + Errno(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "refused to write " + path + ": not a regular file";
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    error = "cannot write " + path + ": " + Errno(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) {
    error = "cannot write " + path + ": " + Errno(errno);
    ::close(fd);
  }
  return f;
}

int Storage::RemoveStaleTemporaries(const std::string& path) {
  const fs::path target(path);
  const std::string prefix = target.filename().string() + ".tmp-";
  std::error_code ec;
  fs::directory_iterator it(ParentDir(path), ec);
  if (ec) return 0;
  int removed = 0;
  // Stepped with an error code: a range-for's increment throws when the directory cannot be read
  // further, and nothing here throws.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& e = *it;
    const std::string name = e.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The rest must be exactly "<pid>-<n>", both decimal.
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    auto digits = [](std::string_view s) {
      // Ten digits are enough for a 32-bit pid and keep std::stoll below from overflowing, which
      // would throw.
      return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == s.npos;
    };
    if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash)) ||
        !digits(std::string_view(rest).substr(dash + 1)))
      continue;
    const long long pid = std::stoll(rest.substr(0, dash));
    // Pid 0 would make kill address the whole process group. This process's own files are skipped
    // because a write may still be using them.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid()) continue;
    // Signal 0 delivers nothing and only tests for the process. A refusal for lack of permission
    // still means that it exists, so ESRCH alone counts as gone.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or unsure
    struct stat st;
    // lstat does not follow links, so a symbolic link with a matching name is left alone.
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(e.path().c_str()) == 0) {
      ++removed;
      Log::Info("removed " + e.path().string() + ", left by an interrupted save");
    }
  }
  return removed;
}

namespace {

Storage::FlockFunction g_flock = &::flock;

// flock, retried while a signal interrupts it.
int FlockRetrying(int fd, int op) {
  int r;
  do r = g_flock(fd, op);
  while (r != 0 && errno == EINTR);
  return r;
}

// The lock file this process made (when flock could not be had), removed when the process ends
// normally; one killed leaves it behind, and the next opener finds its process gone.
struct LockFile {
  std::string path;
  ~LockFile() { Release(); }
  void Release() {
    if (!path.empty()) ::unlink(path.c_str());
    path.clear();
  }
};
LockFile g_lockFile;

// The process id a lock file holds, or 0 when it holds none (cut short, or not one of ours).
pid_t ReadLockPid(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  char buf[32] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  long long pid = 0;
  for (ssize_t i = 0; i < n; ++i) {
    if (buf[i] == '\n' && i > 0) break;
    if (buf[i] < '0' || buf[i] > '9' || i >= 10) return 0;
    pid = pid * 10 + (buf[i] - '0');
  }
  return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// The fallback where flock does not work (NFS without a lock daemon, some FUSE file systems): a
// file created exclusively, holding the owner's process id.
Storage::LockResult LockWithFile(const std::string& dir, std::string& error) {
  const std::string path = dir + "/" + Storage::kLockFileName;
  if (g_lockFile.path == path && ReadLockPid(path) == ::getpid()) return Storage::LockResult::Taken;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      const std::string pid = std::to_string(::getpid()) + "\n";
      const bool written = WriteAll(fd, pid) && ::fsync(fd) == 0;
      const int err = errno;
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        error = "cannot write the lock file " + path + ": " + Errno(err);
        return Storage::LockResult::Failed;
      }
      if (g_lockFile.path != path) g_lockFile.Release();  // one data directory at a time
      g_lockFile.path = path;
      return Storage::LockResult::Taken;
    }
    if (errno != EEXIST) {
      error = "cannot create the lock file " + path + ": " + Errno(errno);
      return Storage::LockResult::Failed;
    }
    const pid_t owner = ReadLockPid(path);
    if (owner == ::getpid()) return Storage::LockResult::Taken;
    // A live owner (or one this process may not signal) holds it; a file without a process id
    // is one whose writer died between creating and writing it.
    if (owner > 0 && (::kill(owner, 0) == 0 || errno != ESRCH)) return Storage::LockResult::Held;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      error = "cannot remove the stale lock file " + path + ": " + Errno(errno);
      return Storage::LockResult::Failed;
    }
    Log::Info("removed " + path + ", left by a game that is gone");
  }
  error = "cannot take the lock file " + path + ": another game keeps making it";
  return Storage::LockResult::Failed;
}

}  // namespace

void Storage::SetFlockForTest(FlockFunction fn) { g_flock = fn ? fn : &::flock; }

Storage::LockResult Storage::LockDirectory(const std::string& dir) {
  std::string error;
  const LockResult r = LockDirectory(dir, error);
  if (r == LockResult::Failed) Log::Error(error);
  return r;
}

Storage::LockResult Storage::LockDirectory(const std::string& dir, std::string& error) {
  static int heldFd = -1;
  static std::string heldDir;
  if (heldFd >= 0 && heldDir == dir) {
    // Still the same directory (not one made anew under the same name)?
    struct stat held, now;
    if (::fstat(heldFd, &held) == 0 && ::stat(dir.c_str(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino)
      return LockResult::Taken;
  }
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot lock " + dir + ": " + Errno(errno);
    return LockResult::Failed;
  }
  if (FlockRetrying(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return LockResult::Held;
    // flock does not work here: a lock file instead.
    std::string fileError;
    const LockResult r = LockWithFile(dir, fileError);
    if (r == LockResult::Failed)
      error = "cannot lock " + dir + ": flock: " + Errno(err) + "; " + fileError;
    return r;
  }
  if (heldFd >= 0) ::close(heldFd);  // one data directory at a time
  g_lockFile.Release();
  heldFd = fd;
  heldDir = dir;
  return LockResult::Taken;
}

}  // namespace eng
