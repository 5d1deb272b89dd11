// Starting the embedded interpreter, and small services on it.
#pragma once

#include <string>

#include "binding/handles.h"

namespace halvo::python {

/// Starts an isolated interpreter whose lock the caller then holds. It imports first from the device "script", then
/// from the directories of the script root, the launcher's own directory, the standard library and installed packages.
bool StartInterpreter(const std::string& script_root);

// The rest need the interpreter lock.

/// Gives a running interpreter the directories of the script root, and the script importer unless it has one.
bool ExtendInterpreter(const std::string& script_root);

/// Copies the command line into sys.argv if there is none. A stock interpreter always has one.
void ProvideArgv();

/// Writes the pending exception, if any, to sys.stderr and clears it: through sys.excepthook when a script set one,
/// else through the module traceback, which shows the lines of modules in packages. SystemExit is shown like any
/// other. For a ModuleNotFoundError of a game's module, the launcher's log then names the files that were looked for,
/// unless the caller explains the missing module itself.
void PrintException(bool name_files_looked_for = true);

/// str(object) as UTF-8, or "?" when that fails.
std::string ToText(PyObject* object);

}  // namespace halvo::python
