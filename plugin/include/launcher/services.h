// The names under which the launcher registers its services, in the order of start-up.
#pragma once

namespace halvo::services {

inline constexpr char kGame[] = "game";                          ///< game::Game
inline constexpr char kClient[] = "_client";                     ///< Private to the launcher.
inline constexpr char kFileSystem[] = "fileSystem";              ///< game::IFileSystem, without loaders.
inline constexpr char kResFileSystem[] = "resFileSystem";        ///< game::IResFileSystem
inline constexpr char kScriptFileSystem[] = "scriptFileSystem";  ///< game::IFileSystem over the game's scripts.
inline constexpr char kLibraryMgr[] = "LibraryMgr";              ///< game::ILibraryMgr
inline constexpr char kPython[] = "python";                      ///< python::IPython

}  // namespace halvo::services
