// Stands in for the converter in updater tests: "FakeProgram MS" stays running for MS
// milliseconds and leaves the file "ended" beside itself as it ends; started without arguments (as the updater restarts it) it leaves the file
// "restarted" beside itself.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    if (argc > 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[1])));
        std::ofstream(self.parent_path() / "ended") << "yes\n";
        return 0;
    }
    std::ofstream(self.parent_path() / "restarted") << "yes\n";
    return 0;
}
