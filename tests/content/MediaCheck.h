#pragma once
// Structural checks of packaged media files, without decoding libraries: enough to tell a
// file of the right kind that a player will open from a wrong, truncated or corrupted one.
#include <string>
#include <string_view>

struct MediaInfo {
    std::string error;  // empty when the file passed
    int width = 0;      // pictures
    int height = 0;
    int frames = 0;  // animated pictures
    bool ok() const { return error.empty(); }
};

namespace media_check {

MediaInfo Png(std::string_view bytes);
MediaInfo Jpeg(std::string_view bytes);
MediaInfo Gif(std::string_view bytes);
MediaInfo Wav(std::string_view bytes);
MediaInfo Ogg(std::string_view bytes);
MediaInfo Mp3(std::string_view bytes);
MediaInfo Mp4(std::string_view bytes);
MediaInfo Webm(std::string_view bytes);
MediaInfo Font(std::string_view bytes);

// Picks the check by the file's extension; an unknown extension is an error.
MediaInfo ByExtension(std::string_view extension, std::string_view bytes);
// Reads the file and checks it by its extension.
MediaInfo File(const std::string& path);

}  // namespace media_check
