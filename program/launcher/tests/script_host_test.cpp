#include <future>

#include "client/crash_report.h"
#include "client/py_game.h"
#include "game/interface_mgr.h"
#include "interpreter/frames.h"
#include "platform/process.h"
#include "programs/sample_plugin.h"
#include "pyqt5/pyqt5.h"
#include "python/host_module.h"
#include "script_fixture.h"
#include "testkit/process_state.h"
#include "xml/config_item.h"
#include "xml/xml_doc_holder.h"

namespace halvo::python {
namespace {

using binding::Ref;
using testing::ElementsAre;
using testing::MatchesRegex;

constexpr char kSample[] = R"(
nothing = None
def add(a, b): return a + b
def fail(): raise KeyError
class outer:
    class inner:
        value = 7
)";

/// The interpreter is the process's, so each of these starts in a process of its own.
class UnstartedHost : public ScriptTest {
  void SetUp() override {}
};

TEST_F(UnstartedHost, RefusesEverythingAndSurvivesShuttingDown) {
  testkit::InAFreshProcess([this] {
    int result = 0;
    EXPECT_EQ(host_.CallFunction("sys", "exit", nullptr, nullptr, "()"), kCallFailed);
    EXPECT_EQ(host_.CallObject(nullptr, nullptr, nullptr, "()"), kCallFailed);
    EXPECT_EQ(host_.GetAttribute("sys", "hexversion", "i", &result), kCallFailed);
    EXPECT_EQ(host_.GetObject("sys", "path"), nullptr);
    EXPECT_EQ(host_.GetThreadInfo(), nullptr);
    EXPECT_EQ(static_cast<_PythonApi*>(host_.GetApi("PythonApi2.0"))->GetInterfaceMgr(), nullptr);
    host_.TickLogic();
    host_.PrintStack();
    GetIntf()->Stop();
    GetIntf()->Finalize();
  });
}

TEST_F(UnstartedHost, WithoutThreadEnableTheMainThreadKeepsTheLock) {
  testkit::InAFreshProcess([this] {
    constexpr std::string_view kConfig = "<config><python ThreadEnable='false'/></config>";
    static utils::XmlDocHolder document;  // The registry keeps it.
    document.OpenBuffer(kConfig.data(), kConfig.size());
    utils::HalvoConfigItemRegistry::Instance().LoadAll(&document);
    Start();
    EXPECT_TRUE(Runs("import C_file"));
    EXPECT_TRUE(PyGILState_Check());
    ASSERT_NE(host_.GetThreadInfo(), nullptr);
    EXPECT_EQ(host_.GetThreadInfo()->thread_state, PyThreadState_Get());
  });
}

TEST_F(UnstartedHost, AnInterpreterThatCannotStartSaysWhy) {
  testkit::InAFreshProcess([this] {
    dir_.Write("script/init.py", "");
    dir_.Write("script/encodings/__init__.py", "raise ImportError('not the codecs')");  // Found before the library's.
    utils::SetWorkingDirectory(dir_.Path());
    EXPECT_FALSE(pyclient::PyGame::Instance()->Initialize());
    // The reason is the interpreter's own.
    EXPECT_THAT(Logged(), testing::IsSupersetOf({"Python failed to start in init_fs_encoding: failed to get the Python "
                                                 "codec of the filesystem encoding",
                                                 "Start Python failed!"}));
  });
}

TEST(CrashReport, AnUnknownGameIdThrows) {
  EXPECT_THAT([] { client::SetupCrashReport("Q58"); }, testing::ThrowsMessage<std::exception>("game_id not support"));
}

TEST_F(ScriptTest, StartUpFillsTheRegistryAndReleasesTheLock) {
  for (const char* name : {"game", "fileSystem", "resFileSystem", "scriptFileSystem", "LibraryMgr", "python"}) {
    EXPECT_NE(game::InterfaceMgr::Instance()->Query(name), nullptr) << name;
  }
  EXPECT_FALSE(PyGILState_Check());
}

TEST_F(ScriptTest, TheThreadInfoDescribesTheFirstThreadThatAsksWithTheLock) {
  // The first thread in the process.
  testkit::InAFreshProcess([this] {
    EXPECT_EQ(host_.GetThreadInfo(), nullptr);
    const auto ask = [this] {
      const ScriptLock lock(host_);
      return std::pair(host_.GetThreadInfo(), GetCurrentThreadId());
    };
    const auto [first, other_thread] = std::async(std::launch::async, ask).get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->thread_id, other_thread);
    EXPECT_EQ(first->tag, 10266);
    EXPECT_EQ(ask().first, first);
  });
}

