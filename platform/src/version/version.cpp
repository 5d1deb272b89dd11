#include "platform/version.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "bytes/reader.h"
#include "failure.h"
#include "platform/paths.h"
#include "version/pe_resources.h"

namespace {

using namespace halvo;
using namespace halvo::platform;

/// The resource is a tree of these. Each node and each of its parts starts at a multiple of four bytes.
struct Node {
  std::wstring key;
  bool is_text = false;
  bytes::View value;
  bytes::View children;
};

bytes::View TakeAtMost(bytes::Reader& in, std::size_t size) { return *in.Take(std::min(size, in.Remaining())); }

void SkipPadding(bytes::Reader& in) { TakeAtMost(in, -in.Position() % 4); }

std::optional<Node> ReadNode(bytes::Reader& parent) {
  const auto size = bytes::Reader(parent).Read<std::uint16_t>();
  const auto contents = size ? parent.Take(*size) : std::nullopt;
  if (!contents) return std::nullopt;
  SkipPadding(parent);

  bytes::Reader in(*contents);
  std::uint16_t value_length = 0, type = 0;
  if (!in.Skip(sizeof *size) || !in.ReadInto(value_length, type)) return std::nullopt;
  Node node;
  while (const char16_t unit = in.Read<char16_t>().value_or(0)) node.key += unit;
  SkipPadding(in);
  node.is_text = type == 1;
  // Some linkers count a text in bytes rather than units, so the node's end has the last word.
  node.value = TakeAtMost(in, value_length * (node.is_text ? sizeof(char16_t) : 1));
  SkipPadding(in);
  node.children = in.Rest();
  return node;
}

bool SameKey(std::wstring_view left, std::wstring_view right) {
  const auto lower = [](wchar_t unit) -> wchar_t { return unit >= L'A' && unit <= L'Z' ? unit - L'A' + L'a' : unit; };
  return std::ranges::equal(left, right, {}, lower, lower);
}

std::optional<Node> FindChild(const Node& parent, std::wstring_view key) {
  for (bytes::Reader in(parent.children); auto child = ReadNode(in);) {
    if (SameKey(child->key, key)) return child;
  }
  return std::nullopt;
}

/// The file's resource, whose root node is known to lie inside it; "" when there is none.
std::string ReadResource(const wchar_t* path) {
  std::ifstream stream(HostPath(path), std::ios::binary);
  // Every program asks this about itself when it starts, so look at the signature before reading on.
  std::string file(kPeFileSignature.size(), '\0');
  if (!stream.read(file.data(), file.size()) || file != kPeFileSignature) return {};
  file.append(std::istreambuf_iterator<char>(stream), {});

  const auto resource = FindVersionResource(bytes::AsBytes(file));
  if (!resource) return {};
  bytes::Reader in(*resource);
  return ReadNode(in) ? std::string(bytes::AsText(*resource)) : std::string();
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD*) {
  const std::string resource = ReadResource(path);
  return resource.empty() ? Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, 0) : static_cast<DWORD>(resource.size());
}

BOOL GetFileVersionInfoW(const wchar_t* path, DWORD, DWORD capacity, void* block) {
  const std::string resource = ReadResource(path);
  if (resource.empty()) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  if (resource.size() > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  resource.copy(static_cast<char*>(block), resource.size());
  return TRUE;
}

BOOL VerQueryValueW(const void* block, const wchar_t* path, void** value, UINT* length) {
  bytes::Reader root(bytes::AsBytes(block, bytes::Load<std::uint16_t>(block)));
  std::optional<Node> node = ReadNode(root);
  for (std::wstring_view rest = path; node && !rest.empty();) {
    const std::wstring_view key = rest.substr(0, rest.find(L'\\'));
    if (!key.empty()) node = FindChild(*node, key);
    rest.remove_prefix(std::min(key.size() + 1, rest.size()));
  }
  if (!node) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
  *value = const_cast<std::byte*>(node->value.data());
  *length = static_cast<UINT>(node->value.size() / (node->is_text ? sizeof(char16_t) : 1));
  return TRUE;
}
