#include "cli/commands.h"
#include "cli/decode_options.h"
#include "decode/bin_file.h"
#include "decode/file_output.h"
#include "decode/media_library.h"

#include <ostream>

namespace talveros::cli {

int runInspect(CliContext& context, const ParsedOptions& options) {
    const std::string path = onePositional(options, ".BIN file");
    const std::uint8_t type = listedTypeOption(options);
    const std::string png = requiredOption(options, "--png");
    const long frameIndex = options.integer("--frame", 0, 1L << 40).value_or(0);

    std::string error;
    const auto file = BinFile::open(path, type, error);
    if (!file) {
        context.err << "talveros-cli inspect: " << error << '\n';
        return exit_code::usage;
    }
    const auto& g = file->geometry();
    if (!file->wholeFrames()) {
        context.err << "talveros-cli inspect: " << path << " holds " << file->fileBytes()
                    << " bytes, not a whole number of " << g.frameBytes << "-byte frames of type "
                    << int(type) << " (" << file->frameCount() << " frames and " << file->trailingBytes()
                    << " bytes over): was it made for another type?\n";
        return exit_code::usage;
    }
    context.out << path << ": " << file->frameCount() << " frames of type " << int(type) << " ("
                << g.pixelsPerLine << " pixels x " << g.linesPerFrame << " lines, " << g.frameBytes
                << " bytes each)\n";
    const auto polar = file->readPolarFrame(frameIndex, error);
    if (!polar) {
        context.err << "talveros-cli inspect: " << error << '\n';
        return exit_code::usage;
    }
    std::vector<std::uint8_t> encoded;
    const PictureCodecs* pictures = pictureCodecs();
    if (!pictures || !pictures->encodePicture(".png", BinFile::renderRound(*polar), encoded) ||
        !writeFileReplacing(png, encoded, error)) {
        context.err << "talveros-cli inspect: " << (error.empty() ? "cannot encode the picture" : error)
                    << '\n';
        return exit_code::usage;
    }
    context.out << "wrote " << png << ": frame " << frameIndex << " as the fan shows it\n";
    return exit_code::ok;
}

} // namespace talveros::cli
