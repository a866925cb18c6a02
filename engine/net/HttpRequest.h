#pragma once

#include "engine/net/HttpResponse.h"

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

enum class HttpMethod { Get, Post };

// One request for HttpClient::send. POST carries no body.
struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::string tag;
    double connectTimeoutSeconds = 10.0;
    // Whole transfer; 0 or less means no limit.
    double totalTimeoutSeconds = 30.0;
    bool followRedirects = false;
    // A longer body fails the request; 0 means no cap.
    size_t maxBodyBytes = 16 * 1024 * 1024;
    // Runs on the main thread.
    std::function<void(const HttpResponse&)> callback;
};

} // namespace engine
