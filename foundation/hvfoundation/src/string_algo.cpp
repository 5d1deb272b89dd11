#include "hvfoundation/string_algo.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace halvo::foundation {

using std::string;

bool StringAlgo::Equals(const string& a, const string& b) { return a == b; }
bool StringAlgo::StartsWith(const string& text, const string& prefix) { return text.starts_with(prefix); }
bool StringAlgo::EndsWith(const string& text, const string& suffix) { return text.ends_with(suffix); }
bool StringAlgo::Contains(const string& text, const string& part) { return text.find(part) != string::npos; }

bool StringAlgo::CaseEquals(const string& a, const string& b) { return boost::iequals(a, b); }
bool StringAlgo::CaseStartsWith(const string& text, const string& prefix) { return boost::istarts_with(text, prefix); }
bool StringAlgo::CaseEndsWith(const string& text, const string& suffix) { return boost::iends_with(text, suffix); }
bool StringAlgo::CaseContains(const string& text, const string& part) { return boost::icontains(text, part); }

void StringAlgo::ToLower(string& text) { boost::to_lower(text); }
void StringAlgo::ToLower(char* text) { boost::to_lower(text); }
string StringAlgo::ToLowerCopy(const string& text) { return boost::to_lower_copy(text); }
void StringAlgo::ToUpper(string& text) { boost::to_upper(text); }
void StringAlgo::ToUpper(char* text) { boost::to_upper(text); }
string StringAlgo::ToUpperCopy(const string& text) { return boost::to_upper_copy(text); }

void StringAlgo::Trim(string& text) { boost::trim(text); }
string StringAlgo::TrimCopy(const string& text) { return boost::trim_copy(text); }

void StringAlgo::Replace(string& text, const string& search, const string& replacement) {
  text = ReplaceCopy(text, search, replacement);
}

string StringAlgo::ReplaceCopy(const string& text, const string& search, const string& replacement) {
  return boost::replace_all_copy(text, search, replacement);
}

void StringAlgo::Split(std::list<string>& out, const string& text, const string& delimiter) {
  out.clear();
  if (delimiter.empty()) return;
  std::size_t start = 0;
  for (std::size_t found; (found = text.find(delimiter, start)) != string::npos; start = found + delimiter.size()) {
    if (found != start) out.push_back(text.substr(start, found - start));
  }
  if (!out.empty()) out.push_back(text.substr(start));
}

std::shared_ptr<string> MakeSharedString(std::uint32_t count, char fill) {
  return std::make_shared<string>(count, fill);
}

std::shared_ptr<string> MakeSharedString(const char* text) { return std::make_shared<string>(text); }

}  // namespace halvo::foundation
