#include "platform/beneath.h"
#include "hvio/log_channel.h"
#include "hvlogbase/log.h"
#include "os/openers.h"
#include "platform/errors.h"
#include "transcode/transcode.h"

namespace halvo::io {
namespace {

using transcode::ToUtf16;

/// Null for an opener of someone else's, whose paths are no concern of the system's links.
OpenerOS* OverOperatingSystem(Opener& opener) { return dynamic_cast<OpenerOS*>(&opener); }

std::string Joined(const std::string& root, const std::string& relative) {
  return root.ends_with('\\') ? root + relative : root + '\\' + relative;
}

/// Says why a change was refused, when it was for a link or a folder that another user could have put there.
template <class Result>
Result Said(Result result) {
  if (const std::string why = platform::LastRefusal(); !why.empty()) {
    log::LogWarning(LogChannel, "Not changed: %s.", why.c_str());
  }
  return result;
}

}  // namespace

bool RemoveBeneath(Opener& opener, const std::string& root, const std::string& relative) {
  if (!OverOperatingSystem(opener)) return opener.Remove(Joined(root, relative));
  return Said(platform::DeleteFileBeneath(ToUtf16(root).c_str(), ToUtf16(relative).c_str()) != FALSE);
}

bool RemoveAllBeneath(Opener& opener, const std::string& root, const std::string& relative) {
  if (!OverOperatingSystem(opener)) return opener.RemoveAll(Joined(root, relative));
  return Said(platform::RemoveTreeBeneath(ToUtf16(root).c_str(), ToUtf16(relative).c_str()) != FALSE);
}

bool CreateDirectoriesBeneath(Opener& opener, const std::string& root, const std::string& relative) {
  if (!OverOperatingSystem(opener)) return opener.CreateDirectories(Joined(root, relative));
  return Said(platform::CreateDirectoriesBeneath(ToUtf16(root).c_str(), ToUtf16(relative).c_str()) == ERROR_SUCCESS);
}

Output* OpenOutputBeneath(Opener& opener, const std::string& root, const std::string& relative) {
  if (!OverOperatingSystem(opener)) return opener.OpenOutput(Joined(root, relative));
  // The descriptor output stands in for the stdio one, which would only buffer the same writes.
  const OpenerType type = opener.GetType();
  if (type != OpenerType_Sys && type != OpenerType_CFile) return nullptr;
  const int descriptor =
      Said(platform::OpenForWritingBeneath(ToUtf16(root).c_str(), ToUtf16(relative).c_str(), type == OpenerType_CFile));
  return AdoptOutputSys(Joined(root, relative), &opener, descriptor);
}

}  // namespace halvo::io
