#include "platform/wayland/portal/restore_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace korvel_portal {
namespace {

constexpr size_t kLongestToken = 1024;

std::string StateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // XDG base directories must be absolute; a relative one is ignored.
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/state";
}

std::string Folder() {
  const std::string state = StateHome();
  return state.empty() ? state : state + "/korvel-input";
}

// Makes `path` and the folders above it that are missing, each for the
// user alone.
bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos || !MakeFolder(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Portal tokens are printable ASCII (a UUID on GNOME).
bool LooksLikeToken(const std::string& token) {
  if (token.empty() || token.size() > kLongestToken) return false;
  for (char c : token) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string RestoreTokenPath() {
  const std::string folder = Folder();
  return folder.empty() ? folder : folder + "/restore-token";
}

std::string LoadRestoreToken() {
  const std::string path = RestoreTokenPath();
  if (path.empty()) return {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::string token;
  char buffer[256];
  ssize_t got;
  while (token.size() <= kLongestToken && (got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    token.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  // The token text alone, perhaps with a line end after it.
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  return LooksLikeToken(token) ? token : std::string();
}

bool SaveRestoreToken(const std::string& token) {
  const std::string folder = Folder();
  if (folder.empty() || !LooksLikeToken(token) || !MakeFolder(folder)) return false;
  // A folder made by someone else's umask, or an older one of ours.
  chmod(folder.c_str(), 0700);
  // Written beside it and moved over it, so a reader never sees half a
  // token and the file is never readable by others, even for a moment.
  const std::string path = RestoreTokenPath();
  const std::string fresh = path + ".new";
  unlink(fresh.c_str());
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, token) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(fresh.c_str(), path.c_str()) != 0) {
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

void DropRestoreToken() {
  const std::string path = RestoreTokenPath();
  if (!path.empty()) unlink(path.c_str());
}

}  // namespace korvel_portal
