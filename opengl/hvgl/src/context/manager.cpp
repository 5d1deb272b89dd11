/*
 * Keeps the table of GL contexts by id and, for each, its configuration, the thread it is current
 * on and a heap-allocated cache of GL state. The platform work goes through virtual calls such as
 * CreateMainContext and MakeContextCurrent, and the table is updated after they succeed. Create
 * must come first, since it makes the main context, loads the GL entry points and sizes the cache;
 * Clone then adds contexts that share with an existing one. mutex_ guards the table, while a
 * per-thread record set by MakeCurrent gives the calling thread its own id and cache. The main
 * context has to be destroyed last.
 */
#include <algorithm>
#include <cstring>

#include "gl_constants.h"
#include "hvgl/context.h"
#include "hvgl/context_win32.h"
#include "hvgl/entry_points.h"
#include "hvlogbase/log.h"
#include "platform/process.h"

namespace halvo::gl {
namespace {

using namespace glenum;

// Counting starts at 1 because 0 means "no context" throughout. Numbers are not reused: after
// contexts 1 and 2 are destroyed, the next Create returns 3.
std::atomic<unsigned> next_context_id = 1;

/// Reads every binding through its atomic view: the source's own thread may be writing them.
void CopyStatesCache(GLStatesCache& source, GLStatesCache& copy) {
  copy = source;
  for (std::uint32_t GLStatesCache::*field :
       {&GLStatesCache::read_framebuffer, &GLStatesCache::draw_framebuffer, &GLStatesCache::renderbuffer,
        &GLStatesCache::array_buffer, &GLStatesCache::uniform_buffer, &GLStatesCache::element_array_buffer,
        &GLStatesCache::pixel_pack_buffer, &GLStatesCache::pixel_unpack_buffer, &GLStatesCache::draw_indirect_buffer,
        &GLStatesCache::active_texture, &GLStatesCache::program, &GLStatesCache::vertex_array}) {
    // Relaxed order is enough, as each binding is copied by itself and nothing here relies on the
    // order in which the source thread wrote them.
    copy.*field = Binding(source.*field).load(std::memory_order_relaxed);
  }
}

void FreeStatesCache(GLStatesCache* cache) {
  cache->Release();
  delete cache;
}

}  // namespace

// Null until Init has run, so Instance can return null.
GLContextMgr* GLContextMgr::s_inst = nullptr;

ICapture::~ICapture() = default;

GLContext::~GLContext() = default;
bool GLContext::IsValid() { return false; }
bool GLContext::SetVSync(bool) { return true; }

GLContextMgr* GLContextMgr::Init() {
  if (!s_inst) s_inst = new GLContextMgrWin32;
  return s_inst;
}

GLContextMgr* GLContextMgr::Instance() { return s_inst; }

GLContextMgr::GLContextMgr() { SetStatesCacheDirectory(this); }

GLContextMgr::~GLContextMgr() {
  // The directory is withdrawn before the caches are freed, so that a lookup through it cannot
  // reach a deleted cache. A derived manager's destructor has already run by now, so no virtual
  // platform call may be added here.
  SetStatesCacheDirectory(nullptr);
  for (auto& [id, info] : contexts_) FreeStatesCache(info.states);
}

unsigned GLContextMgr::TakeContextId() { return next_context_id++; }

// Returns 0 when a main context exists or the platform cannot make one. A nonzero id means that
// the context is registered, even if making it current failed; in that case no entry points are
// loaded and the cache has no arrays.
unsigned GLContextMgr::Create(const GLContextConfig* config) {
  if (main_context_) {
    log::CLogError(LogChannel, "Main GLContext has already been created.");
    return 0;
  }
  auto* const cache = new GLStatesCache{};
  GLContextInfo info;
  info.config = *config;
  // Works on the copy in info, so the values the platform writes back, such as a lowered sample
  // count, reach the table and leave the caller's config unchanged.
  const unsigned id = CreateMainContext(&info.config, cache);
  if (!id) {
    // A plain delete is enough here because Allocate has not run yet.
    delete cache;
    return 0;
  }
  main_context_ = id;
  {
    // The lock ends with this block because MakeCurrent below takes mutex_ itself, and it finds
    // the context through the entry stored here.
    const std::lock_guard lock(mutex_);
    info.id = id;
    info.creator_thread = GetCurrentThreadId();
    info.states = cache;
    contexts_[id] = info;
  }
  if (!MakeCurrent(id, nullptr)) return id;

  const GLContextConfig& obtained = info.config;
  // Needs the new context to be current, as WGL resolves GL functions for the current context.
  // OnInterfaceReady follows because debug output could not be enabled before the entry points
  // were there.
  InitInterfaces(obtained.interface, obtained.version, GetProcAddressFunc());
  OnInterfaceReady();
  // Without a loaded interface the table is empty: the cache keeps its zero counts and no arrays.
  if (CurrentInterface == GLInterface::None || !GetIntegerv) return id;
  GLint units = 0, attributes = 0;
  GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  // A negative answer is clamped before the cast: -1 would otherwise become 4294967295 units. The
  // variables start at 0, so a query that writes nothing gives a count of 0.
  cache->unit_count = static_cast<std::uint32_t>(std::max(units, 0));
  if (EnableVertexAttribArray) {
    GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    cache->attribute_count = static_cast<std::uint32_t>(std::max(attributes, 0));
  }
  // Must follow the two counts, which give the sizes of the arrays.
  cache->Allocate();
  return id;
}

// The clone starts from the source's cached bindings and configuration but owns a separate cache.
// It is not made current here; the thread that will use it calls MakeCurrent.
unsigned GLContextMgr::Clone(unsigned source) {
  const std::lock_guard lock(mutex_);
  const auto found = contexts_.find(source);
  if (found == contexts_.end()) {
    log::LogError(LogChannel, "Glcontext %d not exist", source);
    return 0;
  }
  GLContextConfig config = found->second.config;
  auto* const cache = new GLStatesCache;
  CopyStatesCache(*found->second.states, *cache);
  // The counts came over with the copy, so no GL query is needed and the calling thread needs no
  // current context for this.
  cache->Allocate();
  const unsigned id = CreateSharedContext(source, &config, cache);
  if (!id) {
    FreeStatesCache(cache);
    return 0;
  }
  contexts_[id] = {id, config, 0, GetCurrentThreadId(), cache};
  return id;
}

unsigned GLContextMgr::Clone() { return Clone(main_context_); }

// Call with mutex_ held. The iterator is invalid afterwards, and so is any pointer handed out
// earlier by Info or ContextStatesCache for this id.
void GLContextMgr::ForgetContext(std::map<unsigned, GLContextInfo>::iterator entry) {
  FreeStatesCache(entry->second.states);
  contexts_.erase(entry);
}

bool GLContextMgr::Destroy(unsigned id) {
  const std::lock_guard lock(mutex_);
  const auto found = contexts_.find(id);
  if (found == contexts_.end()) {
    log::LogError(LogChannel, "GLContext %d not exists", id);
    return false;
  }
  // With main context 1 and clone 2, Destroy(1) fails until Destroy(2) has succeeded.
  if (id == main_context_ && contexts_.size() > 1) {
    log::CLogError(LogChannel, "Main context must be destroyed at last.");
    return false;
  }
  // Unbinding comes before DestroyContext, since the platform needs a context still in its own map
  // to release the thread's binding.
  if (found->second.current_thread == GetCurrentThreadId()) {
    MakeContextCurrent(0, nullptr);
    SetCurrentThreadContext(0, nullptr);
    found->second.current_thread = 0;
  }
  if (!DestroyContext(id)) return false;
  ForgetContext(found);
  // Once the last context is gone the entry points are cleared too, and a main id of 0 lets Create
  // run again.
  if (contexts_.empty()) {
    main_context_ = 0;
    InitInterfaces(GLInterface::None, 0, nullptr);
  }
  return true;
}

bool GLContextMgr::DestroyAll() {
  const std::lock_guard lock(mutex_);
  MakeContextCurrent(0, nullptr);
  SetCurrentThreadContext(0, nullptr);
  for (auto entry = contexts_.begin(); entry != contexts_.end();) {
    // Main is stepped over here and destroyed after the loop, when the contexts sharing with it
    // are gone. A failure on another context ends the walk and leaves the remaining entries in the
    // table.
    if (entry->first == main_context_) {
      ++entry;
      continue;
    }
    if (!DestroyContext(entry->first)) return false;
    FreeStatesCache(entry->second.states);
    entry = contexts_.erase(entry);
  }
  if (const auto main = contexts_.find(main_context_); main != contexts_.end() && DestroyContext(main->first)) {
    ForgetContext(main);
    main_context_ = 0;
  }
  return true;
}

// With nothing current the id is 0, which is not in the table, so Destroy logs an error and
// returns false.
bool GLContextMgr::DestroyCurrentThreadContext() { return Destroy(CurrentThreadContext()); }

// An id of 0 releases whatever the calling thread has current and ignores dc; it fails if the
// table shows nothing bound to this thread. For another id, a null dc leaves the choice of device
// context to the platform context. The table changes only after the platform call has succeeded.
bool GLContextMgr::MakeCurrent(unsigned id, void* dc) {
  const std::lock_guard lock(mutex_);
  const DWORD thread = GetCurrentThreadId();
  auto target = contexts_.find(id);
  if (id && target == contexts_.end()) {
    log::LogError(LogChannel, "Failed to MakeCurrent: GLContext %d doesn't exist!", id);
    return false;
  }
  if (!id) {
    target = std::find_if(contexts_.begin(), contexts_.end(),
                          [&](const auto& entry) { return entry.second.current_thread == thread; });
    if (target == contexts_.end()) {
      log::CLogWarning(LogChannel, "Current thread has not been bound to any glcontext");
      return false;
    }
  }
  if (!MakeContextCurrent(id, dc)) {
    log::LogError(LogChannel, "Failed to make context %d current", id);
    return false;
  }
  if (!id) {
    SetCurrentThreadContext(0, nullptr);
    target->second.current_thread = 0;
    return true;
  }
  // A thread has one current context at a time, so its old entry is cleared first. If the thread
  // moves from context 1 to 2, entry 1 goes back to 0 and entry 2 gets the thread id.
  for (auto& [other, info] : contexts_) {
    if (info.current_thread == thread) info.current_thread = 0;
  }
  target->second.current_thread = thread;
  SetCurrentThreadContext(id, target->second.states);
  if (IsHookBindAPIEnable()) SyncStatesCache();
  return true;
}

bool GLContextMgr::Present() {
  const unsigned main = main_context_;
  {
    // The lock covers the check alone, so a swap that waits for the display does not block other
    // threads' calls to the manager. Presenting is refused unless main is current on the calling
    // thread.
    const std::lock_guard lock(mutex_);
    const auto found = contexts_.find(main);
    if (found == contexts_.end() || found->second.current_thread != GetCurrentThreadId()) return false;
  }
  return PresentContext(main);
}

bool GLContextMgr::SetWindow(void* window) {
  // The recorded configurations change only if the platform accepts the window. A WGL main context
  // refuses, so the old window stays recorded.
  if (!ResetWindow(window)) return false;
  const std::lock_guard lock(mutex_);
  for (auto& [id, info] : contexts_) info.config.window = window;
  return true;
}

void* GLContextMgr::Window() {
  const std::lock_guard lock(mutex_);
  const auto found = contexts_.find(main_context_);
  return found == contexts_.end() ? nullptr : found->second.config.window;
}

unsigned GLContextMgr::MainContext() { return main_context_; }

// The pointer leads into the map and stays valid until this context is destroyed; the lock
// protects the lookup, not later reads through the pointer.
const GLContextInfo* GLContextMgr::Info(unsigned id) {
  const std::lock_guard lock(mutex_);
  const auto found = contexts_.find(id);
  return found == contexts_.end() ? nullptr : &found->second;
}

void GLContextMgr::ListAllContext(std::vector<unsigned>& ids) {
  ids.clear();
  const std::lock_guard lock(mutex_);
  // The map is ordered, so the ids come out ascending.
  for (const auto& [id, info] : contexts_) ids.push_back(id);
}

GLStatesCache* GLContextMgr::ContextStatesCache(unsigned id) {
  const std::lock_guard lock(mutex_);
  const auto found = contexts_.find(id);
  return found == contexts_.end() ? nullptr : found->second.states;
}

unsigned GLContextMgr::CurrentThreadContext() { return gl::CurrentThreadContext(); }

const GLContextInfo* GLContextMgr::CurrentThreadContextInfo() { return Info(CurrentThreadContext()); }

GLStatesCache* GLContextMgr::CurrentThreadContextStatesCache() { return gl::CurrentThreadContextStatesCache(); }

void GLContextMgr::UpdateCurrent() {
  const std::lock_guard lock(mutex_);
  if (const unsigned id = CurrentThreadContext()) UpdateContext(id);
}

void GLContextMgr::SetCapture(std::shared_ptr<ICapture> capture) { capture_ = std::move(capture); }

std::shared_ptr<ICapture> GLContextMgr::GetCapture() { return capture_; }

bool GLContextMgr::SetVSync(bool) { return true; }

void GLContextMgr::ForEachStatesCache(Visitor visit, const void* context) {
  // The lock is held during the visits, so other threads cannot add or erase a context in the
  // middle of the walk.
  const std::lock_guard lock(mutex_);
  for (auto& [id, info] : contexts_) visit(*info.states, context);
}

// These methods pass the names on to the Forget functions and issue no GL delete call here.
void GLContextMgr::DeleteBuffers(int count, const unsigned* names) { ForgetBuffers(count, names); }
void GLContextMgr::DeleteFramebuffers(int count, const unsigned* names) { ForgetFramebuffers(count, names); }
void GLContextMgr::DeleteProgram(unsigned program) { ForgetProgram(program); }
void GLContextMgr::DeleteRenderbuffers(int count, const unsigned* names) { ForgetRenderbuffers(count, names); }
void GLContextMgr::DeleteTextures(int count, const unsigned* names) { ForgetTextures(count, names); }
void GLContextMgr::DeleteVertexArrays(int count, const unsigned* names) { ForgetVertexArrays(count, names); }

}  // namespace halvo::gl
