#include "compose/text_engine.h"

#include "decode/media_library.h"

namespace talveros::compose {

const TextEngine* textEngine(std::string& problem) {
    struct Loaded {
        const TextEngine* engine = nullptr;
        std::string problem;
    };
    static const Loaded loaded = [] {
        Loaded result;
        const auto entry = reinterpret_cast<TextEngineEntry>(
            privateModuleEntry("libtalveros_text.so", textEngineEntry, result.problem));
        result.engine = entry ? entry(textEngineVersion) : nullptr;
        if (entry && !result.engine) {
            result.problem = "libtalveros_text.so is not the library of this version of the program";
        }
        return result;
    }();
    problem = loaded.problem;
    return loaded.engine;
}

} // namespace talveros::compose
