// The program's own two options. `kajiyama --help` and `kajiyama --version`,
// each as the only argument, show a text and end; with any other arguments
// (these two words among them) every argument is a file name for a blank
// answer at the console.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kajiyama {

// The text to show instead of a run, or nothing when `arguments` ask for a
// run.
//   {"--version"} -> "kajiyama 1.1.0\n"    {"--version", "x"} -> nothing
std::optional<std::string> informationText(
    const std::vector<std::string>& arguments);

}  // namespace kajiyama
