#include "veyra/veyra.h"

#include "hvlogbase/log.h"
#include "interpreter/interpreter.h"
#include "modules/modules.h"
#include "utils/log_channels.h"

namespace halvo::pyVeyra {
namespace {

using binding::Ref;
using KitwellVeyra::IKitwellDownloadInterface;

/// Passes the download thread's events to two script callables, which the interpreter lock guards.
class DownloadListener final : public KitwellVeyra::IKitwellDownloadListener {
 public:
  /// There is only one, and it is never destroyed: at any time an event may be inside it, waiting for the lock.
  static DownloadListener* Instance() {
    static auto* const listener = new DownloadListener;
    return listener;
  }

  void SetCallables(PyObject* one_text, PyObject* two_texts) {
    one_text_ = Ref::Borrow(one_text);
    two_texts_ = Ref::Borrow(two_texts);
  }

  void onProgress(const char* progress) override { Notify(one_text_, "progress", "(s)", progress); }
  void onFinished(const char* destination, const char* outcome) override {
    Notify(two_texts_, "finished", "(ss)", destination, outcome);
  }

 private:
  /// Nobody waits for the callable's result, so an exception that it raises is only logged, with its traceback.
  static void Notify(const Ref& slot, const char* event, const char* format, auto... texts) {
    if (!Py_IsInitialized()) return;
    const binding::InterpreterLock lock;
    const Ref callable = slot;  // It may install other callables while it runs.
    if (callable.Get() == Py_None) return;
    if (Ref(PyObject_CallFunction(callable.Get(), format, texts...))) return;
    log::Log(channels::script, levels::kScriptError, "veyra: the %s callback raised an exception:", event);
    python::PrintException();
  }

  Ref one_text_;
  Ref two_texts_;
};

bool IsCallableOrNone(PyObject* object) { return object == Py_None || PyCallable_Check(object); }

PyObject* SetDownloadCallback(PyObject*, PyObject* arguments) {
  PyObject *one_text, *two_texts;
  if (!PyArg_ParseTuple(arguments, "OO", &one_text, &two_texts)) return nullptr;
  if (!IsCallableOrNone(one_text) && !IsCallableOrNone(two_texts)) {
    return python::Raise(PyExc_TypeError, "expected callables or None");
  }
  DownloadListener::Instance()->SetCallables(one_text, two_texts);
  IKitwellDownloadInterface::getDLInst()->setDownloadListener(DownloadListener::Instance());
  Py_RETURN_NONE;
}

PyObject* ExtendFunc(PyObject*, PyObject* arguments) {
  const char* request;
  if (!PyArg_ParseTuple(arguments, "s", &request)) return nullptr;
  IKitwellDownloadInterface::getDLInst()->extendFunc(request);
  Py_RETURN_NONE;
}

constexpr char kBlankDoc[] = "\n";

PyMethodDef functions[] = {
    {"setDownloadCallback", SetDownloadCallback, METH_VARARGS, kBlankDoc},
    {"extendFunc", ExtendFunc, METH_VARARGS, kBlankDoc},
    {},
};

}  // namespace
}  // namespace halvo::pyVeyra

void halvo::python::InitVeyraModule() { AddBuiltInModule("veyra", pyVeyra::functions, pyVeyra::kBlankDoc); }
