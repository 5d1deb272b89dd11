// Parses JSON and XML, changes them and writes them back.
#include <iostream>
#include <memory>

#include "hvio3/ujson.h"
#include "hvml/element.h"

int main() {
  using namespace halvo;

  // JSON. Copies of a container share it, so changing `members` changes `settings`.
  ujson::parse_result json = ujson::parse(R"({"volume": 0.8, "names": ["ann", "bo"]})");
  if (json.error != ujson::none) return 1;
  ujson::object_members& settings = *json.root.to_object();
  ujson::find(settings, "names")->second.to_array()->push_back("cy");
  settings.emplace_back("muted", true);
  std::cout << ujson::to_string(json.root, {.indent = 0}) << '\n';  // Indentation is in tabs; 0 writes one line.

  // XML. The caller deletes the root, and only the root.
  const std::unique_ptr<xml::Element> menu(xml::Element::Create(R"(<menu><item id="1">Start</item></menu>)", 0));
  if (!menu) return 1;
  xml::Element* item = menu->AddChild("item");
  item->SetInt("id", 2);
  item->SetString("label", "Quit");
  int id = 0;
  menu->GetChildAt(0)->GetInt("id", &id, -1);
  std::cout << menu->GetChildCount() << " items, the first with id " << id << " and text "
            << menu->FindByPath("item")->GetText() << '\n';
  menu->Print(std::cout);

  // Binary XML keeps its shape: it reads, but refuses to grow.
  const std::unique_ptr<xml::Element> binary(xml::Element::ConvertTagbin(menu.get()));
  if (!binary || binary->AddChild("more")) return 1;
  std::cout << "binary: " << binary->GetChildCount() << " items\n";
}
