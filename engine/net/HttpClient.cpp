/*
 * Runs HTTP transfers through libcurl on one background thread and hands each outcome back on the
 * main thread. send queues a request and starts the worker if there is none; run takes requests
 * from the front, calls perform with the mutex released, then posts a closure that ends in
 * deliver. mutex_ guards the queue, while stopping_ is atomic because a running transfer polls it
 * without the lock. The curl callbacks fill a Transfer on perform's stack, which perform then
 * turns into an HttpResponse.
 */
#include "engine/net/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr const char* kUserAgent = "Brackenhold";
constexpr long kMaxRedirects = 5;

void initCurlOnce()
{
    // curl_global_init is not thread-safe: run it once, from the caller of send.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}

// libcurl takes 0 as no limit for the whole transfer and as its own default for connecting. A tiny
// positive timeout such as 0.0002 s would round to 0 and lose its meaning, so it becomes 1 ms.
long toMilliseconds(double seconds)
{
    // Written as a negation so that NaN, which fails every ordered comparison, also gives 0.
    if (!(seconds > 0.0)) {
        return 0;
    }
    return std::max(1L, std::lround(seconds * 1000.0));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

struct Transfer {
    const std::atomic<bool>* stopping = nullptr;
    size_t maxBodyBytes = 0;
    bool bodyTooLarge = false;
    std::vector<char> body;
    // Headers of the latest response only (a followed redirect starts over).
    std::vector<std::string> headerLines;
};

// Returning fewer bytes than given makes libcurl abort the transfer. With a cap of 10 and 8 bytes
// held, a chunk of 4 is refused whole; a chunk of 2 still fits.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer.maxBodyBytes > 0 && transfer.body.size() + bytes > transfer.maxBodyBytes) {
        transfer.bodyTooLarge = true;
        return 0;
    }
    transfer.body.insert(transfer.body.end(), data, data + bytes);
    return bytes;
}

// Gets one header line per call and returns the full size in every case, so a malformed line is
// skipped rather than ending the transfer. The blank line that closes the headers has no colon and
// is dropped that way.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::string raw(data, bytes);
    if (raw.rfind("HTTP/", 0) == 0) {
        transfer.headerLines.clear();
        return bytes;
    }
    if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t')) {
        // Folded continuation of the previous header.
        const std::string more = trimmed(raw);
        if (!transfer.headerLines.empty() && !more.empty()) {
            transfer.headerLines.back() += " " + more;
        }
        return bytes;
    }
    const size_t colon = raw.find(':');
    if (colon == std::string::npos) {
        return bytes;
    }
    transfer.headerLines.push_back(trimmed(raw.substr(0, colon)) + ":" + trimmed(raw.substr(colon + 1)));
    return bytes;
}

// A nonzero result makes curl_easy_perform give up; this is how shutdown cuts off a transfer that
// is already running.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const Transfer& transfer = *static_cast<const Transfer*>(user);
    return transfer.stopping->load() ? 1 : 0;
}

// Logs a failure even when the request has no callback. A 404 that arrived intact has no error
// text, so its status is logged instead.
void deliver(const std::function<void(const HttpResponse&)>& callback, const HttpResponse& response)
{
    if (!response.succeed) {
        if (response.errorBuffer.empty()) {
            logError("http %s: status %ld", response.tag.c_str(), response.responseCode);
        } else {
            logError("http %s: %s", response.tag.c_str(), response.errorBuffer.c_str());
        }
    }
    if (callback) {
        callback(response);
    }
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient()
{
    // The queue must outlive any client that posts into it.
    MainThreadQueue::instance();
}

HttpClient::~HttpClient()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    shutdown();
}

void HttpClient::send(HttpRequest request)
{
    initCurlOnce();
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(request));
    // Not joinable before the first send and again after shutdown has joined the worker.
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void HttpClient::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Joined without holding mutex_, because run needs that mutex to see the flag and return.
    if (worker_.joinable()) {
        worker_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Without this reset the next worker would return at once.
    stopping_ = false;
}

void HttpClient::run()
{
    for (;;) {
        HttpRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        HttpResponse response = perform(request);
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked again under the lock, since shutdown may have begun during the transfer; the
        // answer is then dropped instead of posted.
        if (stopping_) {
            return;
        }
        runOnMainThread([callback = std::move(request.callback), response = std::move(response)] {
            deliver(callback, response);
        });
    }
}

HttpResponse HttpClient::perform(const HttpRequest& request) const
{
    HttpResponse response;
    response.tag = request.tag;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        response.errorBuffer = "cannot start a transfer";
        return response;
    }

    Transfer transfer;
    transfer.stopping = &stopping_;
    transfer.maxBodyBytes = request.maxBodyBytes;
    // Zeroed so that an empty string means libcurl wrote no text, and kept in scope until the
    // handle is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(request.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMilliseconds(request.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress calls are off by default; onProgress would not run without this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Refuses a body whose announced length is over the cap before it is read; onBody catches one
    // that announces no length.
    if (request.maxBodyBytes > 0) {
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    }
    // With no fields set, libcurl would ask its read callback for a body, by default from standard
    // input.
    if (request.method == HttpMethod::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    }

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.responseCode);
    curl_easy_cleanup(curl);

    // Copied before the failure checks, so a failed response still carries the headers that
    // arrived.
    for (const std::string& line : transfer.headerLines) {
        response.headers += line;
        response.headers += '\n';
    }
    // Tested before the general error, because an abort by onBody comes back as a plain write
    // error that does not mention the cap.
    if (transfer.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.errorBuffer = "response body over " + std::to_string(request.maxBodyBytes) + " bytes";
        return response;
    }
    if (result != CURLE_OK) {
        response.errorBuffer = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        return response;
    }
    response.body = std::move(transfer.body);
    response.succeed = response.responseCode >= 200 && response.responseCode <= 299;
    return response;
}

} // namespace engine
