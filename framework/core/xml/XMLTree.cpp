/*
 * Loads a main XML file, picks its root element and merges under it the top-level nodes of each
 * .xml file in the folder named after the file's stem, each folder file loaded the same way, so
 * merging goes to any depth. Merged nodes carry the origin attribute; one whose name and id match
 * a root child, ignoring case, replaces it, and the replaced element is kept with its position.
 * Sub-trees share one LoadState with the main tree. Saving reverses this: writeFile sends merged
 * elements to their files and puts replaced elements back.
 */
#include "framework/core/xml/XMLTree.h"

#include "framework/core/util/StringUtils.h"
#include "framework/core/util/AtomicFile.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace yarlo {

namespace {

struct ReplacedElement {
    std::size_t position;   // where the element stood among its file's nodes at its level
    pugi::xml_node node;    // a copy, kept in the load state's `kept`
};

}  // namespace

struct XMLTree::LoadState {
    std::set<std::string> readFolders;   // canonical paths
    std::set<std::string> unparsedFiles;
    // Replaced elements by file: children of the file's root element, and top-level nodes of the file.
    std::map<std::string, std::vector<ReplacedElement>> replacedChildren;
    std::map<std::string, std::vector<ReplacedElement>> replacedTopNodes;
    std::map<std::string, std::size_t> rootPositions;   // which top-level node of each file was its root
    pugi::xml_document kept;
};

