#pragma once
// An XML document read from a main file and merged with the XML files of the folder of the same name
// beside it, written back file by file on request.
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace yarlo {

// Match rule for the children of a tree's root. Empty fields match anything.
struct XMLTreeNodePredicate {
    bool caseSensitive = false;
    std::string nodeName;
    std::string attributeName;
    std::string attributeValue;

    bool operator()(pugi::xml_node node) const;
};

class XMLTree : public pugi::xml_document {
public:
    XMLTree();
    // Loads the file (or the folder's file) at `path` and merges its folder. Errors other than a missing
    // file or folder throw std::filesystem::filesystem_error.
    explicit XMLTree(const std::filesystem::path& path);
    // Deep copies of the node(s) as top-level nodes; the first becomes the root.
    XMLTree(pugi::xml_node node, const std::filesystem::path& path);
    XMLTree(const std::vector<pugi::xml_node>& nodes, const std::filesystem::path& path);
    ~XMLTree();

    XMLTree(const XMLTree&) = delete;
    XMLTree& operator=(const XMLTree&) = delete;

    bool init(const std::filesystem::path& path);
    bool initDirectory(const std::filesystem::path& directory);
    bool initXMLFile(const std::filesystem::path& file);

    // Writes every merged element back to its own file and the rest to filePath; the result is that of
    // writing filePath.
    bool save();
    // Writes the root with everything under it, origin marks included.
    bool saveToFile(const std::filesystem::path& path);

    // The element under which folder files are merged; null until a load chose one.
    pugi::xml_node root;
    // The main file's path; empty when no main file was loaded.
    std::string filePath;

    // Attribute naming the file an element was merged from.
    static constexpr const char* kOriginAttribute = "_filepath_";

private:
    // What one load learnt that save needs: folders already read, files that did not parse, and the
    // elements that folder files replaced.
    struct LoadState;

    // A tree that reads one folder file as part of a bigger load.
    explicit XMLTree(std::shared_ptr<LoadState> state);

    void beginLoad();
    void mergeFolderFile(const std::filesystem::path& file);
    void keepReplaced(pugi::xml_node replaced);
    // Writes `nodes` (the file's top-level nodes, in order; the one at rootPosition is its root) to `path`,
    // and every merged element among them to its own file.
    bool writeFile(const std::string& path, std::vector<pugi::xml_node> nodes, std::size_t rootPosition) const;

    std::shared_ptr<LoadState> state_;
    bool partOfLoad_ = false;
};

}  // namespace yarlo
