// Resumable bundle downloads and the updater's check against an in-test bundle server.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "net/TestServer.h"
#include "net/http/HttpDownload.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"
#include "update/FileUtils.h"
#include "update/MyHttp.h"
#include "update/VersionManager.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing download shows up as a
// content mismatch.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Parent folders are made first so that nested names work. The temporary stream closes at the end
// of its statement, so the bytes are on disk before the caller goes on.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// FileMd5 takes a path, so the bytes pass through a scratch file, which is overwritten and then
// removed; its path must not be one the test still needs. A digest that cannot be computed becomes
// an empty string.
std::string Md5Of(const std::string& bytes, const fs::path& scratch) {
    WriteFile(scratch, bytes);
    auto md5 = FileUtils::FileMd5(scratch.string());
    fs::remove(scratch);
    return md5.value_or("");
}

// Makes repeatable binary data. With seed 1 the first bytes are 1, 32 and 63, and the pattern
// repeats after 256 bytes; another seed shifts every byte, so two bundles never look alike.
std::string Bytes(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 31 + seed) & 0xFF));
    return s;
}

// A bundle server: files under /Android/, with the ranges and GET counts it saw.
class BundleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("quiz-bundles-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The pattern also takes slashes, so "ui/b.bundle" arrives as one name and is looked up as
        // such.
        server.http.Get(R"(/Android/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads while the test reads the same maps.
            std::scoped_lock lock(mu);
            const std::string name = req.matches[1];
            auto it = files.find(name);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            // httplib sends HEAD requests to Get handlers too; counting only real GETs keeps a
            // size query from looking like a download.
            if (req.method == "GET") {
                ++gets[name];
                ranges[name] = req.get_header_value("Range");
            }
            // The whole body is handed over even for a range request; httplib cuts out the asked
            // part itself.
            res.set_content(it->second, "application/octet-stream");
        });
        server.Start();
    }
    void TearDown() override {
        // A transfer still running would write into the folder while it is being deleted, so all
        // downloads have to end first.
        WaitFor([] { return MyHttp::Running() == 0; });
        fs::remove_all(dir);
    }
    void Serve(const std::string& name, const std::string& bytes) {
        std::scoped_lock lock(mu);
        files[name] = bytes;
    }
    int Gets(const std::string& name) {
        std::scoped_lock lock(mu);
        // A name that was never requested reads as 0, because the map creates a zero entry on
        // lookup.
        return gets[name];
    }
    std::string Range(const std::string& name) {
        std::scoped_lock lock(mu);
        return ranges[name];
    }
    std::string folder() const { return dir.string() + "/"; }

    fs::path dir;
    std::mutex mu;  // guards the maps below
    std::map<std::string, std::string> files;
    std::map<std::string, int> gets;
    std::map<std::string, std::string> ranges;
    // Last, so it stops before the maps its handler uses go away.
    TestServer server;
};

TEST_F(BundleTest, PartialFileResumesWithARangeAndAppearsOnlyWhenWhole) {
    const std::string full = Bytes(1000, 1);
    Serve("a.bundle", full);
    // The unfinished part of a download lives under the final name plus ".bmp", so planting one
    // here imitates an interrupted run.
    WriteFile(dir / "a.bundle.bmp", full.substr(0, 300));
    std::atomic<bool> ended{false};
    std::atomic<std::int64_t> lastWritten{0};
    std::atomic<bool> finalSeenEarly{false};
    // The callbacks hold references to locals of this test, so the test must wait for the end
    // before it returns.
    MyHttp::Download(
        server.base() + "/Android/a.bundle", folder(), "a.bundle", [&] { ended = true; },
        [&](const std::string&, float, std::int64_t written, std::int64_t total) {
            // The total is the size of the whole file, not the 700 bytes still to fetch, so
            // progress continues from the resumed part.
            EXPECT_EQ(total, 1000);
            lastWritten = written;
            // Checked during the transfer, because afterwards the final file is expected to exist.
            if (fs::exists(dir / "a.bundle")) finalSeenEarly = true;
        },
        Md5Of(full, dir / "scratch"), 1000);
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
    // 300 bytes are already there, at offsets 0 to 299, so the request starts at offset 300.
    EXPECT_EQ(Range("a.bundle"), "bytes=300-");
    EXPECT_EQ(lastWritten.load(), 1000);
    EXPECT_FALSE(finalSeenEarly.load());
    EXPECT_EQ(ReadAll(dir / "a.bundle"), full);
    EXPECT_FALSE(fs::exists(dir / "a.bundle.bmp"));
    EXPECT_EQ(MyHttp::progress.load(), 100.0f);
}

