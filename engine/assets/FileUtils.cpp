/*
 * Resolves asset names to files on disk and reads them whole. Every lookup goes through
 * fullPathForFilename, which tries the asset root and then the search paths in order, so the first
 * match wins and an earlier directory hides later ones. Nothing is cached: a changed root or
 * search path takes effect on the next call.
 */
#include "engine/assets/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

bool isRegularFile(const fs::path& path)
{
    // The error_code overload turns a failed query into false instead of an exception.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string absoluteString(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal().string();
}

std::string withoutTrailingSlash(std::string path)
{
    // Stops at one character so that the root directory "/" is not reduced to an empty string.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetRoot(const std::string& root)
{
    assetRoot_ = withoutTrailingSlash(root);
}

void FileUtils::addSearchPath(const std::string& path)
{
    // Slashes are trimmed before comparing, so "res/" and "res" count as one path and the first
    // keeps its place.
    const std::string clean = withoutTrailingSlash(path);
    for (const std::string& existing : searchPaths_) {
        if (existing == clean) {
            return;
        }
    }
    searchPaths_.push_back(clean);
}

void FileUtils::resetSearchPaths()
{
    searchPaths_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty()) {
        return "";
    }
    const fs::path name(filename);
    if (name.is_absolute()) {
        return isRegularFile(name) ? name.lexically_normal().string() : "";
    }
    // An empty root means the current directory. With root "/data" and search path "res", "a.png"
    // is tried as /data/a.png, then /data/res/a.png.
    const fs::path root(assetRoot_.empty() ? "." : assetRoot_);
    if (isRegularFile(root / name)) {
        return absoluteString(root / name);
    }
    for (const std::string& searchPath : searchPaths_) {
        // An absolute search path stands on its own; "/" joins replace the root.
        const fs::path candidate = root / fs::path(searchPath) / name;
        if (isRegularFile(candidate)) {
            return absoluteString(candidate);
        }
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::readFile(const std::string& filename, std::string& contents) const
{
    // Cleared first so that a failed read never leaves the caller with old bytes. An empty file
    // still returns true.
    contents.clear();
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    contents = buffer.str();
    return true;
}

void FileUtils::setWritablePath(const std::string& path)
{
    if (path.empty()) {
        writablePath_.clear();
        return;
    }
    std::error_code error;
    // A directory that already exists is not an error here.
    fs::create_directories(path, error);
    if (error) {
        logError("writable path %s: %s", path.c_str(), error.message().c_str());
    }
    writablePath_ = withoutTrailingSlash(path) + (path == "/" ? "" : "/");
}

} // namespace engine