TEST_F(ScriptTest, ASecondInitExtendsTheRunningInterpreter) {
  dir_.Write("more/mbs/lib/deep.py", "");
  ASSERT_TRUE(host_.Init(0, (dir_ / "more").c_str()));
  EXPECT_FALSE(PyGILState_Check());
  EXPECT_TRUE(Runs(R"(
import deep, os, sys
assert [os.path.relpath(entry) for entry in sys.path[-2:]] == ['more', 'more/mbs/lib'], sys.path
assert sum('Hvio' in type(finder).__name__ for finder in sys.meta_path) == 1
)"));
}

TEST_F(ScriptTest, EachOperationHasItsCodeAndBannerForEachFailure) {
  AddModule("sample", kSample);
  AddModule("name_error", "undefined");
  AddModule("touchy", "def __getattr__(name): raise (AttributeError if name[0] == '_' else KeyError)");
  struct Outcome {
    int code, banners;
  };
  const struct {
    const char *module, *name;
    Outcome call, call_if_exists, get, get_if_exists;
  } kCases[] = {
      {"sample", "outer", {0, 0}, {0, 0}, {0, 0}, {0, 0}},    {"sample", "fail", {-1, 1}, {-1, 1}, {0, 0}, {0, 0}},
      {"sample", "nothing", {-1, 1}, {0, 0}, {0, 0}, {1, 0}}, {"sample", "missing", {-2, 1}, {0, 0}, {-1, 0}, {1, 0}},
      {"touchy", "any", {-2, 1}, {-2, 1}, {-1, 0}, {-2, 0}},  {"name_error", "any", {-1, 1}, {0, 0}, {-1, 1}, {1, 0}},
      {"missing", "any", {-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}},
  };
  const ScriptLock lock(host_);
  const auto expect = [&](CallResult code, Outcome expected) {
    EXPECT_EQ(code, expected.code);
    EXPECT_EQ(PyErr_Occurred() != nullptr, code < 0);
    EXPECT_EQ(host_.ErrorCount(), expected.banners);
    host_.Tick(nullptr);
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.module) + '.' + c.name);
    expect(host_.CallFunction(c.module, c.name, nullptr, nullptr, "()"), c.call);
    expect(host_.CallFunctionIfExists(c.module, c.name, nullptr, nullptr, "()"), c.call_if_exists);
    expect(host_.GetAttribute(c.module, c.name, nullptr, nullptr), c.get);
    expect(host_.GetAttributeIfExists(c.module, c.name, nullptr, nullptr), c.get_if_exists);
  }
  int number = 0;
  expect(host_.CallFunction("sample", "add", nullptr, nullptr, "(ss)", "\xFF", ""), {-3, 0});
  expect(host_.CallFunction("sample", "add", "i", &number, "(ss)", "a", "b"), {-1, 0});
  expect(host_.CallFunction("sample", "add", "i", &number, "(ii)", 2, 3), {0, 0});
  EXPECT_EQ(number, 5);
}

TEST_F(ScriptTest, ObjectsAreFoundSetAndCalled) {
  AddModule("sample", kSample);
  const ScriptLock lock(host_);
  EXPECT_EQ(PyLong_AsLong(Ref(host_.GetObject("sample", "outer.inner.value")).Get()), 7);
  EXPECT_EQ(host_.GetObject("sample", "outer.gone.value"), nullptr);
  EXPECT_EQ(host_.GetObject("sample", "outer.gone"), nullptr);

  PyObject* list = nullptr;
  ASSERT_EQ(host_.SetAttribute("sample", "items", "[i]", 1), kCallSucceeded);
  ASSERT_EQ(host_.GetAttribute("sample", "items", "O", &list), kCallSucceeded);
  const Ref owner(list);
  EXPECT_EQ(Py_REFCNT(list), 2);
  EXPECT_EQ(host_.CallMethod(list, "append", nullptr, nullptr, "(s)", "two"), kCallSucceeded);
  EXPECT_EQ(host_.CallMethod(list, "append", nullptr, nullptr, "(s)", "\xFF"), kCallFailed);
  EXPECT_EQ(host_.CallMethod(list, "gone", nullptr, nullptr, "()"), kCallFailed);
  EXPECT_EQ(ToText(list), "[1, 'two']");
  EXPECT_THAT(Logged(), ElementsAre("Can't get object \"sample.outer.gone.value\"",
                                    "Failed to locate object \"sample.outer.gone\"!", "Can't get method: gone"));
}

TEST_F(ScriptTest, ATextResultOutlastsOtherThreadsCalls) {
  AddModule("sample", kSample);
  const auto concatenate = [this](const char* a, const char* b) {
    const char* text = nullptr;
    EXPECT_EQ(host_.CallFunction("sample", "add", "s", &text, "(ss)", a, b), kCallSucceeded);
    return text;
  };
  const char* const mine = concatenate("from ", "main");
  std::async(std::launch::async, [&] {
    for (int i = 0; i < 100; ++i) EXPECT_STREQ(concatenate(concatenate("from ", "x"), "yz"), "from xyz");
  }).get();
  EXPECT_STREQ(mine, "from main");
}

TEST_F(ScriptTest, AGameEventIsLookedUpButNotCalled) {
  host_.AddGameEvent("event", "()");
  AddModule("game", "def event(): print('called')");
  host_.AddGameEvent("event", "()");
  host_.AddGameEvent("absent", "(s)", "\xFF");
  host_.AddGameEvent("event", "(s)", "\xFF");
  EXPECT_THAT(Logged(),
              ElementsAre("AddGameEvent: get function \"event\" failed!", "AddGameEvent: create args \"(s)\" failed!"));
}

