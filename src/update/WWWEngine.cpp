/*
 * Loads pictures, sounds and text through asynchronous web requests and keeps web pictures and
 * sounds in files named by a hash of their address. A picture request goes to the cached file if
 * there is one and to the network otherwise; a damaged cached picture is removed and sent down the
 * network path. Downloaded bytes are checked and written to the cache before the image or sound
 * source is pointed at the file. Because completions come later, the loads hold a liveness flag
 * tied to the target's node and test it before touching the target.
 */
#include "update/WWWEngine.h"

#include <array>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "engine/Audio.h"
#include "engine/DebugLog.h"
#include "engine/Ui.h"
#include "engine/WebRequest.h"
#include "update/PathUtils.h"

namespace fs = std::filesystem;

namespace {

// Lets a load that finishes after its image's node was destroyed see that and do nothing.
class LoadGuard final : public Component {
  public:
    ~LoadGuard() override { *alive = false; }
    std::unique_ptr<Component> Clone() const override { return nullptr; }
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// A handle on an image that may be destroyed before a load finishes.
struct ImageRef {
    Image* image = nullptr;
    std::weak_ptr<bool> alive;
    bool tracked = false;

    // Must be built while the image still exists, that is, when the request starts. Loads for the
    // same node share one guard through GetOrAdd. An image without a node cannot be tracked, so it
    // has to outlive the load by itself.
    explicit ImageRef(Image* img) : image(img) {
        if (img && img->node()) {
            alive = img->node()->GetOrAdd<LoadGuard>()->alive;
            tracked = true;
        }
    }
    Image* Get() const {
        if (!image) return nullptr;
        if (!tracked) return image;
        auto a = alive.lock();
        // Two ways to be gone: the flag was freed together with its guard, or something still
        // holds the flag and the destructor has set it to false.
        return a && *a ? image : nullptr;
    }
};

bool FileExists(const std::string& path) {
    // With an error code, a failed query counts as "no such file" instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Only a plain extension ("." and 1-8 letters or digits) goes into a cache file name: the rest
// of an address is outside input and must not shape the path.
std::string SafeExtension(std::string_view url) {
    auto dot = url.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string_view ext = url.substr(dot + 1);
    if (ext.empty() || ext.size() > 8) return {};
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
    std::string out(1, '.');
    out.append(ext);
    return out;
}

}  // namespace

bool LooksLikePicture(std::string_view b) {
    // substr shortens itself at the end of the input, so data shorter than a signature compares
    // unequal and needs no length check.
    auto starts = [&](std::string_view sig) { return b.substr(0, sig.size()) == sig; };
    return starts("\x89PNG\r\n\x1a\n") || starts("\xFF\xD8\xFF") || starts("GIF87a") || starts("GIF89a") ||
           starts("BM") || (starts("RIFF") && b.size() >= 12 && b.substr(8, 4) == "WEBP");
}

namespace {

// The CRC-32 that PNG chunks carry, one table lookup per byte. The table is built on the first
// call, and static initialization makes that happen once even with several threads.
std::uint32_t Crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Reads a big-endian number, as PNG stores them. The caller guarantees four bytes from at. The
// unsigned char casts keep bytes above 0x7F from being sign-extended into the higher bits.
std::uint32_t Be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<unsigned char>(b[at + 3]);
}

// The little-endian counterpart, for BMP and RIFF sizes, with the same precondition.
std::uint32_t Le32(std::string_view b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8) | static_cast<unsigned char>(b[at]);
}

// Walks the chunks after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data
// and a 4-byte CRC, so it takes 12 + length bytes; an IEND without data takes 12.
bool PngComplete(std::string_view b) {
    std::size_t at = 8;
    bool sawData = false;
    while (at + 12 <= b.size()) {
        const std::uint32_t length = Be32(b, at);
        // The loop condition guarantees that this subtraction cannot go below zero, whereas adding
        // an untested length to at could run past the input.
        if (length > b.size() - at - 12) return false;  // cut inside the chunk
        // The CRC covers type and data but not the length field.
        const std::string_view typeAndData = b.substr(at + 4, 4 + length);
        if (Crc32(typeAndData) != Be32(b, at + 8 + length)) return false;
        const std::string_view type = typeAndData.substr(0, 4);
        if (type == "IDAT") sawData = true;
        // An end chunk without an earlier IDAT means there are no pixels, so the picture does not
        // count as whole. Bytes after IEND are not looked at.
        if (type == "IEND") return sawData;
        at += 12 + length;
    }
    return false;
}

// Starts behind the 2-byte start marker and hops from segment to segment until the end marker or
// the start of the scan.
bool JpegComplete(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xD9) return true;
        // Compressed scan data has no length field to hop over, so the walk stops here and the
        // last two bytes of the input decide.
        if (marker == 0xDA) {
            // The scan runs to the end marker; a picture cut short has none.
            return b.size() >= 2 && static_cast<unsigned char>(b[b.size() - 2]) == 0xFF &&
                   static_cast<unsigned char>(b[b.size() - 1]) == 0xD9;
        }
        // These markers stand alone without a length field; reading one would take the following
        // bytes for a size.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length =
            (std::size_t(static_cast<unsigned char>(b[at + 2])) << 8) | static_cast<unsigned char>(b[at + 3]);
        // The length includes its own two bytes, so a smaller value is malformed. A segment at
        // offset 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

}  // namespace

