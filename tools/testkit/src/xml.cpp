#include "testkit/xml.h"

#include "testkit/process.h"

namespace halvo::testkit {
namespace {

std::string AskPeer(const char* command, std::string_view argument) {
  return OutputOf(Python({HALVO_TESTKIT_DIR "/python/xml_peer.py", command, std::string(argument)}));
}

}  // namespace

std::string BuildBinaryXml(std::string_view expression) { return AskPeer("build", expression); }

std::string XmlTree(std::string_view text) { return AskPeer("tree", text); }

}  // namespace halvo::testkit
