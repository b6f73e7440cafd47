#pragma once
// Loads pictures, sounds and text files through the engine's web-request facility, with disk
// caches for web pictures (<data>/WebCache/ImageCache/<H>) and web sounds
// (<data>/WebCache/AudioCache/<H><ext>), H being the FNV-1a 32-bit hash of the full address in
// signed decimal (stable across runs, so the cache outlives the process). The caches are never
// expired. Every failure is only logged; an image keeps what it showed.
// Main thread only: every load starts and finishes there (completions arrive in later frames).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/BaseClass.h"

class AudioSource;
class Image;

class WWWEngine : public BaseClass<WWWEngine> {
  public:
    const std::string ImagePath = "/ImageCache/";
    const std::string AudioPath = "/AudioCache/";
    static inline const std::string ABundlePath = "/AbundleCache/";
    // Extension of the last sound address asked for.
    static inline std::string suffix;

    // <data>/WebCache
    static std::string Path();
    // Stable 32-bit hash of an address (FNV-1a 32), as the signed value.
    static std::int32_t UrlHash(std::string_view url);
    // Cache file of a web picture / a web sound.
    std::string ImageCacheFile(std::string_view url) const;
    std::string AudioCacheFile(std::string_view url) const;

    // An empty address logs "SetAsyncImage url null"; otherwise SetAsyncImage.
    void SetGameAsyncImagebyUrl(Image* image, const std::string& url);
    void SetGameAsyncImage(Image* image, const std::string& name) { SetGameAsyncImagebyUrl(image, name); }
    // Shows the cached copy when there is one, else downloads, caches and shows the picture.
    void SetAsyncImage(const std::string& url, Image* image);
    // Reads the text at `url` (file:/// or http(s)); `action` gets it. On an error the line
    // "LoadText error: file<url>  error<error>" is logged and `onError` (when set) gets the error.
    void LoadTextStr(const std::string& url, std::function<void(const std::string&)> action,
                     std::function<void(const std::string&)> onError = {});
    // Plays a sound from a web address, through the sound cache.
    void LoadMusicByUrl(const std::string& url, AudioSource* source);

    WWWEngine(const WWWEngine&) = delete;
    WWWEngine& operator=(const WWWEngine&) = delete;

  private:
    friend class BaseClass<WWWEngine>;
    WWWEngine();
    void LoadWebImage(const std::string& url, Image* image);
    // A cache file that is no whole picture is dropped and `url` fetched again.
    void LoadLocalImage(const std::string& file, Image* image, const std::string& url);
};

// Whether the bytes start like a picture file the renderer can draw (PNG, JPEG, GIF, BMP, WebP).
bool LooksLikePicture(std::string_view bytes);
// Whether they hold the whole picture: a PNG's chunks intact (CRCs) up to IEND, a JPEG's
// segments up to its end marker, a GIF's trailer, a BMP or WebP as long as its header says.
// A download cut short that still starts like a picture fails here.
bool PictureIsComplete(std::string_view bytes);
// The full check before a picture is cached or shown: LooksLikePicture, PictureIsComplete and,
// when the program installed one (the window backend can decode), PictureDecoder.
bool CanShowPicture(std::string_view bytes);
// Decodes the bytes as the renderer would; true when a picture comes out. Any thread.
inline std::function<bool(std::string_view bytes)> PictureDecoder;
