// tests/calc/watchinguser.h: the user as the script plays him, who also notes what the windows
// showed at the moment each warning came up, in one log with whatever else the test notes there
// (the progress windows coming and going).
#pragma once

#include "toolkit/scripteduiservices.h"

#include <functional>
#include <string>
#include <vector>

class WatchingUser : public ScriptedUiServices {
public:
    std::vector<std::string> log;
    // What the window shows, asked when a warning comes; its answer goes into the log.
    std::function<std::string()> look;

    void message(MessageKind kind, const std::string& text) override
    {
        if (kind == MessageKind::warning) log.push_back("warning over: " + (look ? look() : std::string()));
        ScriptedUiServices::message(kind, text);
    }
};
