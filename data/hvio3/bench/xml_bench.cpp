#include <pugixml.hpp>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchkit/bench.h"
#include "fresh_memory.h"
#include "hvio3/memory_stream.h"
#include "hvio3/xml_data.h"
#include "tagbin/decoder.h"
#include "tagbin/encoder.h"

namespace halvo::hvio3 {
namespace {

/// A scene of entities, four elements each, with texts, integers, floats and flags. Both forms hold the same tree.
struct Scene {
  explicit Scene(int node_count) {
    std::mt19937 random(58);
    const auto real = [&] { return static_cast<float>(random() % 200000) / 64 - 1000; };
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* const root = document.InsertEndChild(document.NewElement("Scene"))->ToElement();
    for (int id = 0; id < node_count / 4; ++id) {
      tinyxml2::XMLElement* const entity = root->InsertNewChildElement("Entity");
      entity->SetAttribute("Id", id);
      entity->SetAttribute("Name", ("lantern_" + std::to_string(random() % 1000)).c_str());
      entity->SetAttribute("Visible", random() % 4 != 0 ? "TRUE" : "FALSE");
      tinyxml2::XMLElement* const position = entity->InsertNewChildElement("Position");
      for (const char* axis : {"X", "Y", "Z"}) position->SetAttribute(axis, real());
      tinyxml2::XMLElement* const material = entity->InsertNewChildElement("Material");
      material->SetAttribute("Texture", ("textures/stone/" + std::to_string(random() % 100000) + ".dds").c_str());
      material->SetAttribute("Layer", static_cast<int>(random() % 32));
      entity->InsertNewChildElement("Description")->SetText("a quiet lantern over the north gate of the harbour");
    }

    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    text = printer.CStr();
    tagbin::TagbinEncoder().Convert(&document, binary);
  }

  void LoadBinary() {
    MemoryStream stream(binary.data(), static_cast<int>(binary.size()));
    Require(XmlData().Load(stream) == 0);
  }

  void LoadText() {
    MemoryStream stream(text.data(), static_cast<int>(text.size()));
    Require(XmlData().Load(stream) == 0);
  }

  void ParseTextWithPugixml() const { Require(pugi::xml_document().load_buffer(text.data(), text.size())); }

  void DecodeBinary() const { Require(tagbin::TagbinDecoder().ReadFromBuffer(binary.data(), binary.size())); }
  void ParseText() const { Require(tinyxml2::XMLDocument().Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS); }

  static void Require(bool loaded) {
    if (!loaded) throw std::runtime_error("the scene does not load");
  }

  std::string text;
  std::vector<char> binary;
};

HALVO_BENCHMARK(BinaryXml) {
  Scene large(160'000), small(40'000);

  const auto [decoding, parsing] = benchkit::Race([&] { large.DecodeBinary(); }, [&] { large.ParseText(); });
  benchkit::Report("binary XML into tagbin / TinyXML-2 on the text", decoding, parsing, benchkit::TimesAsFast(1));

  // TinyXML-2 parses in place, but allocates a copy of every name and value that is set through its interface.
  const auto [loading, parsing_again] = benchkit::Race([&] { large.LoadBinary(); }, [&] { large.ParseText(); });
  benchkit::Report("binary XML into XmlData / TinyXML-2 on the text", loading, parsing_again, benchkit::TimesAsFast(1));

  // The text road is TinyXML-2's own parser, and the binary one is bounded by what its interface lets us set; these
  // show how far a parser that owns its whole document gets, with no goal.
  const auto [loading_text, pugixml_parsing] =
      benchkit::Race([&] { large.LoadText(); }, [&] { large.ParseTextWithPugixml(); });
  benchkit::Report("text XML into XmlData / pugixml on the text", loading_text, pugixml_parsing,
                   benchkit::Information());
  const auto [loading_binary, pugixml_again] =
      benchkit::Race([&] { large.LoadBinary(); }, [&] { large.ParseTextWithPugixml(); });
  benchkit::Report("binary XML into XmlData / pugixml on the text", loading_binary, pugixml_again,
                   benchkit::Information());

  const auto [many, few] = bench::RaceOnFreshMemory([&] { large.LoadBinary(); }, [&] { small.LoadBinary(); });
  benchkit::Report("binary XML into XmlData, 160,000 / 40,000 nodes", many, few, benchkit::AtMost(5));
}

}  // namespace
}  // namespace halvo::hvio3
