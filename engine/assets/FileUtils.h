#pragma once

#include <string>
#include <vector>

namespace engine {

// Finds assets: a name is looked up under the asset root, then under each
// search path (relative to the root, in the order appended). The writable
// path is the data directory where progress, screenshots and logs go.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return assetRoot_; }
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void resetSearchPaths();

    // Absolute path of an existing asset, or "" when none is found (absolute names pass through).
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    // Whole file as bytes; false when missing or unreadable.
    bool readFile(const std::string& filename, std::string& contents) const;

    // Ends with '/'; created when set.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return writablePath_; }

private:
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

} // namespace engine
