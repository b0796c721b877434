// Writing side of the XML access: builder, exact output bytes, result codes and
// the guarantee that a failed write keeps the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "xml/xml_access.h"

namespace {

// Builds documents in memory or by parsing, writes them with XmlWriteFile and compares the bytes
// on disk, read back here, with the exact expected text. The fixture gives each test its own
// folder and lists what is in it, which shows whether a write left a temporary file behind.
// Besides the layout, the tests cover what happens to the target: it is replaced whole, keeps its
// mode and its symbolic link, and survives a failed write unchanged. A file that cannot be opened
// reads as an empty string, so a caller must rule that out where it matters.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class XmlWriteTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kavo_xml_write_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Names of the files in the test folder, to see that no temporary is left.
  std::vector<std::string> Files() const {
    // Lists folders as well as files. The names are sorted because directory_iterator gives no
    // fixed order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Covers an empty value, the characters that need escaping, non-ASCII text and three levels of
  // nesting. The golden file holds the exact output of this tree, so a change here needs the same
  // change there.
  static CXmlNode Sample() {
    CXmlNode root = XmlCreateDocument("wurzelKAVELIN");
    // AddChild returns a handle to the new child, so the attribute goes to the child and not to
    // the root. The handle may be dropped at once, since the node belongs to the shared document.
    root.AddChild("EditAlarmNr").AddAttribute("value", "0123456");
    root.AddChild("EditPin").AddAttribute("value", "");
    root.AddChild("Special").AddAttribute("value", "a&b<c>d\"e'f");
    CXmlNode group = root.AddChild("Group");
    group.AddAttribute("name", "g");
    group.AddAttribute("kind", "2");
    group.AddChild("Inner").AddAttribute("value", "\xC3\xA4\xD0\x96");
    group.AddChild("Deeper").AddChild("Leaf");
    root.AddChild("Last");
    return root;
  }

  std::filesystem::path dir_;
};

TEST_F(XmlWriteTest, GoldenBytes) {
  const auto path = dir_ / "out.xml";
  ASSERT_EQ(XmlWriteFile(Sample(), path.string()), XML_OK);
  const std::string golden =
      ReadAll(std::filesystem::path(KAVO_SOURCE_DIR) / "tests/xml/golden/writer_layout.xml");
  // Without this check a missing golden file would read as empty and show up only as a confusing
  // difference.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadAll(path), golden);
  EXPECT_EQ(Files(), std::vector<std::string>{"out.xml"});
}

TEST_F(XmlWriteTest, AnyNodeWritesTheWholeDocument) {
  CXmlNode root = XmlCreateDocument("r");
  // The handle points two levels down, yet the expected output starts at the top element r.
  CXmlNode leaf = root.AddChild("a").AddChild("b");
  const auto path = dir_ / "any.xml";
  ASSERT_EQ(XmlWriteFile(leaf, path.string()), XML_OK);
  EXPECT_EQ(ReadAll(path),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>\n\t<a>\n\t\t<b/>\n\t</a>\n</r>\n");

  // Writes to the same path again; the shorter result shows that nothing of the first document
  // remains.
  ASSERT_EQ(XmlWriteFile(XmlCreateDocument("alone"), path.string()), XML_OK);
  EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<alone/>\n");
}

TEST_F(XmlWriteTest, RoundTripKeepsValues) {
  // An XML reader turns a literal tab or line break in an attribute into a blank, so these survive
  // only if written as character references. The text "&amp;" has to come back as those five
  // characters, not as a single ampersand.
  const std::string values[] = {"", "plain", "a&b<c>d\"e'f", "tab\tline\nreturn\r",
                                "&amp; stays literal", "\xE2\x82\xAC \xF0\x9F\x94\x8B"};
  CXmlNode root = XmlCreateDocument("wurzelKAVELIN");
  for (std::size_t i = 0; i < std::size(values); ++i) {
    root.AddChild("v" + std::to_string(i)).AddAttribute("value", values[i]);
  }
  const auto path = dir_ / "round.xml";
  ASSERT_EQ(XmlWriteFile(root, path.string()), XML_OK);
  XmlResult result;
  const CXmlNode read = XmlParseFile(path.string(), "wurzelkavelin", result);
  ASSERT_EQ(result.code, XML_OK) << XmlErrorText(result.code);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    // Comparing with an optional keeps the empty value apart from a lost attribute.
    EXPECT_EQ(read.Child("V" + std::to_string(i)).Attribute("VALUE"),
              std::optional<std::string>(values[i]));
  }
}

TEST_F(XmlWriteTest, ParsedDocumentIsWrittenBack) {
  XmlResult result;
  const std::string xml = "<l><a x='1'>text &amp; more</a><b>one<br/>two</b><!-- gone --></l>";
  const CXmlNode top = XmlParseBuffer(xml.data(), xml.size(), "l", result);
  ASSERT_EQ(result.code, XML_OK);
  const auto path = dir_ / "parsed.xml";
  ASSERT_EQ(XmlWriteFile(top.Child("b"), path.string()), XML_OK);
  // An element with text alone stays on one line. Once text and elements are mixed, each part gets
  // its own indented line. The comment from the input is not written.
  EXPECT_EQ(ReadAll(path),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<l>\n"
            "\t<a x=\"1\">text &amp; more</a>\n\t<b>\n\t\tone\n\t\t<br/>\n\t\ttwo\n\t</b>\n</l>\n");
  const CXmlNode again = XmlParseFile(path.string(), "l", result);
  ASSERT_EQ(result.code, XML_OK);
  // The indentation added around the text is trimmed again on reading, so the fragments are the
  // same as before the write.
  EXPECT_EQ(again.Child("b").JoinedFragments(), "one\ntwo");
  EXPECT_EQ(again.Child("a").Fragment(0), "text & more");
}

TEST_F(XmlWriteTest, BuilderRefusesBadNamesAndReplacesAttributes) {
  EXPECT_TRUE(XmlCreateDocument("").IsEmpty());
  EXPECT_TRUE(XmlCreateDocument("a b").IsEmpty());
  CXmlNode root = XmlCreateDocument("r");
  for (const char* bad : {"", "1abc", "a<b", "a b", "a\"", "-x"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(root.AddChild(bad).IsEmpty());
    // Gives no result to check; the refusal shows in the final file, where r carries a single
    // attribute.
    root.AddAttribute(bad, "v");
  }
  root.AddAttribute("Value", "1");
  // Attribute names match without regard to case, so this replaces the value; the first spelling
  // is kept, as the output Value="2" shows.
  root.AddAttribute("VALUE", "2");
  EXPECT_EQ(root.Attribute("value"), std::optional<std::string>("2"));
  const auto path = dir_ / "b.xml";
  ASSERT_EQ(XmlWriteFile(root, path.string()), XML_OK);
  EXPECT_EQ(ReadAll(path),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r Value=\"2\"/>\n");
}

TEST_F(XmlWriteTest, CannotOpen) {
  std::filesystem::create_directories(dir_ / "sub");
  const std::string cases[] = {
      (dir_ / "no_such_folder" / "x.xml").string(),
      (dir_ / "sub").string(),  // a folder
      "",
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(XmlWriteFile(Sample(), path), XML_CANNOT_OPEN_FOR_WRITING);
  }
  // An empty handle has no document to write. It gives the same code although the path itself is
  // usable, and the listing below shows that no file was created.
  EXPECT_EQ(XmlWriteFile(CXmlNode(), (dir_ / "empty.xml").string()),
            XML_CANNOT_OPEN_FOR_WRITING);
  EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
}

TEST_F(XmlWriteTest, ReplacesAnExistingFileWhole) {
  const auto path = dir_ / "config.xml";
  // Much longer than the new document, so any old bytes left at the end would show in the
  // comparison.
  std::ofstream(path, std::ios::binary) << std::string(10000, 'x');
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(XmlWriteFile(XmlCreateDocument("short"), path.string()), XML_OK);
  EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<short/>\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask removes the file-type bits. Mode 0640 has to be carried over from the old file, since
  // a newly created one normally gets a different mode.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Files(), std::vector<std::string>{"config.xml"});
}

TEST_F(XmlWriteTest, FollowsSymbolicLinks) {
  const auto real = dir_ / "real.xml";
  const auto link = dir_ / "link.xml";
  std::ofstream(real, std::ios::binary) << "old";
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(XmlWriteFile(XmlCreateDocument("n"), link.string()), XML_OK);
  // Replacing the link itself by a regular file would leave the real file with its old content.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(real), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<n/>\n");
}

// A name at the length limit leaves no room for the usual temporary suffix; the
// write still succeeds.
TEST_F(XmlWriteTest, LongFileName) {
  // 250 characters plus ".xml" make 254, one below the usual limit of 255 bytes for a file name.
  const auto path = dir_ / (std::string(250, 'n') + ".xml");
  ASSERT_EQ(XmlWriteFile(XmlCreateDocument("long"), path.string()), XML_OK);
  EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<long/>\n");
  EXPECT_EQ(Files().size(), 1u);
}

// A write that fails half way (here: the file-size limit) reports 15 and leaves
// the previous file exactly as it was, with no temporary left behind.
TEST_F(XmlWriteTest, FailedWriteKeepsThePreviousFile) {
  const auto path = dir_ / "config.xml";
  const std::string previous = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<wurzelKAVELIN/>\n";
  std::ofstream(path, std::ios::binary) << previous;

  CXmlNode root = XmlCreateDocument("wurzelKAVELIN");
  // Each element carries a value of 50 characters, so 200 of them exceed the limit of 1000 bytes
  // set below many times over.
  for (int i = 0; i < 200; ++i) {
    root.AddChild("Edit" + std::to_string(i)).AddAttribute("value", std::string(50, 'v'));
  }
  rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. It must be ignored before the limit is lowered, so that
  // the write fails with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. A process without privileges could not raise the hard limit
  // again, and the limit would then stay for the tests that follow.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The code is stored and checked only after limit and handler are restored; an ASSERT in between
  // could leave the test with the small limit still in force.
  const TXmlResultCode code = XmlWriteFile(root, path.string());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(code, XML_CANNOT_WRITE);
  EXPECT_EQ(ReadAll(path), previous);
  EXPECT_EQ(Files(), std::vector<std::string>{"config.xml"});
}

}  // namespace
