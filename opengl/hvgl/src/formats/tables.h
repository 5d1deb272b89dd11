// The building of the texture-format tables, a step of the interface initialisation.
#pragma once

namespace halvo::gl {

/// Rebuilds the texture-format tables for the current interface and version.
void InitFormatTables();

}  // namespace halvo::gl
