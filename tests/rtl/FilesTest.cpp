/*
 * Checks the functions that take file names apart, which need no disk, and those that make
 * folders, delete files and save or load string lists. Disk tests get a folder name of their own
 * from the fixture and check the saved lists byte by byte. The fixture clears that folder before
 * and after a test but leaves making it to the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {

class RtlFilesTest : public testing::Test {
protected:
    // The process id and the test's name keep runs at the same time apart, and clearing first
    // drops what a broken-off run left. The folder does not exist afterwards.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("norva_rtl_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Binary mode without decoding, so line ends and a byte order mark stay visible. A file that
    // can't be opened reads as an empty string.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};

TEST(RtlFileNames, PartsOfAName) {
    EXPECT_EQ(ExtractFilePath("/tmp/a/b.pdf"), "/tmp/a/");
    EXPECT_EQ(ExtractFileDir("/tmp/a/b.pdf"), "/tmp/a");
    EXPECT_EQ(ExtractFileName("/tmp/a/b.pdf"), "b.pdf");
    EXPECT_EQ(ExtractFileExt("/tmp/a/b.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFileExt("/tmp/a.d/b"), "");
    // A backslash ends a folder just as a slash does.
    EXPECT_EQ(ExtractFileName("C:\\Modelos\\Nota.doc"), "Nota.doc");
    EXPECT_EQ(ExtractFilePath("C:\\Modelos\\Nota.doc"), "C:\\Modelos\\");
    EXPECT_EQ(ExtractFileName("plain"), "plain");
    EXPECT_EQ(ChangeFileExt("/x/nota.xml", ".pdf"), "/x/nota.pdf");
    EXPECT_EQ(ChangeFileExt("/x/nota", ".pdf"), "/x/nota.pdf");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
}

TEST_F(RtlFilesTest, ForceDirectoriesAndExistence) {
    std::string deep = Path("a/b/c");
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    std::ofstream(Path("a/f.txt")) << "x";
    EXPECT_TRUE(FileExists(Path("a/f.txt")));
    EXPECT_TRUE(DeleteFile(Path("a/f.txt")));
    EXPECT_FALSE(FileExists(Path("a/f.txt")));
    EXPECT_FALSE(DeleteFile(Path("a/f.txt")));
}

TEST_F(RtlFilesTest, SaveAndLoadInEachEncoding) {
    ForceDirectories(dir_.string());
    TStringList list;
    list.Add("Ação");
    list.Add("nº 5 é");

    list.SaveToFile(Path("ansi.txt"));
    EXPECT_EQ(Bytes(Path("ansi.txt")), "A\xE7\xE3o\r\nn\xBA 5 \xE9\r\n");
    list.SaveToFile(Path("latin1.txt"), TEncoding::Latin1());
    EXPECT_EQ(Bytes(Path("latin1.txt")), "A\xE7\xE3o\r\nn\xBA 5 \xE9\r\n");
    list.SaveToFile(Path("utf8.txt"), TEncoding::UTF8());
    // The literal is split because a hex escape takes in every hex digit that follows: \xBF right
    // before the A would read as \xBFA.
    EXPECT_EQ(Bytes(Path("utf8.txt")), "\xEF\xBB\xBF" "Ação\r\nnº 5 é\r\n");
    list.SetWriteBOM(false);
    list.SaveToFile(Path("utf8-nobom.txt"), TEncoding::UTF8());
    EXPECT_EQ(Bytes(Path("utf8-nobom.txt")), "Ação\r\nnº 5 é\r\n");

    // With nullptr the load gets no encoding and must still read both the ANSI file and the marked
    // UTF-8 one. The unmarked UTF-8 file is loaded only with its encoding named.
    const std::pair<std::string, const TEncoding*> loads[] = {{"ansi.txt", nullptr},
                                                              {"utf8.txt", nullptr},
                                                              {"latin1.txt", &TEncoding::Latin1()},
                                                              {"utf8.txt", &TEncoding::UTF8()},
                                                              {"utf8-nobom.txt", &TEncoding::UTF8()}};
    for (const auto& [name, encoding] : loads) {
        TStringList back;
        if (encoding)
            back.LoadFromFile(Path(name), *encoding);
        else
            back.LoadFromFile(Path(name));
        EXPECT_TRUE(back.Equals(list)) << name << ": " << back.Text();
    }
}

TEST_F(RtlFilesTest, MissingFilesRaise) {
    TStringList list;
    try {
        list.LoadFromFile(Path("none.txt"));
        FAIL();
    } catch (const EFOpenError& e) {
        // Found at position 0 means the message starts with this text; what follows is left open.
        EXPECT_EQ(e.Message().rfind("Cannot open file \"" + Path("none.txt") + "\".", 0), 0u) << e.Message();
    }
    EXPECT_THROW(list.SaveToFile(Path("no/such/dir/x.txt")), EFCreateError);
}

}  // namespace