bool PictureIsComplete(std::string_view b) {
    // Must come first: it rejects empty input, so b[0] below exists, and leaves just the known
    // signatures to tell apart by their first byte.
    if (!LooksLikePicture(b)) return false;
    if (b[0] == '\x89') return PngComplete(b);
    if (static_cast<unsigned char>(b[0]) == 0xFF) return JpegComplete(b);
    // Header and screen descriptor take 13 bytes, so a GIF has to be longer than that and end in
    // its trailer byte.
    if (b[0] == 'G') return b.size() > 13 && b.back() == '\x3B';
    // A BMP stores its total file size at offset 2, and it must match exactly.
    if (b[0] == 'B') return b.size() >= 14 && Le32(b, 2) == b.size();
    // The RIFF size leaves out the first 8 bytes: a 1000-byte file stores 992.
    return b.size() >= 12 && Le32(b, 4) + 8 == b.size();  // RIFF/WEBP
}

// The structural check runs before the decoder, so cut data never reaches it. With no decoder
// installed, the structure alone decides.
bool CanShowPicture(std::string_view b) {
    if (!PictureIsComplete(b)) return false;
    return !PictureDecoder || PictureDecoder(b);
}

WWWEngine::WWWEngine() {
    PathUtils::EnsureFolder(Path() + ImagePath);
    PathUtils::EnsureFolder(Path() + AudioPath);
}

std::string WWWEngine::Path() {
    return PathUtils::persiPath() + "/WebCache";
}

// The multiplication wraps modulo 2^32, which the hash relies on, so h must stay unsigned until
// the end. The signed result can be negative, and a cache file name may then start with "-".
// Changing this function orphans the files already cached.
std::int32_t WWWEngine::UrlHash(std::string_view url) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : url) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

std::string WWWEngine::ImageCacheFile(std::string_view url) const {
    return Path() + ImagePath + std::to_string(UrlHash(url));
}

// The extension comes from the address and is left off when SafeExtension rejects it; the hash is
// still taken over the full address.
std::string WWWEngine::AudioCacheFile(std::string_view url) const {
    return Path() + AudioPath + std::to_string(UrlHash(url)) + SafeExtension(url);
}

void WWWEngine::SetGameAsyncImagebyUrl(Image* image, const std::string& url) {
    if (url.empty()) {
        DebugLog::Log("SetAsyncImage url null");
        return;
    }
    SetAsyncImage(url, image);
}

// The presence of the file is all that is tested here. Whether it holds a whole picture is found
// out by LoadLocalImage, which falls back to the network.
void WWWEngine::SetAsyncImage(const std::string& url, Image* image) {
    const std::string file = ImageCacheFile(url);
    if (FileExists(file))
        LoadLocalImage(file, image, url);
    else
        LoadWebImage(url, image);
}

