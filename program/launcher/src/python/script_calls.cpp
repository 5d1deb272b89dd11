#include <cstring>
#include <string>

#include "hvlogbase/log.h"
#include "python/python.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

using binding::Ref;

/// The frame of one operation. What an earlier one left pending would make this one fail for no reason of its own.
class Call {
 public:
  explicit Call(IPython& host) : lock_(host) { PyErr_Clear(); }

 private:
  ScriptLock lock_;
};

/// Ends a `va_list` on every way out.
struct Varargs {
  va_list list;
  ~Varargs() { va_end(list); }
};

Ref Build(const char* format, va_list values) { return Ref(Py_VaBuildValue(format, values)); }

Ref Import(const char* module) { return Ref(PyImport_ImportModule(module)); }

Ref Attribute(const Ref& object, const char* name) { return Ref(PyObject_GetAttrString(object.Get(), name)); }

/// Clears the pending exception if it is of that type.
bool Forgive(PyObject* exception_type) {
  if (!PyErr_ExceptionMatches(exception_type)) return false;
  PyErr_Clear();
  return true;
}

/// Whether parsing by this format stores a pointer to the object, or into it.
bool Borrows(const char* format) { return std::strpbrk(format, "szyuZSYUO") != nullptr; }

}  // namespace

CallResult Python::Report(CallResult failure) {
  PrintError();
  return failure;
}

CallResult Python::Deliver(Ref value, Destination destination) {
  if (!destination.address) return kCallSucceeded;
  if (std::strcmp(destination.format, "O") == 0) {
    *static_cast<PyObject**>(destination.address) = value.Release();
    return kCallSucceeded;
  }
  if (!PyArg_Parse(value.Get(), destination.format, destination.address)) return kCallFailed;
  if (Borrows(destination.format)) lent_results_[std::this_thread::get_id()] = std::move(value);
  return kCallSucceeded;
}

CallResult Python::Invoke(Ref callable, Ref arguments, Destination destination) {
  if (!arguments) return kBadArguments;
  Ref value(PyObject_CallObject(callable.Get(), arguments.Get()));
  return value ? Deliver(std::move(value), destination) : Report(kCallFailed);
}

Python::Lookup Python::FindIfExists(const char* module, const char* name) {
  const Ref imported = Import(module);
  if (!imported) return {{}, Forgive(PyExc_NameError) ? kAttributeAbsent : Report(kCallFailed)};
  Ref attribute = Attribute(imported, name);
  if (!attribute) return {{}, Forgive(PyExc_AttributeError) ? kAttributeAbsent : kLookupFailed};
  if (attribute.Get() == Py_None) return {{}, kAttributeAbsent};
  return {std::move(attribute), kCallSucceeded};
}

CallResult Python::CallFunction(const char* module, const char* function, const char* result_format, void* result,
                                const char* argument_format, ...) {
  if (!ready_) return kCallFailed;
  const Call call(*this);
  const Ref imported = Import(module);
  if (!imported) return Report(kCallFailed);
  Ref callable = Attribute(imported, function);
  if (!callable) return Report(kLookupFailed);

  Varargs values;
  va_start(values.list, argument_format);
  return Invoke(std::move(callable), Build(argument_format, values.list), {result_format, result});
}

CallResult Python::CallFunctionIfExists(const char* module, const char* function, const char* result_format,
                                        void* result, const char* argument_format, ...) {
  Varargs values;
  va_start(values.list, argument_format);
  return CallFunctionIfExistsV(module, function, result_format, result, argument_format, values.list);
}

CallResult Python::CallFunctionIfExistsV(const char* module, const char* function, const char* result_format,
                                         void* result, const char* argument_format, va_list arguments) {
  if (!ready_) return kCallFailed;
  const Call call(*this);
  const auto [callable, code] = FindIfExists(module, function);
  switch (code) {
    case kCallSucceeded: return Invoke(callable, Build(argument_format, arguments), {result_format, result});
    case kAttributeAbsent: return kCallSucceeded;
    case kLookupFailed: return Report(code);
    default: return code;
  }
}

