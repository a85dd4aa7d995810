// The app window and shell opening: finds the browser, opens the editor as a chromeless app
// window with a browser profile of the program's own, and falls back to the desktop's default
// action (the shell) when there is no browser or it will not start. The same shell route opens
// saved files and the output folder.
// Threading: no state is kept; every function may run on any task. None waits for a started
// program.
#pragma once

#include <string>
#include <vector>

// The browser's path, looked up anew on every call; empty when none is found.
std::string edgePath();

// The folder "Lexora" inside the local data folder (the temporary folder when there is none).
// Never empty.
std::string dataDir();

// The six arguments that open `target` as an app window with the given profile folder.
std::vector<std::string> appWindowArgs(const std::string& target, const std::string& profile);

// Opens a window on `target`: the browser as an app window, or the shell when there is no
// browser or its start fails. Returns at once; reports nothing.
void openApp(const std::string& target);

// Hands a file path, folder path or address to the shell's default action, window hidden.
// Returns at once; failures are not reported.
void openPath(const std::string& target);