void WWWEngine::LoadWebImage(const std::string& url, Image* image) {
    if (url.empty() && !image) return;
    const std::string file = ImageCacheFile(url);
    // The callback captures a guarded reference, not the bare pointer. With a null image the
    // picture is still downloaded and cached, just not shown.
    WebRequest::Get(url, [ref = ImageRef(image), file](const WebResult& r) {
        if (!r.ok) {
            DebugLog::LogError("LoadWebImage error:" + r.error);
            return;
        }
        // Decoded before it is cached: a picture cut short would otherwise be kept for good.
        if (!CanShowPicture(r.body)) {
            DebugLog::LogError("LoadWebImage Bitmap null");
            return;
        }
        // File system calls can throw; the handler logs that here instead of letting it escape
        // into the web request's caller.
        try {
            // The picture is shown only once it is in the cache, so every later display, in
            // this run or the next, reads the same file.
            PathUtils::EnsureFolder(fs::path(file).parent_path().string());
            if (!PathUtils::WriteFileAtomic(file, r.body)) {
                DebugLog::LogError("LoadWebImage exception:cannot write " + file);
                return;
            }
            if (Image* img = ref.Get()) img->sprite = file;
        } catch (const std::exception& e) {
            DebugLog::LogError(std::string("LoadWebImage exception:") + e.what());
        }
    });
}

void WWWEngine::LoadLocalImage(const std::string& file, Image* image, const std::string& url) {
    WebRequest::Get(PathUtils::FileUrl(file), [this, ref = ImageRef(image), file, url](const WebResult& r) {
        if (!r.ok) {
            DebugLog::LogError("LoadLocalImage error:" + r.error);
            return;
        }
        if (!CanShowPicture(r.body)) {
            // A damaged cache file is dropped and the picture fetched again.
            DebugLog::LogWarning("LoadLocalImage Bitmap null: " + file + " dropped, fetching " + url +
                                 " again");
            std::error_code ec;
            fs::remove(file, ec);
            // Goes straight to LoadWebImage, which never returns to the local path, so a bad file
            // cannot cause an endless loop. If the image is gone, the file is still removed and a
            // later request downloads it.
            if (Image* img = ref.Get(); img && !url.empty()) LoadWebImage(url, img);
            return;
        }
        // The sprite is set to the file's path; the bytes read here served for the check.
        if (Image* img = ref.Get()) img->sprite = file;
    });
}

void WWWEngine::LoadTextStr(const std::string& url, std::function<void(const std::string&)> action,
                            std::function<void(const std::string&)> onError) {
    // One of the two callbacks runs per request, depending on r.ok, and either may be empty. They
    // are moved into the closure because the request outlives this call.
    WebRequest::Get(url, [url, action = std::move(action), onError = std::move(onError)](const WebResult& r) {
        if (!r.ok) {
            DebugLog::LogError("LoadText error: file" + url + "  error" + r.error);
            if (onError) onError(r.error);
            return;
        }
        if (action) action(r.body);
    });
}

void WWWEngine::LoadMusicByUrl(const std::string& url, AudioSource* source) {
    auto dot = url.find_last_of('.');
    // Set before the empty check, so an empty address clears it. Unlike the extension in the cache
    // name, this text is not filtered: "a.mp3?x=1" gives "mp3?x=1".
    suffix = dot == std::string::npos ? std::string() : url.substr(dot + 1);
    if (url.empty()) {
        DebugLog::LogError("GetMusicByUrl url is null!");
        return;
    }
    const std::string file = AudioCacheFile(url);
    // Decided once, before the request: it picks the address to read and later tells the callback
    // whether the bytes still need storing.
    const bool cached = FileExists(file);
    // The sound source belongs to a node that may go away before the load ends.
    std::weak_ptr<bool> alive;
    if (source && source->node()) alive = source->node()->GetOrAdd<LoadGuard>()->alive;
    const bool tracked = source && source->node();
    WebRequest::Get(cached ? PathUtils::FileUrl(file) : url,
                    [source, alive, tracked, cached, file](const WebResult& r) {
                        // An empty body counts as a failure, so an empty file is never cached as a
                        // sound.
                        if (!r.ok || r.body.empty()) {
                            std::string line = "clip null";
                            if (!r.error.empty()) line.append(":").append(r.error);
                            DebugLog::LogError(line);
                            return;
                        }
                        // The source plays from the file, so the sound has to be stored first; if
                        // that fails, nothing is played.
                        if (!cached) {
                            PathUtils::EnsureFolder(fs::path(file).parent_path().string());
                            if (!PathUtils::WriteFileAtomic(file, r.body)) {
                                DebugLog::LogError("clip null:cannot write " + file);
                                return;
                            }
                        }
                        // By now the download is already cached, so a missing or destroyed source
                        // costs just the playback.
                        if (!source) return;
                        if (tracked) {
                            auto a = alive.lock();
                            if (!a || !*a) return;
                        }
                        source->SetClip(file);
                        source->Play();
                    });
}
