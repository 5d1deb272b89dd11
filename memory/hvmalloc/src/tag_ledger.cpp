/*
 * Keeps running totals of reported bytes per key and per tag, and joins detail texts per tag.
 */
#include "tag_ledger.h"

namespace halvo::hvmalloc {

bool TagLedger::Report(const void* key, int delta, TagHash active_tag) {
  decltype(by_key_)::accessor entry;
  // A positive report counts only for a new key, a negative one only for a known key: 500 and then
  // 200 under one key leave 500.
  const bool counts = delta > 0 ? by_key_.insert(entry, {key, {active_tag, 0}}) : by_key_.find(entry, key);
  if (!counts) return false;
  // The bytes go to the tag stored with the key, whatever tag is active now.
  AddToTag(entry->second.tag, delta);
  if ((entry->second.total += delta) <= 0) by_key_.erase(entry);
  return true;
}

void TagLedger::AddToTag(TagHash tag, int delta) {
  decltype(by_tag_)::accessor sum;
  by_tag_.insert(sum, tag);
  if ((sum->second += delta) <= 0) by_tag_.erase(sum);
}

std::int64_t TagLedger::ReportedBytes(TagHash tag) const {
  decltype(by_tag_)::const_accessor sum;
  return by_tag_.find(sum, tag) ? sum->second : 0;
}

void TagLedger::AppendDetail(TagHash tag, const char* text) {
  decltype(details_)::accessor detail;
  if (!details_.insert(detail, tag)) detail->second += "##";
  detail->second += text;
}

std::optional<std::string> TagLedger::AppendedDetail(TagHash tag) const {
  decltype(details_)::const_accessor detail;
  if (!details_.find(detail, tag)) return std::nullopt;
  return detail->second;
}

}  // namespace halvo::hvmalloc
