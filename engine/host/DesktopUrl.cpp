/*
 * Opens web addresses in the desktop's browser by checking them first and then starting a separate
 * program. A refused address is logged in a cleaned form and does not reach the launcher. The
 * spawn helper returns once the child has started, so success says nothing about how the program
 * ends.
 */
#include "engine/host/DesktopUrl.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace engine {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            // Folds ASCII letters in the text alone, independent of locale, so the prefix must be
            // given in lower case.
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Refused addresses may carry control characters; keep the log to one line.
std::string printable(const std::string& text)
{
    // At most 200 bytes are shown, so a huge address cannot flood the log.
    std::string shown = text.substr(0, 200);
    for (char& c : shown) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

bool launchWithXdgOpen(const std::string& url)
{
    return spawnDetached({"xdg-open", url});
}

} // namespace

bool isBrowsableUrl(const std::string& url)
{
    size_t schemeLength = 0;
    if (startsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (startsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (url.size() == schemeLength || url[schemeLength] == '/') {
        return false;
    }
    for (const char c : url) {
        // Where char is signed, UTF-8 bytes would be negative and fail the test below; as unsigned
        // they pass.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool spawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty()) {
        logError("spawn: no program given");
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        // The pointers borrow from argv, which outlives the spawn call; the cast merely suits the
        // C signature.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument array must end in a null pointer.
    args.push_back(nullptr);

    pid_t pid = 0;
    const int result = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (result != 0) {
        // posix_spawnp returns the error number itself, so errno is not consulted.
        logError("spawn: cannot start %s: %s", argv[0].c_str(), std::strerror(result));
        return false;
    }
    // The frame loop must not wait for the browser, yet the child must not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal may interrupt the wait before the child ends, so it is tried again; any other
        // error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool openUrlInBrowser(const std::string& url)
{
    return openUrlInBrowser(url, launchWithXdgOpen);
}

bool openUrlInBrowser(const std::string& url, const UrlLauncher& launch)
{
    if (!isBrowsableUrl(url)) {
        logError("openUrl: refused address \"%s\"", printable(url).c_str());
        return false;
    }
    return launch(url);
}

} // namespace engine
