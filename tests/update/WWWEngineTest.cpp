/*
 * Exercises the loader that fetches pictures, sounds and text and keeps the web ones in cache
 * files named by a hash of their address. A loopback server counts its downloads, so a test can
 * tell a cache read from a second fetch. Results arrive only while engine frames run, which is why
 * each load is followed by DrainRequests before anything is checked. Each test that loads or names
 * files makes a temporary data folder first, so it begins with an empty cache.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "config/ConfigTestSupport.h"
#include "engine/Audio.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"
#include "support/WaitFor.h"
#include "update/LoadUtils.h"
#include "update/WWWEngine.h"

namespace {

// A whole 1 x 1 picture.
const std::string kPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1F\x15\xC4\x89\x00\x00\x00\x0B\x49\x44\x41\x54\x78\x9C\x63\x60\x00\x02\x00\x00\x05\x00"
    "\x01\x7A\x5E\xAB\x3F\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    68);

// Frames have to be run inside the wait, since a finished request stays pending until a frame
// delivers it. The result is false if requests are still open when the wait gives up.
bool DrainRequests() {
    return WaitFor([] {
        Engine::Ins().RunFrame(0.016f);  // delivers finished web requests
        return WebRequest::Pending() == 0;
    });
}

// A loopback picture server that counts the downloads of each path.
class PictureServer {
  public:
    PictureServer() {
        server_.Get("/face.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(kPng, "image/png");
        });
        server_.Get("/cut.png", [this](const httplib::Request&, httplib::Response& res) {
            // 45 of the 68 bytes hold the signature and the header chunk, which end at byte 33,
            // and then 12 bytes of the data chunk. The start looks like a good PNG, so a check of
            // the signature alone would accept it.
            ++hits;
            res.set_content(kPng.substr(0, 45), "image/png");  // the download stopped early
        });
        server_.Get("/page", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("<html></html>", "text/html");
        });
        server_.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("ID3 sound", "audio/mpeg");
        });
        // The port is bound before the thread starts, so it is known when the first address is
        // built, and no fixed port can clash.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Without this wait a short test could reach stop() in the destructor before the server
        // had begun to listen.
        WaitFor([this] { return server_.is_running(); });
    }
    ~PictureServer() {
        // Stopping makes the listen call return, so the join can finish; destroying a thread that
        // was not joined would end the process.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Atomic because the server's threads raise it while the test reads it.
    std::atomic<int> hits{0};

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(WWWEngineCache, NamesUseTheStableFnv1aHashInSignedDecimal) {
    TempDataDir dir;
    const struct {
        const char* url;
        std::int32_t hash;
    } cases[] = {
        {"", static_cast<std::int32_t>(0x811c9dc5u)},
        {"a", static_cast<std::int32_t>(0xe40c292cu)},
        {"foobar", static_cast<std::int32_t>(0xbf9cf968u)},
    };
    // The 32 hash bits are read as a signed number, so names can begin with a minus: the empty
    // address gives 0x811c9dc5, which is -2128831035. A changed hash or sign would orphan the
    // cache files already on a device.
    for (const auto& c : cases) EXPECT_EQ(WWWEngine::UrlHash(c.url), c.hash) << c.url;

    WWWEngine& w = WWWEngine::Ins();
    const std::string url = "https://graph.example/pic?id=7";
    const std::string h = std::to_string(WWWEngine::UrlHash(url));
    EXPECT_EQ(w.ImageCacheFile(url), WWWEngine::Path() + "/ImageCache/" + h);
    EXPECT_EQ(WWWEngine::Path(),
              std::filesystem::absolute(dir.path).lexically_normal().generic_string() + "/WebCache");
    // Sounds keep the extension of the address after the hash, whereas pictures get the bare hash.
    EXPECT_EQ(
        w.AudioCacheFile("http://h/a/b.mp3"),
        WWWEngine::Path() + "/AudioCache/" + std::to_string(WWWEngine::UrlHash("http://h/a/b.mp3")) + ".mp3");
}

TEST(WWWEngineCache, SoundCacheNameNeverTakesPathPartsFromTheAddress) {
    TempDataDir dir;
    WWWEngine& w = WWWEngine::Ins();
    // What follows the last dot is here "/evil", nothing, absent or "b\c". None of these is a
    // plain extension, so the name is just the hash and cannot lead out of the cache folder.
    for (const char* url :
         {"http://h/x?y=1./../../evil", "http://h/a.mp3/..", "http://h/nodot", "http://h/a.b\\c"}) {
        const std::string file = w.AudioCacheFile(url);
        EXPECT_EQ(file, WWWEngine::Path() + "/AudioCache/" + std::to_string(WWWEngine::UrlHash(url))) << url;
    }
}

TEST(WWWEngineCache, WebPictureIsDownloadedOnceThenShownFromTheCache) {
    TempDataDir dir;
    PictureServer server;
    const std::string url = server.Url("/face.png");
    Node a("a"), b("b");
    Image* first = a.Add<Image>();
    Image* second = b.Add<Image>();

    // A web address takes the download route, so the sprite becomes the cache file's path and the
    // folder argument does not show in it.
    LoadUtils::SetImage(url, first, "Texture/Icon/");
    ASSERT_TRUE(DrainRequests());
    const std::string file = WWWEngine::Ins().ImageCacheFile(url);
    EXPECT_EQ(first->sprite, file);
    EXPECT_EQ(ReadWholeFile(file), kPng);
    EXPECT_EQ(server.hits.load(), 1);

    // A second image with the same address shows that the cache goes by address and not by image.
    LoadUtils::SetImage(url, second, "Texture/Icon/");
    ASSERT_TRUE(DrainRequests());
    EXPECT_EQ(second->sprite, file);
    EXPECT_EQ(server.hits.load(), 1);  // read from the cache file
}

TEST(WWWEngineCache, AnswerThatIsNoPictureIsNeitherCachedNorShown) {
    TempDataDir dir;
    PictureServer server;
    const std::string url = server.Url("/page");
    Node n("n");
    Image* img = n.Add<Image>();
    // A known old sprite makes it visible if a failed load clears or replaces the picture.
    img->sprite = "Texture/Icon/old";
    LogCapture log;
    WWWEngine::Ins().SetGameAsyncImagebyUrl(img, url);
    ASSERT_TRUE(DrainRequests());
    EXPECT_TRUE(log.Has("LoadWebImage Bitmap null"));
    EXPECT_EQ(img->sprite, "Texture/Icon/old");
    // A page stored under this name would be taken for the picture on the next load, so the
    // content is checked before anything is written.
    EXPECT_FALSE(std::filesystem::exists(WWWEngine::Ins().ImageCacheFile(url)));
}

TEST(WWWEngineCache, APictureCutShortIsNeitherCachedNorShown) {
    TempDataDir dir;
    PictureServer server;
    const std::string url = server.Url("/cut.png");
    Node n("n");
    Image* img = n.Add<Image>();
    img->sprite = "Texture/Icon/old";
    WWWEngine::Ins().SetGameAsyncImagebyUrl(img, url);
    ASSERT_TRUE(DrainRequests());
    // The cut bytes carry the type image/png and a good signature, so the refusal has to come from
    // looking at the whole picture.
    EXPECT_EQ(img->sprite, "Texture/Icon/old");
    EXPECT_FALSE(std::filesystem::exists(WWWEngine::Ins().ImageCacheFile(url)));
}

TEST(WWWEngineCache, ADamagedCacheFileIsDroppedAndThePictureFetchedAgain) {
    TempDataDir dir;
    PictureServer server;
    const std::string url = server.Url("/face.png");
    const std::string file = WWWEngine::Ins().ImageCacheFile(url);
    // The data folder is new, so the cache folder may not exist yet when the damaged file is
    // planted.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // 50 bytes end inside the data chunk, which runs from byte 33 to byte 56, so the signature and
    // header are intact.
    WriteWholeFile(file, kPng.substr(0, 50));  // an earlier run kept a cut-off copy
    Node n("n");
    Image* img = n.Add<Image>();
    LoadUtils::SetImage(url, img, "Texture/Icon/");
    ASSERT_TRUE(DrainRequests());
    // The load has two stages, reading the damaged file and then downloading; a second drain
    // covers a download that is queued only after the first stage has ended.
    ASSERT_TRUE(DrainRequests());
    // One hit means that the damaged copy led to exactly one fetch, not to none and not to a loop.
    EXPECT_EQ(server.hits.load(), 1);
    EXPECT_EQ(ReadWholeFile(file), kPng);
    EXPECT_EQ(img->sprite, file);
}

TEST(WWWEngineCache, WholePicturesAreToldFromOnesCutShort) {
    // The smallest frame of a JPEG: start marker, one short segment, a scan with two data bytes,
    // and the end marker. The length is given because the zero bytes would otherwise end the
    // string.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xDA\x00\x02\x11\x22\xFF\xD9", 16);
    const struct {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"png", kPng, true},
        {"png without its end", kPng.substr(0, kPng.size() - 12), false},
        {"png with a damaged chunk", kPng.substr(0, 40) + "X" + kPng.substr(41), false},
        {"jpeg", jpeg, true},
        {"jpeg cut in its scan", jpeg.substr(0, 13), false},
        {"gif", std::string("GIF89a") + std::string(10, '\0') + ";", true},
        {"gif without its trailer", std::string("GIF89a") + std::string(10, '\0'), false},
        {"text", "<html></html>", false},
    };
    // Taking 12 bytes off the PNG removes exactly its end chunk. Writing "X" at offset 40 turns
    // the chunk type IDAT into IDAX, which keeps the length but no longer fits the checksum. The
    // JPEG cut at 13 loses its end marker, and the GIF needs its closing ";".
    for (const auto& c : cases) EXPECT_EQ(PictureIsComplete(c.bytes), c.whole) << c.what;
}

TEST(WWWEngineCache, LoadFinishingAfterItsImageWasDestroyedDoesNothing) {
    TempDataDir dir;
    PictureServer server;
    const std::string url = server.Url("/face.png");
    // Held by a pointer so that the test can destroy the node, and the image with it, while the
    // load is under way.
    auto node = std::make_unique<Node>("gone");
    Image* img = node->Add<Image>();
    WWWEngine::Ins().SetAsyncImage(url, img);
    // No frame has run since the load began, so its result cannot have been delivered before the
    // image goes away.
    node.reset();
    ASSERT_TRUE(DrainRequests());  // under ASan a write to the dead image would be reported
    // The download is still worth keeping: the cache file is written even though there is no image
    // left to show it.
    EXPECT_TRUE(std::filesystem::exists(WWWEngine::Ins().ImageCacheFile(url)));
}

TEST(WWWEngineCache, EmptyAddressIsLoggedAndIgnored) {
    TempDataDir dir;
    Node n("n");
    Image* img = n.Add<Image>();
    LogCapture log;
    WWWEngine::Ins().SetGameAsyncImagebyUrl(img, "");
    EXPECT_TRUE(log.Has("SetAsyncImage url null"));
    // Checked without running a frame: no request may have been started for an empty address.
    EXPECT_EQ(WebRequest::Pending(), 0);
}

TEST(WWWEngineText, LoadTextStrHandsOverTheTextOrReportsTheError) {
    TempDataDir dir;
    const std::string file = dir.path + "/t.json";
    WriteWholeFile(file, "{\"a\":1}");
    std::string got;
    // The text comes through the same request queue as web content, so even a local file is not
    // there until a frame has run.
    WWWEngine::Ins().LoadTextStr("file://" + std::filesystem::absolute(file).string(),
                                 [&](const std::string& t) { got = t; });
    ASSERT_TRUE(DrainRequests());
    EXPECT_EQ(got, "{\"a\":1}");

    LogCapture log;
    bool actionRan = false;
    std::string error;
    const std::string missing = "file://" + std::filesystem::absolute(dir.path).string() + "/none.json";
    WWWEngine::Ins().LoadTextStr(
        missing, [&](const std::string&) { actionRan = true; }, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(DrainRequests());
    // Exactly one of the two callbacks runs, so a caller can rely on the text callback meaning
    // success.
    EXPECT_FALSE(actionRan);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.Has("LoadText error: file" + missing + "  error"));
}

TEST(WWWEngineSound, WebSoundIsCachedAndPlayed) {
    TempDataDir dir;
    PictureServer server;
    const std::string url = server.Url("/song.mp3");
    Node n("n");
    AudioSource* source = n.Add<AudioSource>();
    WWWEngine::Ins().LoadMusicByUrl(url, source);
    // The suffix is set during the call itself, before any frame has run.
    EXPECT_EQ(WWWEngine::suffix, "mp3");
    ASSERT_TRUE(DrainRequests());
    const std::string file = WWWEngine::Ins().AudioCacheFile(url);
    EXPECT_EQ(source->clip(), file);
    // These bytes are no playable sound, yet they are stored as received; sounds do not go through
    // the completeness check that pictures do.
    EXPECT_EQ(ReadWholeFile(file), "ID3 sound");
    WWWEngine::Ins().LoadMusicByUrl(url, source);
    ASSERT_TRUE(DrainRequests());
    // Still one download after two loads, so the second was served from the cache file.
    EXPECT_EQ(server.hits.load(), 1);
}

}  // namespace
