#pragma once

#include <string>
#include <vector>

namespace engine {

// What a finished request hands its callback (always delivered, failed or not).
struct HttpResponse {
    std::string tag;
    // Transport finished and the status is 2xx.
    bool succeed = false;
    // HTTP status; 0 when no answer came.
    long responseCode = 0;
    std::vector<char> body;
    // One header per line as "Name:value" (no blank after the colon), status line left out.
    std::string headers;
    // Transport error text when the request failed; empty otherwise.
    std::string errorBuffer;
};

} // namespace engine
