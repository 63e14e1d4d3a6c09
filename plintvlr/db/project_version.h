#pragma once
// A project's version as the windows and the report show it.

#include <string>

// A stored version text (the open project's or another project's record) in
// the form every window and report shows: "%d.%02d", so a new project's "1.0"
// reads "1.00".
std::string FormatProjectVersion(const std::string& stored);