namespace {

constexpr const char* kOrigin = XMLTree::kOriginAttribute;

bool textEquals(const std::string& a, const std::string& b, bool caseSensitive) {
    return caseSensitive ? a == b : util::lowercase(a) == util::lowercase(b);
}

// Marks found in file content are not the loader's: they go, so that no file can steer a save elsewhere.
void dropOriginMarks(pugi::xml_node node) {
    // Runs over the whole document right after parsing and before the folder is merged, so every
    // mark left afterwards was set by the loader.
    for (pugi::xml_node child : node.children()) {
        child.remove_attribute(kOrigin);
        dropOriginMarks(child);
    }
}

std::string originOf(pugi::xml_node node) { return node.attribute(kOrigin).value(); }

// Elements merged from other files, outermost only, in document order.
void collectMerged(pugi::xml_node node, std::vector<pugi::xml_node>& merged) {
    // Marked descendants of a merged element stay inside it and are split out when that element's
    // file is written.
    for (pugi::xml_node child : node.children()) {
        if (child.attribute(kOrigin))
            merged.push_back(child);
        else
            collectMerged(child, merged);
    }
}

std::vector<ReplacedElement> byPosition(std::vector<ReplacedElement> replaced) {
    // Stable, so entries with equal positions go back in the order they were kept.
    std::stable_sort(replaced.begin(), replaced.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    return replaced;
}

std::string serialise(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace

bool XMLTreeNodePredicate::operator()(pugi::xml_node node) const {
    if (node.type() != pugi::node_element)
        return false;
    if (!nodeName.empty() && !textEquals(node.name(), nodeName, caseSensitive))
        return false;
    if (attributeName.empty())
        return true;
    const pugi::xml_attribute attribute = node.attribute(attributeName.c_str());
    if (!attribute)
        return false;
    return attributeValue.empty() || textEquals(attribute.value(), attributeValue, caseSensitive);
}

XMLTree::XMLTree() : state_(std::make_shared<LoadState>()) {}

XMLTree::XMLTree(const fs::path& path) : XMLTree() { init(path); }

XMLTree::XMLTree(pugi::xml_node node, const fs::path& path) : XMLTree() {
    // Origin marks inside the copied node are kept, so a later save still sends marked elements to
    // their files.
    root = append_copy(node);
    filePath = path.string();
}

XMLTree::XMLTree(const std::vector<pugi::xml_node>& nodes, const fs::path& path) : XMLTree() {
    for (pugi::xml_node node : nodes) {
        const pugi::xml_node copy = append_copy(node);
        if (!root)
            root = copy;
    }
    filePath = path.string();
}

// partOfLoad_ stops beginLoad from replacing the shared state, so what a folder file's load learns
// is recorded for the whole load.
XMLTree::XMLTree(std::shared_ptr<LoadState> state) : state_(std::move(state)), partOfLoad_(true) {}

XMLTree::~XMLTree() = default;

void XMLTree::beginLoad() {
    // Each init entry point calls this first; a top-level tree forgets its earlier load, so a
    // reload keeps no old replaced elements.
    if (!partOfLoad_)
        state_ = std::make_shared<LoadState>();
}

bool XMLTree::init(const fs::path& path) {
    beginLoad();
    // An empty path stands for the current folder, loaded through the file beside it that bears
    // its name.
    if (path.empty())
        return initDirectory(fs::current_path());
    // status() reports a missing file or a path part that is not a folder as not_found and throws otherwise.
    const fs::file_status status = fs::status(path);
    if (!fs::exists(status))
        return false;
    if (fs::is_directory(status))
        return initDirectory(path);
    return initXMLFile(path);
}

bool XMLTree::initDirectory(const fs::path& directory) {
    beginLoad();
    // "aircraft/" names the folder "aircraft" as well.
    const fs::path folder = directory.has_filename() ? directory : directory.parent_path();
    if (!folder.has_parent_path())
        return false;
    // "/data/aircraft" loads "/data/aircraft.xml"; a relative single name such as "aircraft/" has
    // no parent part and gives false.
    return initXMLFile(fs::absolute(folder.parent_path() / (folder.stem().string() + ".xml")));
}

bool XMLTree::initXMLFile(const fs::path& file) {
    beginLoad();
    if (fs::is_regular_file(fs::status(file))) {
        const pugi::xml_parse_result parsed = load_file(file.c_str());
        // load_file frees the old nodes, so the old root handle is cleared first.
        root = pugi::xml_node();
        filePath = file.string();
        // A file holding no element is not marked unparsed, so it can still be written later.
        if (!parsed && parsed.status != pugi::status_no_document_element)
            state_->unparsedFiles.insert(filePath);
        dropOriginMarks(*this);
    }

    const std::string stem = file.stem().string();
    // The top-level element named like the stem is taken, else the first element, else a new one
    // named like the stem; a missing file reaches the last case and leaves filePath unchanged.
    root = child(stem.c_str());
    if (!root)
        root = find_child([](pugi::xml_node node) { return node.type() == pugi::node_element; });
    if (!root)
        root = append_child(stem.c_str());
    if (!filePath.empty()) {
        std::size_t position = 0;
        // Counts every top-level node before the root, declarations and comments included: a
        // declaration followed by the root gives 1.
        for (pugi::xml_node node = first_child(); node && node != root; node = node.next_sibling())
            ++position;
        state_->rootPositions[filePath] = position;
    }

    const fs::path folder = file.parent_path() / stem;
    if (!fs::is_directory(fs::status(folder)))
        return true;
    // A folder reached again, through a symbolic link, is not read again.
    if (!state_->readFolders.insert(fs::canonical(folder).string()).second)
        return true;
    // directory_iterator gives no fixed order, so when two folder files hold the same name and id,
    // which one stays is not fixed; ".XML" endings are skipped.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        mergeFolderFile(folder / entry.path().filename());
    }
    return true;
}

void XMLTree::mergeFolderFile(const fs::path& file) {
    // The part shares state_, so its own folder merges and replacements are recorded in the same
    // LoadState.
    XMLTree part(state_);
    part.init(file);
    const std::string origin = file.string();
    for (pugi::xml_node node : part.children()) {
        node.remove_attribute(kOrigin);
        node.append_attribute(kOrigin) = origin.c_str();
        if (const pugi::xml_attribute id = node.attribute("id")) {
            const XMLTreeNodePredicate sameElement{false, node.name(), "id", id.value()};
            // Every matching child goes, duplicates too; each is kept while still under the root,
            // since keepReplaced counts the nodes before it.
            while (const pugi::xml_node replaced = root.find_child(sameElement)) {
                keepReplaced(replaced);
                root.remove_child(replaced);
            }
        }
        root.append_copy(node);
    }
}

void XMLTree::keepReplaced(pugi::xml_node replaced) {
    const bool ownChild = !replaced.attribute(kOrigin);
    // An unmarked child belongs to the main file; a marked one was a top-level node of its folder
    // file.
    const std::string file = ownChild ? filePath : originOf(replaced);
    if (file.empty())
        return;
    // Its position in its file: the nodes of the same file before it, plus those replaced earlier that stood
    // before it.
    std::size_t position = 0;
    for (pugi::xml_node node = root.first_child(); node != replaced; node = node.next_sibling())
        if (originOf(node) == (ownChild ? std::string() : file))
            ++position;
    auto& kept = (ownChild ? state_->replacedChildren : state_->replacedTopNodes)[file];
    std::vector<std::size_t> earlier;
    for (const auto& r : kept)
        earlier.push_back(r.position);
    std::sort(earlier.begin(), earlier.end());
    // Ascending order lets one shift carry the position past the next entry: entries at 1 and 2
    // with a count of 1 give 2, then 3.
    for (std::size_t p : earlier)
        if (p <= position)
            ++position;
    // Stored in state_->kept so the copy outlives the removed node; its mark goes because it is
    // written inside its own file.
    pugi::xml_node copy = state_->kept.append_copy(replaced);
    copy.remove_attribute(kOrigin);
    kept.push_back({position, copy});
}

bool XMLTree::save() {
    std::vector<pugi::xml_node> nodes;
    // Stays at the largest size_t when the root is not a top-level node, which skips the restoring
    // of replaced children below.
    std::size_t rootPosition = static_cast<std::size_t>(-1);
    for (pugi::xml_node node : children()) {
        if (node == root)
            rootPosition = nodes.size();
        nodes.push_back(node);
    }
    return writeFile(filePath, std::move(nodes), rootPosition);
}

bool XMLTree::writeFile(const std::string& path, std::vector<pugi::xml_node> nodes, std::size_t rootPosition) const {
    // Ascending positions, each clamped to the current end, so a position past the end appends.
    if (const auto it = state_->replacedTopNodes.find(path); it != state_->replacedTopNodes.end())
        for (const auto& replaced : byPosition(it->second))
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(std::min(replaced.position, nodes.size())),
                         replaced.node);

    pugi::xml_document document;
    std::vector<pugi::xml_node> copies;
    for (pugi::xml_node node : nodes) {
        pugi::xml_node copy = document.append_copy(node);
        // Only top-level marks go here; nested ones are still needed just below to find merged
        // elements.
        copy.remove_attribute(kOrigin);
        copies.push_back(copy);
    }

    // Merged elements go to their own files, with the elements merged into them in turn.
    std::vector<pugi::xml_node> merged;
    for (pugi::xml_node copy : copies)
        collectMerged(copy, merged);
    std::map<std::string, std::vector<pugi::xml_node>> byFile;
    for (pugi::xml_node node : merged)
        byFile[originOf(node)].push_back(node);
    for (const auto& [file, fileNodes] : byFile) {
        const auto position = state_->rootPositions.find(file);
        // A file's call gets its top-level nodes and its recorded root position, 0 when none was
        // recorded, and writes its own merged elements in turn.
        writeFile(file, fileNodes, position != state_->rootPositions.end() ? position->second : 0);
    }
    // Removed only after the recursive calls have copied them into their own documents.
    for (pugi::xml_node node : merged)
        node.parent().remove_child(node);

    // The file's own elements that folder files replaced at load go back where they stood.
    const auto replacedChildren = state_->replacedChildren.find(path);
    if (rootPosition < copies.size() && replacedChildren != state_->replacedChildren.end()) {
        pugi::xml_node rootCopy = copies[rootPosition];
        for (const auto& replaced : byPosition(replacedChildren->second)) {
            pugi::xml_node before = rootCopy.first_child();
            // Steps position siblings from the root copy's first child; with fewer left, the
            // element is appended.
            for (std::size_t i = 0; before && i < replaced.position; ++i)
                before = before.next_sibling();
            if (before)
                rootCopy.insert_copy_before(replaced.node, before);
            else
                rootCopy.append_copy(replaced.node);
        }
    }

    // A file that did not parse is never rewritten from the part that did.
    if (path.empty() || state_->unparsedFiles.count(path) != 0)
        return false;
    // Merged files were written above, so they are saved even when this file is refused.
    return util::replaceFileContent(path, serialise(document));
}

bool XMLTree::saveToFile(const fs::path& path) {
    pugi::xml_document document;
    document.append_copy(root);
    return util::replaceFileContent(path, serialise(document));
}

}  // namespace yarlo