TEST_F(BundleTest, Md5MismatchIsNeverRenamedIntoPlace) {
    const std::string full = Bytes(1000, 2);
    Serve("b.bundle", full);
    std::string wrongStart = full.substr(0, 300);
    // One changed byte inside the first 300 leaves the resumed file at the right length of 1000,
    // so only the digest can reveal the damage.
    wrongStart[10] ^= 0x5A;
    WriteFile(dir / "b.bundle.bmp", wrongStart);
    LogCapture log;
    std::atomic<bool> ended{false};
    MyHttp::Download(
        server.base() + "/Android/b.bundle", folder(), "b.bundle", [&] { ended = true; }, nullptr,
        Md5Of(full, dir / "scratch"), 1000);
    // Waits on the count of running downloads, since the end callback must not fire for a failed
    // one and would never release the wait.
    ASSERT_TRUE(WaitFor([] { return MyHttp::Running() == 0; }));
    EXPECT_FALSE(ended.load());
    EXPECT_FALSE(fs::exists(dir / "b.bundle"));
    EXPECT_FALSE(fs::exists(dir / "b.bundle.bmp")) << "a corrupt partial must not be resumed";
    EXPECT_TRUE(log.Has("b.bundle MD5 mismatch"));
}

TEST_F(BundleTest, UnsafeNameIsRefusedBeforeAnyTransfer) {
    Serve("x", "data");
    // The address is valid and served; the local name alone is bad. A GET count of 0 therefore
    // shows that the name is checked before the network is used.
    EXPECT_FALSE(MyHttp::DownloadNow(server.base() + "/Android/x", folder(), "../x", nullptr, "", -1));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "x.bmp"));
    EXPECT_EQ(Gets("x"), 0);
}

TEST_F(BundleTest, UpdaterDownloadsWhatDiffersAndNothingWhenCurrent) {
    const std::string a = Bytes(1500, 3), b = Bytes(700, 4);
    Manifest m;
    m.Add({"a.bundle", Md5Of(a, dir / "s1"), 1500});
    m.Add({"ui/b.bundle", Md5Of(b, dir / "s2"), 700});
    Serve("a.bundle", a);
    Serve("ui/b.bundle", b);
    Serve("VersionMD5.xml", FileUtils::ManifestXml(m) + "");
    // The server also lists an entry that would escape the folder; it is refused.
    {
        std::scoped_lock lock(mu);
        // Inserted just ahead of the closing tag so the list stays well formed and the good
        // entries are still read.
        files["VersionMD5.xml"].insert(files["VersionMD5.xml"].find("</Files>"),
                                       "<File FileName=\"../evil\" MD5=\"00\" Size=\"1\"/>");
    }
    VersionManager& vm = VersionManager::Ins();
    vm.url = server.base() + "/";
    vm.mapName = "VersionMD5.xml";
    vm.folder = dir.string();
    vm.FetchText = [](const std::string& url,
                      std::function<void(bool, const std::string&, const std::string&)> done) {
        std::string body, error;
        // The comma expression appends the piece and then returns true, which tells the download
        // to carry on.
        const bool ok = HttpDownload::GetFrom(
            url, 0, [&](const char* d, std::size_t n, long) { return body.append(d, n), true; }, &error);
        done(ok, body, error);
    };
    auto runOnce = [&] {
        std::atomic<bool> done{false};
        vm.Update(1, [&] { done = true; });
        EXPECT_TRUE(WaitFor([&] { return done.load(); }));
        // Also waits for the transfers to finish, so that the files and GET counts read next are
        // settled.
        WaitFor([] { return MyHttp::Running() == 0; });
    };
    runOnce();
    EXPECT_EQ(ReadAll(dir / "a.bundle"), a);
    EXPECT_EQ(ReadAll(dir / "ui/b.bundle"), b);
    EXPECT_FALSE(fs::exists(dir.parent_path() / "evil"));
    EXPECT_EQ(Gets("a.bundle"), 1);
    EXPECT_EQ(Gets("ui/b.bundle"), 1);

    // The list is fetched again, but both local files match it, so the counts stay at 1.
    runOnce();  // all present and matching
    EXPECT_EQ(Gets("a.bundle"), 1);
    EXPECT_EQ(Gets("ui/b.bundle"), 1);

    fs::remove(dir / "ui/b.bundle");  // removed from the device, still listed
    // Only the missing bundle is fetched: its count goes to 2 while "a.bundle" stays at 1.
    runOnce();
    EXPECT_EQ(Gets("a.bundle"), 1);
    EXPECT_EQ(Gets("ui/b.bundle"), 2);
    EXPECT_EQ(ReadAll(dir / "ui/b.bundle"), b);
    // The manager is a singleton and outlives the test, so the hook and the deleted folder must
    // not stay set.
    vm.FetchText = nullptr;
    vm.folder.clear();
}

}  // namespace