TEST_F(ScriptTest, StacksAreListedInnermostFirst) {
  static PyMethodDef probe = {"probe",
                              [](PyObject*, PyObject*) {
                                Python::Instance()->PrintStack();
                                Py_RETURN_NONE;
                              },
                              METH_NOARGS, nullptr};
  const ScriptLock lock(host_);
  host_.SetAttribute("builtins", "probe", "N", PyCFunction_New(&probe, nullptr));
  const std::string file(300, 'f');
  EXPECT_TRUE(Runs("exec(compile('def é():\\n probe()\\né()', '" + file + "', 'exec'))"));
  const std::string frames[] = {"File '" + file + "', line 2 ,in 'é'", "File '" + file + "', line 3 ,in '<module>'",
                                "File '<string>', line 1 ,in '<module>'"};
  EXPECT_THAT(Logged(), ElementsAre('\t' + frames[0], '\t' + frames[1], '\t' + frames[2]));
}

TEST_F(ScriptTest, ArgvIsFilledOnlyWhenItIsMissing) {
  const ScriptLock lock(host_);
  ASSERT_TRUE(Runs(
      "import sys; sys.argv = ['kept']"));  // The interpreter is the process's: an earlier test may have filled it.
  ProvideArgv();
  EXPECT_TRUE(Runs("assert sys.argv == ['kept']; del sys.argv"));
  ProvideArgv();
  EXPECT_TRUE(Runs("assert sys.argv[0].endswith('launcher_tests')"));
}

TEST_F(ScriptTest, PythonPlugInsAreLoadedOnceTickedAndCleanedUp) {
  // Once in the process.
  testkit::InAFreshProcess([this] {
    Journal journal = {.events = {}, .refuse = true};
    game::InterfaceMgr::Instance()->Register("journal", &journal);
    for (const char* name : {"missing.dll", "empty_plugin.dll", "sample_plugin.dll"})
      EXPECT_FALSE(host_.LoadPlugin(name));
    journal = {};
    for (const char* name : {"sample_plugin.dll", "sample_plugin.dll", "sample_plugin", "hvqt.dll"}) {
      EXPECT_TRUE(host_.LoadPlugin(name)) << name;
    }
    EXPECT_EQ(getPyQt5HostApi("PythonApi2.0"), host_.GetApi("PythonApi2.1"));
    EXPECT_EQ(host_.GetApi("PythonApi3.0"), nullptr);

    AddModule("render", "def logic(): print('logic')");
    host_.TickLogic();
    EXPECT_THAT(Logged(), ElementsAre("logic"));
    host_.Cleanup();
    EXPECT_THAT(journal.events, ElementsAre("init_plugin", "init_plugin", "tick", "cleanup"));
  });
}

TEST_F(ScriptTest, CleanupEmptiesScriptModulesAndListsGarbage) {
  // It empties every module that scripts imported, for the rest of the process.
  testkit::InAFreshProcess([this] {
    AddModule("sample", "import gc, threading\ngc.garbage.append('stuck')\nvalue = 1");
    ASSERT_TRUE(Runs("import sample, threading, C_file"));
    host_.Cleanup();
    EXPECT_THAT(Logged(), ElementsAre("*** Python garbage: ***", MatchesRegex("\t0x[0-9a-f]+: stuck")));
    EXPECT_TRUE(Runs("assert sample.value is None and threading.Thread and C_file.find_file"));
  });
}

TEST_F(ScriptTest, CopiedTypesOutliveTheirObjectsAtFinalisation) {
  // The interpreter ends for the rest of the process.
  testkit::InAFreshProcess([this] {
    static std::string last_seen;
    PyTypeObject model = {};
    model.ob_base.ob_base.ob_refcnt = 1;
    model.tp_name = "Copied";
    model.tp_basicsize = sizeof(PyObject);
    model.tp_dealloc = [](PyObject* self) {
      last_seen = Py_TYPE(self)->tp_name;
      PyObject_Free(self);
    };
    {
      const ScriptLock lock(host_);
      host_.SetAttribute("sys", "kept", "N", PyObject_New(PyObject, host_.NewType(&model)));
    }
    Journal journal;
    game::InterfaceMgr::Instance()->Register("journal", &journal);
    ASSERT_TRUE(host_.LoadPlugin("sample_plugin.dll"));
    host_.Finalize();
    EXPECT_EQ(last_seen, "Copied");

    // With the interpreter gone, there is no lock to take and nothing to tell the plug-ins.
    host_.Cleanup();
    host_.Finalize();
    EXPECT_THAT(journal.events, ElementsAre("init_plugin"));
    EXPECT_EQ(host_.CallFunction("sys", "exit", nullptr, nullptr, "()"), kCallFailed);
  });
}

}  // namespace
}  // namespace halvo::python
