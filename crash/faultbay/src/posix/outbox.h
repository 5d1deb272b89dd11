#pragma once

namespace halvo::crash {

/// Removes the oldest reports beyond the limit and, if uploading is set up, has the others sent in the background.
void TendReports();

}  // namespace halvo::crash
