/*
 * Holds the targets and the listener in atomic pointers and passes each text to the targets
 * enabled at that moment. Both dispatch functions and DisableAllTargets walk the slots through
 * ForEachEnabledTarget, on the calling thread, so a slow target holds up whoever logs.
 */
#include "hvlogbase/target.h"

#include "dispatch.h"

namespace halvo::log {
namespace {

constexpr int kSlotCount = 8;

constinit std::atomic<LogTarget*> slots[kSlotCount] = {};
constinit std::atomic<Listener*> current_listener = nullptr;

// The enum can hold any 32-bit number, so this guards the array index.
bool IsSlot(LogTargetType slot) { return slot >= 0 && slot < kSlotCount; }

template <class Action>
void ForEachEnabledTarget(Action action) {
  // Each slot is read once, so the target that was tested is the one that is called.
  for (LogTarget* target : slots) {
    if (target && target->IsEnabled()) action(*target);
  }
}

}  // namespace

// An atomic cannot be copied, so its value is. OnEnable is not asked.
LogTarget::LogTarget(const LogTarget& other) : enabled_(other.enabled_.load()) {}

LogTarget& LogTarget::operator=(const LogTarget& other) {
  enabled_ = other.enabled_.load();
  return *this;
}

LogTarget::~LogTarget() = default;

bool LogTarget::IsEnabled() const { return enabled_; }

void LogTarget::Enable(bool enable) {
  // OnEnable is asked only about a real change, and its refusal leaves the old state.
  if (enable != IsEnabled() && OnEnable(enable)) enabled_ = enable;
}

Listener::~Listener() = default;

void SetLogTarget(LogTargetType slot, LogTarget* target) {
  if (IsSlot(slot)) slots[slot] = target;
}

LogTarget* GetLogTarget(LogTargetType slot) { return IsSlot(slot) ? slots[slot].load() : nullptr; }

void EnableTarget(LogTargetType slot, bool enable) {
  if (LogTarget* target = GetLogTarget(slot)) target->Enable(enable);
}

bool IsTargetEnabled(LogTargetType slot) {
  const LogTarget* target = GetLogTarget(slot);
  return target && target->IsEnabled();
}

void DisableAllTargets() {
  ForEachEnabledTarget([](LogTarget& target) { target.Enable(false); });
}

void SetListener(Listener* listener) { current_listener = listener; }

Listener* GetListener() { return current_listener; }

void DispatchToTargets(LineKind kind, int level, const char* header, const char* text) {
  ForEachEnabledTarget([&](LogTarget& target) { target.Write(kind, level, header, text); });
}

void DispatchRawToTargets(LineKind kind, int level, const char* text) {
  ForEachEnabledTarget([&](LogTarget& target) { target.WriteRaw(kind, level, text); });
}

}  // namespace halvo::log
