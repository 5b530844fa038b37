// The server program with its view: the view's window runs on the main thread while `serve`
// runs on another; closing the window stops the server as SIGTERM would.
#pragma once

#include <functional>

namespace headsim {

class Head;

// Returns what `serve` returned. `serve` must end when the process receives SIGTERM.
int runWithView(const Head& head, const std::function<int()>& serve, int& argc, char** argv);

}  // namespace headsim
