// The steps of the interface initialisation that other files own.
#pragma once

namespace halvo::gl {

/// Rebuilds the texture-format tables for the current interface and version.
void InitFormatTables();

}  // namespace halvo::gl
