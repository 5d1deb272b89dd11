#include "platform/instances.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/process.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::platform {
namespace {

constexpr char kChildFlag[] = "--instance-slot=";

/// The name that this run's processes share, so that other runs of the tests count apart.
std::string SharedName() { return "Local\\HalvoTestInstances_" + std::to_string(GetCurrentProcessId()); }

/// Another process of this program that takes a slot, tells its id and count, and holds the slot until its input ends.
class Instance {
 public:
  explicit Instance(const std::string& name)
      : child_({{testkit::BuiltFile("platform_tests"), "--gtest_filter=Instances.*", kChildFlag + name}}) {
    while (const auto line = child_.ReadLine()) {
      if (std::istringstream words(*line); words >> marker_ && marker_ == "slot" && words >> id_ >> count_) return;
    }
    ADD_FAILURE() << "the instance told nothing";
  }

  std::uint32_t Id() const { return id_; }
  std::uint32_t CountAtStart() const { return count_; }
  void Kill() { child_.Kill(); }
  void Leave() { EXPECT_TRUE(child_.Wait().Succeeded()); }

 private:
  testkit::Child child_;
  std::string marker_;
  std::uint32_t id_ = 0, count_ = 0;
};

/// The name that a child of `Instance` is to take a slot of, if this process is one.
std::optional<std::string> ChildSlotName() {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                  LocalFree);
  const std::wstring_view wide = count > 0 ? arguments.get()[count - 1] : L"";
  const std::string last(wide.begin(), wide.end());  // The flag and the name are ASCII.
  if (!last.starts_with(kChildFlag)) return std::nullopt;
  return last.substr(sizeof kChildFlag - 1);
}

TEST(Instances, CountTheLiveProcessesAndGiveThemRisingIds) {
  if (const auto name = ChildSlotName()) {
    const InstanceSlot slot(*name);
    std::cout << "slot " << slot.Id() << ' ' << slot.Count() << std::endl;
    std::string ignored;
    std::getline(std::cin, ignored);  // Until the parent closes the input.
    return;
  }

  const std::string name = SharedName();
  auto first = std::make_unique<InstanceSlot>(name);
  ASSERT_TRUE(first->HasJoined());
  EXPECT_EQ(first->Id(), 0u);
  EXPECT_EQ(first->Count(), 1u);

  Instance second(name), third(name);
  EXPECT_EQ(second.Id(), 1u);
  EXPECT_EQ(second.CountAtStart(), 2u);
  EXPECT_EQ(third.Id(), 2u);
  EXPECT_EQ(first->Count(), 3u);

  second.Kill();
  EXPECT_EQ(first->Count(), 2u) << "a killed process leaves the count";
  third.Leave();
  EXPECT_EQ(first->Count(), 1u);

  Instance fourth(name);
  EXPECT_EQ(fourth.Id(), 3u) << "ids only rise while an instance lives";
  first.reset();
  fourth.Leave();
  EXPECT_EQ(InstanceSlot(name).Id(), 0u) << "once all have left, the next one is the first again";
}

}  // namespace
}  // namespace halvo::platform
