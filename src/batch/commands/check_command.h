// kajiyama-batch check INPUT...: the findings for each input data file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kajiyama::batch {

// Writes the findings of every input to `out`, one line each, and returns
// the exit status: 1 when any input has an error, 3 when there are only
// warnings, 0 when every input is clean.
int checkFiles(const std::vector<std::string>& inputs, std::ostream& out);

void addCheckCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
