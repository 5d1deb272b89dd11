/*
 * Runs code or commands as another user, or in namespaces of their own. AsUser and EnterOwnNetwork
 * make the system calls themselves, while the helpers that return a Command only wrap its
 * arguments in setpriv or unshare, so nothing happens until it is run. The mounts and the loopback
 * are set up by a shell inside the new namespace, which then becomes the command.
 */
#include "testkit/isolation.h"

#include <fcntl.h>
#include <grp.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace halvo::testkit {
namespace {

static_assert(sizeof(UserId) == sizeof(uid_t) && static_cast<uid_t>(-1) > 0, "a user id is 32 bits without sign");

constexpr int kUserNotTaken = 125;
constexpr int kBodyThrew = 126;

// The order matters: once the user id has changed, the process may no longer change its groups.
// Setting the real, effective and saved ids leaves no way back to root.
bool BecomeUser(UserId uid) {
  const gid_t gid = static_cast<gid_t>(uid);
  return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 && setresuid(uid, uid, uid) == 0;
}

/// Runs a shell script before the command, which it ends with `exec "$@"`.
Command Prefixed(std::vector<std::string> prefix, const std::string& script, const Command& command) {
  Command result = command;
  // The last "sh" becomes $0, so the command's own words start at $1 and "$@" passes them on
  // unsplit. Because of && the command does not run when the setup fails, and exec lets its
  // signals and exit code through without a shell in between.
  prefix.insert(prefix.end(), {"/bin/sh", "-c", script + " && exec \"$@\"", "sh"});
  result.arguments = std::move(prefix);
  result.arguments.insert(result.arguments.end(), command.arguments.begin(), command.arguments.end());
  return result;
}

// Makes one shell word of any text: it's becomes 'it'\''s', which closes the quotes, adds an
// escaped quote and opens them again.
std::string Quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

}  // namespace

std::optional<std::string> WhyNoIsolation() {
  if (geteuid() != 0) return "needs root, to act as another user and to mount a file system of its own";
  return std::nullopt;
}

int AsUser(UserId uid, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    if (!BecomeUser(uid)) _exit(kUserNotTaken);
    int result = kBodyThrew;
    try {
      result = body();
    } catch (...) {
    }
    _exit(result);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal is reported as a shell does: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void GiveTo(const std::string& path, UserId uid) {
  if (fchownat(AT_FDCWD, path.c_str(), uid, static_cast<gid_t>(uid), AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("chown " + path + ": " + std::strerror(errno));
  }
}

Command AsUserCommand(UserId uid, Command command) {
  const std::string id = std::to_string(uid);
  std::vector<std::string> arguments = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  command.arguments = std::move(arguments);
  return command;
}

Command WithSmallDisk(Command command, const std::string& directory, std::size_t bytes, UserId owner) {
  const std::string options =
      "size=" + std::to_string(bytes) + ",mode=0755,uid=" + std::to_string(owner) + ",gid=" + std::to_string(owner);
  // Private propagation keeps the mount from spreading to the machine's own namespace.
  return Prefixed({"unshare", "--mount", "--propagation", "private"},
                  "mount -t tmpfs -o " + options + " tmpfs " + Quoted(directory), command);
}

Command WithReadOnlyFolder(Command command, const std::string& directory) {
  // The folder is bound onto itself to get a mount that can be read-only; permission bits alone
  // would not stop root.
  return Prefixed({"unshare", "--mount", "--propagation", "private"},
                  "mount --bind -o ro " + Quoted(directory) + ' ' + Quoted(directory), command);
}

Command InOwnNetwork(Command command) { return Prefixed({"unshare", "--net"}, "ip link set lo up", command); }

void EnterOwnNetwork() {
  if (unshare(CLONE_NEWNET) != 0) throw std::runtime_error(std::string("unshare: ") + std::strerror(errno));
  const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request = {};
  std::strcpy(request.ifr_name, "lo");
  // The present flags are read first, so that IFF_UP is added to them rather than replacing them.
  const bool up = control >= 0 && ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ioctl(control, SIOCSIFFLAGS, &request) == 0);
  // Kept before close, which may change errno.
  const int error = errno;
  if (control >= 0) close(control);
  if (!up) throw std::runtime_error(std::string("loopback: ") + std::strerror(error));
}

}  // namespace halvo::testkit