CallResult Python::CallObject(PyObject* callable, const char* result_format, void* result, const char* argument_format,
                              ...) {
  if (!ready_) return kCallFailed;
  if (!callable || callable == Py_None) return kCallSucceeded;
  const Call call(*this);

  Varargs values;
  va_start(values.list, argument_format);
  return Invoke(Ref::Borrow(callable), Build(argument_format, values.list), {result_format, result});
}

CallResult Python::CallMethod(PyObject* object, const char* method, const char* result_format, void* result,
                              const char* argument_format, ...) {
  if (!ready_) return kCallFailed;
  const Call call(*this);
  Ref callable = object ? Attribute(Ref::Borrow(object), method) : Ref();
  if (!callable) {
    PyErr_Clear();
    log::Log(channels::launcher, levels::kNotice, "Can't get method: %s", method);
    return kCallFailed;
  }

  Varargs values;
  va_start(values.list, argument_format);
  const CallResult code = Invoke(std::move(callable), Build(argument_format, values.list), {result_format, result});
  return code == kCallSucceeded ? code : kCallFailed;
}

CallResult Python::GetAttribute(const char* module, const char* name, const char* result_format, void* result) {
  if (!Py_IsInitialized()) return kCallFailed;
  const Call call(*this);
  const Ref imported = Import(module);
  if (!imported) {
    log::Log(channels::launcher, levels::kNotice, "Can't load \"%s\"", module);
    return Report(kCallFailed);
  }
  Ref attribute = Attribute(imported, name);
  if (!attribute) {
    log::Log(channels::launcher, levels::kNotice, "Can't get \"%s.%s\"", module, name);
    return kCallFailed;
  }
  return Deliver(std::move(attribute), {result_format, result});
}

CallResult Python::GetAttributeIfExists(const char* module, const char* name, const char* result_format, void* result) {
  if (!ready_) return kCallFailed;
  const Call call(*this);
  auto [attribute, code] = FindIfExists(module, name);
  return attribute ? Deliver(std::move(attribute), {result_format, result}) : code;
}

CallResult Python::SetAttribute(const char* module, const char* name, const char* value_format, ...) {
  if (!Py_IsInitialized()) return kCallFailed;
  const Call call(*this);
  const Ref imported = Import(module);
  if (!imported) {
    log::Log(channels::launcher, levels::kNotice, "Can't load %s", module);
    return kCallFailed;
  }

  Varargs values;
  va_start(values.list, value_format);
  const Ref value = Build(value_format, values.list);
  return value && PyObject_SetAttrString(imported.Get(), name, value.Get()) == 0 ? kCallSucceeded : kCallFailed;
}

PyObject* Python::GetObject(const char* module, const char* path) {
  if (!Py_IsInitialized()) return nullptr;
  const Call call(*this);
  Ref object = Import(module);
  if (!object) {
    log::Log(channels::launcher, levels::kNotice, "Can't load module \"%s\"", module);
    PrintError();
    return nullptr;
  }

  const char* name = path;
  for (const char* dot; (dot = std::strchr(name, '.')); name = dot + 1) {
    object = Attribute(object, std::string(name, dot).c_str());
    if (!object) {
      log::Log(channels::launcher, levels::kNotice, "Can't get object \"%s.%s\"", module, path);
      return nullptr;
    }
  }
  object = Attribute(object, name);
  if (!object) log::Log(channels::launcher, levels::kNotice, "Failed to locate object \"%s.%s\"!", module, path);
  return object.Release();
}

void Python::AddGameEvent(const char* function, const char* argument_format, ...) {
  const ScriptLock lock(*this);
  const CallResult code = GetAttributeIfExists("game", function, nullptr, nullptr);
  if (code < 0) log::LogError(channels::launcher, "AddGameEvent: get function \"%s\" failed!", function);
  if (code != kCallSucceeded) return;

  Varargs values;
  va_start(values.list, argument_format);
  if (!Build(argument_format, values.list)) {
    log::LogError(channels::launcher, "AddGameEvent: create args \"%s\" failed!", argument_format);
  }
}

}  // namespace halvo::python
