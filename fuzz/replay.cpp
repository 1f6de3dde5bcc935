// Replays kept inputs through one fuzz target without the fuzzing engine:
// every file named, and every file in the folders named (the seeds and the
// crashes found so far), in name order. A failed check aborts the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

bool Replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path place(argv[i]);
        std::error_code error;
        if (fs::is_directory(place, error)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(place)) {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files)
                replayed += Replay(f) ? 1 : 0;
        } else if (fs::exists(place, error)) {
            if (!Replay(place))
                return 1;
            ++replayed;
        }
        // A folder that does not exist (no crash found yet) holds nothing.
    }
    std::fprintf(stderr, "%d inputs replayed\n", replayed);
    // No input at all means the seeds are not where the test looks.
    return replayed > 0 ? 0 : 1;
}
