/*
 * Checks that XMLTree loads a main XML file merged with the .xml files in the folder named after
 * it, and saves each element back to its source. Each folder file's top elements join the root: an
 * element of the same name and a case-insensitively equal id is replaced, and one with no id is
 * added. A merged element gets a _filepath_ mark naming its file, and marks found in file text are
 * dropped. A nested file's own folder merges into that file's top element. Saving groups elements
 * by mark, leaves the marks out of the output and writes one file per source.
 */
#include "framework/core/xml/XMLTree.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using yarlo::XMLTree;
using yarlo::XMLTreeNodePredicate;

namespace {

void write(const fs::path& path, const std::string& text) {
    // Parent folders are created first, so tests can write into nested folders that do not exist
    // yet. Binary mode leaves the text unchanged.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string raw(pugi::xml_node node) {
    std::ostringstream out;
    // format_raw prints with no indentation or newlines, so expected strings fit on one line.
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// The children of a node, written out and sorted (folder listings come in no fixed order).
std::vector<std::string> sortedChildren(pugi::xml_node node) {
    std::vector<std::string> out;
    for (pugi::xml_node child : node.children())
        out.push_back(raw(child));
    std::sort(out.begin(), out.end());
    return out;
}

// This is the mark a merged element shows in raw output, with its leading space.
std::string mark(const fs::path& path) { return " _filepath_=\"" + path.string() + "\""; }

class XMLTreeTest : public ::testing::Test {
protected:
    // Each fixture builds its own temporary folder. The main file and the folder named after its
    // stem sit side by side.
    quorin::test::TempDir dir{"xmltree"};
    fs::path mainFile() const { return dir / "aircraft.xml"; }
    fs::path folder() const { return dir / "aircraft"; }
};

}  // namespace

TEST_F(XMLTreeTest, FolderElementReplacesSameNamedElementWithSameId) {
    write(mainFile(), "<aircraft><acf id=\"b738\"><door/></acf><acf id=\"a320\"/></aircraft>");
    // "B738" matches "b738" because ids are compared without case.
    write(folder() / "extra.xml", "<acf id=\"B738\"><door name=\"new\"/></acf>");
    XMLTree tree(mainFile());
    EXPECT_EQ(tree.filePath, mainFile().string());
    ASSERT_EQ(std::string(tree.root.name()), "aircraft");
    // The tree acts as the document itself, so its top child named aircraft is the root.
    EXPECT_EQ(tree.root, tree.child("aircraft"));
    // The replaced b738 leaves its place, and the folder's copy is appended after the remaining
    // children with its mark. Elements from the main file carry no mark.
    EXPECT_EQ(raw(tree.root), "<aircraft><acf id=\"a320\"/><acf id=\"B738\"" + mark(folder() / "extra.xml") +
                                  "><door name=\"new\"/></acf></aircraft>");
}

TEST_F(XMLTreeTest, WhichFolderEntriesMergeAndHow) {
    write(mainFile(), "<aircraft><acf id=\"x\"/><acf id=\"y\"/><acf/><door id=\"x\"/></aircraft>");
    write(folder() / "plain.xml", "<acf name=\"no id\"/>");   // no id: added beside the others
    write(folder() / "any.xml", "<acf id=\"\"/>");            // empty id: removes every acf with an id
    write(folder() / "note.XML", "<acf id=\"caps\"/>");       // not ".xml"
    write(folder() / ".xml", "<acf id=\"dot\"/>");            // a dot name has no extension
    write(folder() / "readme.txt", "<acf id=\"txt\"/>");
    write(folder() / "sub.xml" / "inner.xml", "<acf id=\"deep\"/>");   // a folder, not a file
    write(folder() / "a.xml", "<a><acf id=\"in-a\"/></a>");
    write(folder() / "a" / "b.xml", "<b id=\"b1\"/>");   // a.xml's own folder, merged into a.xml's top
    // The link ends in .xml and is read as a file of its own, so the id-less acf appears twice
    // with two marks.
    fs::create_symlink(folder() / "plain.xml", folder() / "link.xml");

    XMLTree tree(mainFile());
    // Sorted because folder order is not fixed. The empty id of any.xml removed acf x and y but
    // kept the id-less acf and the door with id x. The .XML, dot-named, .txt and folder entries
    // added nothing.
    EXPECT_EQ(sortedChildren(tree.root),
              (std::vector<std::string>{"<a" + mark(folder() / "a.xml") + "><acf id=\"in-a\"/><b id=\"b1\"" +
                                            mark(folder() / "a" / "b.xml") + "/></a>",
                                        "<acf id=\"\"" + mark(folder() / "any.xml") + "/>",
                                        "<acf name=\"no id\"" + mark(folder() / "link.xml") + "/>",
                                        "<acf name=\"no id\"" + mark(folder() / "plain.xml") + "/>", "<acf/>",
                                        "<door id=\"x\"/>"}));
}

TEST_F(XMLTreeTest, RootAndFileChoice) {
    // The first top element is the root when none is named after the file.
    write(dir / "doors.xml", "<table><door/></table><second/>");
    // d.xml's door finds no door with id 1 and is added, so table ends with two children. The
    // second top element, second, stays outside the root.
    write(dir / "doors" / "d.xml", "<door id=\"1\"/>");
    XMLTree doors(dir / "doors.xml");
    EXPECT_EQ(std::string(doors.root.name()), "table");
    EXPECT_EQ(std::distance(doors.root.children().begin(), doors.root.children().end()), 2);

    // A folder alone: a new root named after it, and no main file.
    write(dir / "lonely" / "l.xml", "<door id=\"1\"/>");
    // No lonely.xml exists beside the folder, so the path stays empty.
    XMLTree lonely(dir / "lonely");
    EXPECT_EQ(lonely.filePath, "");
    EXPECT_EQ(raw(lonely.root), "<lonely><door id=\"1\"" + mark(dir / "lonely" / "l.xml") + "/></lonely>");

    // A folder path loads the file of the same name beside it, made absolute.
    for (const fs::path& path : {dir / "doors", dir / "doors/"}) {
        // A trailing slash resolves to the same sibling file.
        XMLTree byFolder;
        EXPECT_TRUE(byFolder.init(path)) << path;
        EXPECT_EQ(byFolder.filePath, (dir / "doors.xml").string());
        EXPECT_EQ(std::string(byFolder.root.name()), "table");
    }

    // Paths that do not exist.
    for (const fs::path& path : {dir / "missing.xml", dir / "doors.xml" / "below-a-file.xml"}) {
        XMLTree missing;
        // A missing path, or one below a regular file, makes init return false and leaves the tree
        // with no root and no children.
        EXPECT_FALSE(missing.init(path)) << path;
        EXPECT_FALSE(missing.first_child());
        EXPECT_FALSE(missing.root);
    }

    // An empty path means the working folder.
    const fs::path previous = fs::current_path();
    // The working folder is process-wide, so it is restored before any assertion runs.
    fs::current_path(dir / "doors");
    XMLTree byWorkingFolder;
    const bool loaded = byWorkingFolder.init(fs::path());
    fs::current_path(previous);
    EXPECT_TRUE(loaded);
    // filePath is absolute, so it is compared by identity with fs::equivalent rather than as text.
    EXPECT_TRUE(fs::equivalent(byWorkingFolder.filePath, dir / "doors.xml"));
}

TEST_F(XMLTreeTest, MarksInFileContentAreDropped) {
    const fs::path victim = dir / "victim.xml";
    write(victim, "<keep/>");
    // Every _filepath_ in file text is removed on load, so save never treats it as a target. The
    // named file keeps its content, and the main file is written without marks.
    write(mainFile(), "<aircraft _filepath_=\"" + victim.string() + "\"><acf id=\"1\" _filepath_=\"" + victim.string() +
                          "\"><door _filepath_=\"" + victim.string() + "\"/></acf></aircraft>");
    write(folder() / "f.xml", "<acf id=\"2\"><door _filepath_=\"" + victim.string() + "\"/></acf>");
    XMLTree tree(mainFile());
    // Only the merged element carries a mark, and it names its real source.
    EXPECT_EQ(raw(tree.root), "<aircraft><acf id=\"1\"><door/></acf><acf id=\"2\"" + mark(folder() / "f.xml") +
                                  "><door/></acf></aircraft>");
    EXPECT_TRUE(tree.save());
    EXPECT_EQ(read(victim), "<keep/>");
    EXPECT_EQ(read(mainFile()).find("_filepath_"), std::string::npos);
}

TEST_F(XMLTreeTest, SaveWritesEveryElementToItsOwnFile) {
    write(mainFile(), "<aircraft><acf id=\"b738\"/><acf id=\"a320\"><door name=\"main\"/></acf></aircraft>");
    write(folder() / "extra.xml", "<acf id=\"B738\"><door name=\"extra\"/></acf>");
    write(folder() / "a.xml", "<a><door name=\"a\"/></a>");
    write(folder() / "a" / "b.xml", "<b><door name=\"b\"/></b>");
    XMLTree tree(mainFile());
    // The first acf in the merged root is a320, because b738 was replaced and B738 moved to the
    // end. The edit therefore belongs to the main file.
    tree.root.child("acf").child("door").attribute("name") = "edited";
    EXPECT_TRUE(tree.save());
    // The marks stay on the tree: a second save writes the same files again.
    const std::string extra = read(folder() / "extra.xml");
    // Deleting the file and saving again rebuilds it the same, because the marks are still on the
    // tree.
    fs::remove(folder() / "extra.xml");
    EXPECT_TRUE(tree.save());
    EXPECT_EQ(read(folder() / "extra.xml"), extra);
    // Saved files start with a declaration, indent with tabs and write a space before "/>".
    EXPECT_EQ(extra, "<?xml version=\"1.0\"?>\n<acf id=\"B738\">\n\t<door name=\"extra\" />\n</acf>\n");
    // The main file lists b738 in its old place although the tree shows B738. The replaced element
    // is kept for saving.
    EXPECT_EQ(read(mainFile()),
              "<?xml version=\"1.0\"?>\n<aircraft>\n\t<acf id=\"b738\" />\n\t<acf id=\"a320\">\n"
              "\t\t<door name=\"edited\" />\n\t</acf>\n</aircraft>\n");

    for (const fs::path& file : {mainFile(), folder() / "extra.xml", folder() / "a.xml", folder() / "a" / "b.xml"}) {
        const std::string text = read(file);
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << file;
        EXPECT_EQ(text.find("_filepath_"), std::string::npos) << file;
    }
    // b.xml's element goes back to b.xml and is left out of a.xml, though it was merged under a.
    EXPECT_EQ(read(folder() / "a" / "b.xml"), "<?xml version=\"1.0\"?>\n<b>\n\t<door name=\"b\" />\n</b>\n");
    EXPECT_NE(read(folder() / "a.xml").find("<door name=\"a\" />"), std::string::npos);
    EXPECT_EQ(read(folder() / "a.xml").find("<b"), std::string::npos);

    // Loading what was written gives the same tree.
    XMLTree again(mainFile());
    // Sorted because folder files merge in no fixed order.
    EXPECT_EQ(sortedChildren(again.root), sortedChildren(tree.root));
    EXPECT_NE(raw(again.root).find("edited"), std::string::npos);
    // No temporary file is left behind.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(XMLTreeTest, SaveKeepsReplacedElementsAndEveryTopElement) {
    // The main file has a second top element, extra, which lies outside the root.
    write(mainFile(), "<aircraft><acf id=\"1\"/><acf id=\"2\"/><acf id=\"3\"/><acf id=\"4\"/></aircraft><extra/>");
    write(folder() / "two.xml", "<acf id=\"3\" v=\"new\"/><acf id=\"2\" v=\"new\"/>");
    // Both doors have id d, so in the tree the second replaces the first, and the id-less door is
    // added.
    write(folder() / "dup.xml", "<door id=\"d\" v=\"first\"/><door id=\"d\" v=\"second\"><a/></door><door/>");
    XMLTree tree(mainFile());
    EXPECT_EQ(
        sortedChildren(tree.root),
        (std::vector<std::string>{"<acf id=\"1\"/>", "<acf id=\"2\" v=\"new\"" + mark(folder() / "two.xml") + "/>",
                                  "<acf id=\"3\" v=\"new\"" + mark(folder() / "two.xml") + "/>", "<acf id=\"4\"/>",
                                  "<door" + mark(folder() / "dup.xml") + "/>",
                                  "<door id=\"d\" v=\"second\"" + mark(folder() / "dup.xml") + "><a/></door>"}));
    ASSERT_TRUE(tree.save());
    // The main file gets back the original acf 2 and 3 in their places, along with its second top
    // element.
    EXPECT_EQ(read(mainFile()),
              "<?xml version=\"1.0\"?>\n<aircraft>\n\t<acf id=\"1\" />\n\t<acf id=\"2\" />\n\t<acf id=\"3\" />\n"
              "\t<acf id=\"4\" />\n</aircraft>\n<extra />\n");
    EXPECT_EQ(read(folder() / "two.xml"),
              "<?xml version=\"1.0\"?>\n<acf id=\"3\" v=\"new\" />\n<acf id=\"2\" v=\"new\" />\n");
    // dup.xml is written with both same-id doors in their first order, though the tree holds only
    // the second.
    EXPECT_EQ(read(folder() / "dup.xml"),
              "<?xml version=\"1.0\"?>\n<door id=\"d\" v=\"first\" />\n<door id=\"d\" v=\"second\">\n\t<a />\n</door>\n"
              "<door />\n");

    XMLTree again(mainFile());
    EXPECT_EQ(sortedChildren(again.root), sortedChildren(tree.root));
}

TEST_F(XMLTreeTest, ReplacedElementsOfANestedFileGoBackToIt) {
    write(mainFile(), "<aircraft/>");
    write(folder() / "a.xml", "<a><door id=\"1\"/><door id=\"2\"/><door id=\"3\"/></a>");
    write(folder() / "a" / "b.xml", "<door id=\"2\" v=\"b\"/>");
    XMLTree tree(mainFile());
    // Inside a, door 2 is replaced and b.xml's copy is appended last.
    EXPECT_EQ(raw(tree.root.child("a")), "<a" + mark(folder() / "a.xml") +
                                             "><door id=\"1\"/><door id=\"3\"/><door id=\"2\" v=\"b\"" +
                                             mark(folder() / "a" / "b.xml") + "/></a>");
    ASSERT_TRUE(tree.save());
    // a.xml regains its own door 2 between 1 and 3.
    EXPECT_EQ(read(folder() / "a.xml"),
              "<?xml version=\"1.0\"?>\n<a>\n\t<door id=\"1\" />\n\t<door id=\"2\" />\n\t<door id=\"3\" />\n</a>\n");
    EXPECT_EQ(read(folder() / "a" / "b.xml"), "<?xml version=\"1.0\"?>\n<door id=\"2\" v=\"b\" />\n");
}

TEST_F(XMLTreeTest, FolderReachedAgainThroughALinkIsNotReadAgain) {
    write(mainFile(), "<aircraft/>");
    write(folder() / "a.xml", "<a/>");
    // The link makes a.xml's nested folder the merged folder itself. The test checks that it is
    // read only once and that loading ends.
    fs::create_directory_symlink(folder(), folder() / "a");   // a.xml's folder is the folder itself
    XMLTree tree(mainFile());
    EXPECT_EQ(raw(tree.root), "<aircraft><a" + mark(folder() / "a.xml") + "/></aircraft>");
    EXPECT_TRUE(tree.save());
    EXPECT_EQ(read(folder() / "a.xml"), "<?xml version=\"1.0\"?>\n<a />\n");
}

TEST_F(XMLTreeTest, FilesThatDidNotParseAreNotRewritten) {
    const std::string broken = "<acf id=\"x\"><door name=\"kept\"/><door";
    write(mainFile(), "<aircraft><acf id=\"1\"/></aircraft>");
    write(folder() / "broken.xml", broken);
    XMLTree tree(mainFile());
    // Parsing stops at the error but keeps the elements read before it. Save leaves such a file as
    // it was.
    EXPECT_TRUE(tree.root.find_child_by_attribute("acf", "id", "x"));   // what did parse is there
    EXPECT_TRUE(tree.save());
    EXPECT_EQ(read(folder() / "broken.xml"), broken);

    write(mainFile(), "<aircraft><acf id=\"1\"/>");
    XMLTree brokenMain(mainFile());
    // When the main file does not parse, save returns false and the file is left unchanged.
    EXPECT_FALSE(brokenMain.save());
    EXPECT_EQ(read(mainFile()), "<aircraft><acf id=\"1\"/>");
}

TEST_F(XMLTreeTest, SaveResults) {
    // Without a main file the merged files are still written.
    write(folder() / "f.xml", "<door id=\"1\"/>");
    // With no main file beside the folder, save still writes f.xml but returns false.
    XMLTree noMain(folder());
    noMain.root.child("door").append_attribute("open") = "1";
    EXPECT_FALSE(noMain.save());
    EXPECT_FALSE(fs::exists(mainFile()));
    EXPECT_EQ(read(folder() / "f.xml"), "<?xml version=\"1.0\"?>\n<door id=\"1\" open=\"1\" />\n");

    // A target that cannot be written.
    write(dir / "file", "x");
    // The target lies under a regular file, so no folder can be created, and both save paths fail.
    XMLTree unwritable(noMain.root, dir / "file" / "inside.xml");
    EXPECT_FALSE(unwritable.saveToFile(dir / "file" / "inside.xml"));
    EXPECT_FALSE(unwritable.save());
}

TEST_F(XMLTreeTest, TreesFromNodesAndWholeTreeSnapshots) {
    write(mainFile(), "<aircraft><acf id=\"1\"/></aircraft>");
    write(folder() / "f.xml", "<acf id=\"2\"/>");
    XMLTree tree(mainFile());

    // saveToFile keeps the marks; loading the snapshot drops them.
    const fs::path snapshot = dir / "snapshot.xml";
    // saveToFile writes the whole merged tree into one file with the marks kept.
    ASSERT_TRUE(tree.saveToFile(snapshot));
    EXPECT_NE(read(snapshot).find(mark(folder() / "f.xml")), std::string::npos);
    // Loading the snapshot strips the marks, so acf 2 becomes a plain child.
    XMLTree fromSnapshot(snapshot);
    EXPECT_EQ(raw(fromSnapshot.root), "<aircraft><acf id=\"1\"/><acf id=\"2\"/></aircraft>");

    // A tree built from a node holds a copy of it under the given path.
    XMLTree single(tree.root.first_child(), dir / "single.xml");
    EXPECT_EQ(single.filePath, (dir / "single.xml").string());
    EXPECT_EQ(raw(single.root), "<acf id=\"1\"/>");
    EXPECT_NE(single.root, tree.root.first_child());   // a copy
    ASSERT_TRUE(single.save());
    EXPECT_EQ(read(dir / "single.xml"), "<?xml version=\"1.0\"?>\n<acf id=\"1\" />\n");

    // The root is the first node, and save writes every listed node to several.xml.
    XMLTree several({tree.root.first_child(), tree.root.last_child()}, dir / "several.xml");
    EXPECT_EQ(raw(several.root), "<acf id=\"1\"/>");
    ASSERT_TRUE(several.save());
    // Every top element is the file's own, whatever mark it carries.
    EXPECT_EQ(read(dir / "several.xml"), "<?xml version=\"1.0\"?>\n<acf id=\"1\" />\n<acf id=\"2\" />\n");
    // f.xml has no declaration, which shows that saving several did not rewrite the source its
    // mark names.
    EXPECT_EQ(read(folder() / "f.xml"), "<acf id=\"2\"/>");

    // A default tree has no root and no path, and save returns false.
    XMLTree empty;
    EXPECT_FALSE(empty.root);
    EXPECT_EQ(empty.filePath, "");
    EXPECT_FALSE(empty.save());
}

TEST(XMLTreeNodePredicateTest, MatchRules) {
    pugi::xml_document document;
    document.load_string("<r><Door ID=\"a\" id=\"B738\"/><door/>text</r>");
    const pugi::xml_node door = document.child("r").first_child();
    const pugi::xml_node bare = door.next_sibling();
    const pugi::xml_node text = bare.next_sibling();
    struct Case {
        XMLTreeNodePredicate predicate;
        pugi::xml_node node;
        bool matches;
    };
    // A true first field makes element names and values case-sensitive, while attribute names are
    // always exact. An empty value only needs the attribute to exist. An empty attribute name or
    // element name matches any, but never a text node.
    for (const auto& c : std::vector<Case>{{{false, "door", "id", "b738"}, door, true},
                                           {{true, "door", "id", "b738"}, door, false},
                                           {{true, "Door", "id", "B738"}, door, true},
                                           {{false, "door", "Id", ""}, door, false},   // attribute names are exact
                                           {{false, "door", "id", ""}, door, true},
                                           {{false, "door", "id", ""}, bare, false},
                                           {{false, "door", "", ""}, bare, true},
                                           {{false, "", "", ""}, bare, true},
                                           {{false, "", "", ""}, text, false},
                                           {{false, "gate", "", ""}, bare, false}})
        EXPECT_EQ(c.predicate(c.node), c.matches)
            << c.predicate.nodeName << "/" << c.predicate.attributeName << "=" << c.predicate.attributeValue;
}
