#include "tagbin_element.h"

#include "char_array.h"
#include "hvlogbase/log.h"
#include "tagbin/text_xml.h"

namespace halvo::xml {

bool TagbinElement::Load(std::string_view data) {
  if (root_) {
    log::LogError(LogChannel, "TagbinElement is not empty");
    return false;
  }
  auto tree = std::make_unique<Tree>();
  if (!tree->decoder.ReadFromBuffer(data.data(), data.size()) || tree->decoder.GetNodeSize() == 0) {
    log::LogError(LogChannel, "Tagbin is malformed or has no element!");
    return false;
  }
  root_ = this;
  node_ = tree->decoder.GetNodeByIndex(0);
  tree_ = std::move(tree);
  return true;
}

void TagbinElement::Print(std::ostream& out) const { root_->tree_->decoder.dfs(node_, out, 0); }

bool TagbinElement::Save(const char* path) const {
  if (IsRoot()) return tree_->decoder.Save(path);
  log::LogError(LogChannel, "Only root element of tagbin can be saved to file!");
  return false;
}

TagbinElement* TagbinElement::ChildFor(const tagbin::TagbinNode* child) {
  return child ? &root_->tree_->elements.try_emplace(child, this, child).first->second : nullptr;
}

Element* TagbinElement::GetChildAt(std::uint64_t index) {
  return index < GetChildCount() ? ChildFor(&node_->Children()[index]) : nullptr;
}

Element* TagbinElement::FindByPath(const char* path) {
  TagbinElement* element = this;
  tagbin::WalkPath(path, [&](std::string_view name) {
    if (!name.empty()) element = element->ChildFor(element->node_->GetChildByName(name));
    return element != nullptr;
  });
  return element;
}

Element* TagbinElement::Sibling(int distance) {
  if (!parent_) return nullptr;
  const int position = node_->Index() - parent_->node_->Children().front().Index();
  return parent_->ChildFor(parent_->node_->GetChildByIndex(position + distance));
}

const char* TagbinElement::GetText() {
  if (!text_) text_ = node_->Text().Text(formatted_text_);
  return text_;
}

bool TagbinElement::GetCharArray(const char* name, char* out, const char* fallback) const {
  const Value* const attribute = node_->GetAttrByName(name);
  if (attribute && attribute->ToCharArray(out, kCharArraySize)) return true;
  FillCharArray(out, fallback);
  return false;
}

void TagbinElement::GetString(const char* name, std::string& out, const std::string& fallback) const {
  const Value* const attribute = node_->GetAttrByName(name);
  out = attribute ? attribute->ToStdString() : fallback;
}

void TagbinElement::RefuseEdit() { log::LogError(LogChannel, "Tagbin is not editable!"); }

Element* TagbinElement::AddChild(const char*) {
  RefuseEdit();
  return nullptr;
}

bool TagbinElement::SetString(const char*, const char*) {
  log::LogError(LogChannel, "Tagbin's string attribute is not editable!");
  return false;
}

Element* TagbinElement::Clone() const {
  log::LogError(LogChannel, "Tagbin is not clonable!");
  return nullptr;
}

}  // namespace halvo::xml
